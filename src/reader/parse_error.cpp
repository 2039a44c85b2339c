// Stopping the run on a malformed parameter.
#include "reader/parse_error.hpp"

void FatalParseError(const char* description, const char* position, const char* note)
{
    throw ParseError(description, position, note);
}

void FatalParseError(const ParseError& error)
{
    throw error;
}
