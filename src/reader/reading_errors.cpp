// Telling a parse error and reading on.
#include "reader/reading_errors.hpp"

#include "reader/input_reader.hpp"
#include "reader/parse_error_report.hpp"

bool ReadingErrors::Tell(const InputReader& reader, const ParseError& error)
{
    // With a limit of 1, the default, or with no diagnostics, nothing is counted and the caller
    // throws the error on.
    if (limit_ == 1 || reader.diagnostics == nullptr)
        return false;
    ReportParseError(*reader.diagnostics, reader, error);
    // The increment comes after the test, so only the first error told keeps its description.
    if (told_++ == 0)
        firstDescription_ = error.what();
    return true;
}
