// Where a byte of the line buffer stands in the file, and its physical line as a user is shown it.
#pragma once

#include "diagnostics/source_location.hpp"
#include "reader/input_reader.hpp"

// The location of a byte of reader.line (its zero byte included), with the excerpt.
SourceLocation Locate(const InputReader& reader, const char* position);

// The same for the byte at offset of text (its end included), which begins
// columnBase bytes into the physical line lineNumber.
SourceLocation LocateInText(std::string_view text, std::uint64_t lineNumber, std::uint64_t columnBase,
                            std::size_t offset);
