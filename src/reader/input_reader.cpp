// Following the physical lines of the file across lone CRs.
#include "reader/input_reader.hpp"

#include <cstring>

// Each CR in the line just read ends a physical line, so lineNumber moves on by their count, and
// the next line's column depends only on the bytes after the last one.
bool InputReader::MovePastCarriageReturns()
{
    const char* lastCr = nullptr;
    std::uint64_t count = 0;
    for (const char* at = line; (at = static_cast<const char*>(std::memchr(at, '\r', line + length - at)));
         ++at) {
        lastCr = at;
        ++count;
    }
    if (count == 0)
        return false;
    lineNumber += count;
    if (line[length - 1] == '\n') {
        ++lineNumber;
        columnBase = 0;
    } else {
        // With no line feed at the end, the next piece goes on from the bytes after the last CR:
        // "ab\rcd" gives columnBase 2.
        columnBase = static_cast<std::uint64_t>(line + length - (lastCr + 1));
    }
    return true;
}
