// A parse error told as compilers tell one: located, with what was found, the line and a caret, its note.
#pragma once

#include "diagnostics/diagnostics.hpp"
#include "reader/input_reader.hpp"
#include "reader/parse_error.hpp"

// Where the parse error stands in the line read last, the line with a caret under it, and its note.
void ReportParseError(Diagnostics& diagnostics, const InputReader& reader, const ParseError& error);
