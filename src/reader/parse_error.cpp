// Stopping the run on a malformed parameter.
#include "reader/parse_error.hpp"

void FatalParseError(const char* description)
{
    throw ParseError(description);
}
