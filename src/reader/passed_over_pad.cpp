// Reading a passed-over pad line to count it, without recording it or stopping on it.
#include "reader/passed_over_pad.hpp"

#include "reader/parse_error.hpp"

bool PassedOverPad::WouldBeRecorded(const char* line)
{
    try {
        line_.Read(line);
        if (pad_.kind == PadKind::None)
            return false;
        line_.RequireWritable(line);
        return true;
    } catch (const ParseError&) {
        // Inside a component the run would have ended here, without its record.
        return false;
    }
}
