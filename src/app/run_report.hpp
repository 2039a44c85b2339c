// What a run tells on standard error besides its one line on standard output: reasons, warnings, summary.
#pragma once

#include "diagnostics/diagnostics.hpp"
#include "pads/pad_set.hpp"
#include "platform/output_problem.hpp"
#include "reader/board_reader.hpp"
#include "reader/input_reader.hpp"
#include "reader/parse_error.hpp"
#include "writer/ipc356_writer.hpp"

#include <string_view>

// "circad2ipc: cannot open "PATH": reason", and the same for a failed read;
// error is an errno value, left out when 0.
void ReportFileError(Console& errors, std::string_view what, std::string_view path, int error);
// "circad2ipc: cannot create "PATH": reason" for an output, with what to do where that helps.
void ReportOutputProblem(Console& errors, std::string_view what, std::string_view path, const OutputProblem& problem);

// Where the parse error stands, the line with a caret under it, and its note.
void ReportParseError(Diagnostics& diagnostics, const InputReader& reader, const ParseError& error);

// Why a board that is not a malformed parameter failed: a first line that is
// not the Contents: line, a file type other than PCB, a Units:: line without
// Default, a failed read.
void ReportBoardFailure(Diagnostics& diagnostics, const InputReader& reader, const BoardReading& reading);

// A board that gave no record at all, with what became of its pads.
void ReportNoRecord(Diagnostics& diagnostics, const ComponentCounts& counts);

// One warning for each kind of field that some records wrote wider than its columns.
void ReportWideFields(Diagnostics& diagnostics, const WideFieldReport& wide);

// One line on what was converted and what not, only where a person reads standard error.
void ReportSummary(Diagnostics& diagnostics, const ComponentCounts& counts, const PadSet& pads);
