// What a run tells on standard error besides its one line on standard output: reasons, warnings, summary.
#pragma once

#include "diagnostics/diagnostics.hpp"
#include "pads/pad_set.hpp"
#include "platform/file_error.hpp"
#include "reader/board_reader.hpp"
#include "reader/input_reader.hpp"
#include "reader/parse_error_report.hpp"
#include "reader/strict_refusal.hpp"
#include "writer/ipc356_writer.hpp"
#include "writer/strict_aliases.hpp"

#include <string_view>

// "circad2ipc: cannot open "PATH": reason", and the same for a failed read,
// create or write, with what to do where that helps; a reason of errno 0 is
// left out.
// elsewhere: the option that writes the output elsewhere ("-o",
// "--preview=FILE"), hinted at where another folder would help.
void ReportFileError(Console& errors, const FileError& error, std::string_view elsewhere = "-o");
// "open", "read", "create", "write".
std::string_view VerbOf(FileOperation operation);

// Where the pad that --strict-columns refuses stands, the line with a caret, and what to change.
void ReportStrictRefusal(Diagnostics& diagnostics, const InputReader& reader, const StrictRefusal& refusal);

// Why a board that is not a malformed parameter failed: a first line that is
// not the Contents: line, a file type other than PCB, a Units:: line without
// Default, a failed read.
void ReportBoardFailure(Diagnostics& diagnostics, const InputReader& reader, const BoardReading& reading);

// A board that gave no record at all, with what became of its pads.
// The input ended inside the header: an error where nothing is converted
// for it, else a warning. At the input's last line.
void ReportHeaderIncomplete(Diagnostics& diagnostics, const BoardReading& reading, bool asError);

// A board read to its end into records that no tester can use, or from an
// input that may be cut short: no record, lengths in a default unit of 0, a
// component without EndComp:: or a last line without a line end at the end.
// Errors where the netlist is not to be written for them (asErrors), else
// warnings; true when an error was told.
bool ReportDoubtfulBoard(Diagnostics& diagnostics, const BoardReading& reading, std::size_t records, bool asErrors);

// One warning for each kind of field that some records wrote wider than its columns.
// Each is told at the line of the first pad with that field wide, from
// firstLines (by RecordField; 0: not known).
void ReportWideFields(Diagnostics& diagnostics, const WideFieldReport& wide, const std::uint64_t* firstLines);

// One line on what was converted and what not, only where a person reads
// standard error; with the count of warnings where no closing line counts them.
void ReportSummary(Diagnostics& diagnostics, const ComponentCounts& counts, const PadSet& pads, bool countWarnings);

// Where the summary is shown, one line on what --strict-columns changed:
// aliases by kind, generated pin names in the strict form, values clipped.
void ReportStrictColumns(Diagnostics& diagnostics, const StrictAliases::Counts& changed);

// The file-level warning on a preview of more elements than some viewers take; none for fewer.
void ReportLargePreview(Diagnostics& diagnostics, std::size_t elements);
