// Finding a recorded pad type in a line that is not scanned.
#include "reader/recorded_pad_type.hpp"

#include "reader/white_space.hpp"

#include <cstring>

bool HasRecordedPadType(const char* parameters)
{
    for (const char* at = parameters; (at = std::strstr(at, "Type:")) != nullptr; at += 5) {
        // A match counts only at the start, after white space or after a quote, so a key that
        // merely ends in Type:, such as SubType:, is passed over.
        if (at != parameters && !IsWhiteSpace(at[-1]) && at[-1] != '"')
            continue;
        const char* type = at + 5;
        while (IsWhiteSpace(*type))
            ++type;
        bool recorded = (type[0] == 'S' && type[1] >= '0' && type[1] <= '3') ||
                        (type[0] == 'T' && (type[1] == '1' || type[1] == '2'));
        // The type must be exactly two bytes long: "S10" or "T1x" does not count, and the search
        // goes on to a later "Type:".
        if (recorded && (type[2] == '\0' || IsWhiteSpace(type[2])))
            return true;
    }
    return false;
}
