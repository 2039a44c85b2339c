// Throwing a ParseError from a function that never returns.
#include "reader/parse_error.hpp"

void ThrowParseError(const char* description, const char* position, const char* note)
{
    throw ParseError(description, position, note);
}

void ThrowParseError(const ParseError& error)
{
    throw error;
}
