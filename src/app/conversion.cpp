// The steps of one conversion in turn, and where each turns a failure into a Failure.
#include "app/conversion.hpp"

#include "app/console_text.hpp"
#include "app/run_report.hpp"
#include "diagnostics/diagnostic_text.hpp"
#include "pads/pad_set.hpp"
#include "platform/progress_line.hpp"
#include "reader/board_reader.hpp"
#include "reader/parse_error.hpp"
#include "reader/strict_refusal.hpp"
#include "text/file_name_chars.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

namespace {

// Parse errors told while the reading went on past them: each is told by now,
// and where the limit stopped the reading, so is that.
Failure ParseErrorsTold(ConversionRun& run, const ReadingErrors& errors)
{
    if (errors.LimitReached()) {
        DiagnosticText text;
        text << "stopped reading after " << errors.Told() << " errors; --max-errors=0 reads to the end";
        run.diagnostics.Note(SourceLocation{}, text.View());
    }
    run.diagnostics.NoteUnshown();
    return failure::Parse{errors.FirstDescription()};
}

// A board read to its end, or no board this program reads: told, and its failure.
Result<BoardReading> BoardOrFailure(ConversionRun& run, const InputReader& reader, BoardReading reading)
{
    if (reading.failure != BoardFailure::None) {
        ReportBoardFailure(run.diagnostics, reader, reading);
        run.diagnostics.NoteUnshown();
        if (reading.failure == BoardFailure::Unreadable)
            return Failure(failure::File{*reading.readError});
        return Failure(failure::Board{reading.failure, reading.version});
    }
    if (reader.errors.Told() != 0)
        return ParseErrorsTold(run, reader.errors);
    return reading;
}

// The input read to its end into pads. The reader's own exceptions end here,
// told at their place in the line the reader holds.
Result<BoardReading> ReadInto(ConversionRun& run, TextInput& input, PadSet& pads, ProgressLine* progress)
{
    // The line buffer is too large for a stack frame worth keeping small.
    auto reader = std::make_unique<InputReader>(input);
    reader->progress = progress;
    reader->diagnostics = &run.diagnostics;
    reader->strictColumns = run.conversion.strictColumns;
    reader->sectionCut = run.conversion.sectionCut;
    reader->errors.Limit(run.maxErrors);
    try {
        return BoardOrFailure(run, *reader, ReadBoard(*reader, pads));
    } catch (const StrictRefusal& refusal) {
        ReportStrictRefusal(run.diagnostics, *reader, refusal);
        if (reader->errors.Told() != 0)
            return ParseErrorsTold(run, reader->errors);
        run.diagnostics.NoteUnshown();
        return Failure(failure::StrictRefusal{std::string(refusal.Summary())});
    } catch (const ParseError& error) {
        ReportParseError(run.diagnostics, *reader, error);
        run.diagnostics.NoteUnshown();
        return Failure(failure::Parse{error.what()});
    }
}

// The input opened, checked against the outputs and read; its block goes
// before the outputs take theirs.
Result<BoardReading> ReadInput(ConversionRun& run, PadSet& pads, ProgressLine* progress)
{
    const PlannedConversion& conversion = run.conversion;
    FileResult<TextInput> input = conversion.fromStandardInput ? run.files.OpenStandardInput()
                                                               : run.files.OpenInput(std::string(conversion.input));
    if (!input)
        return FileFailed(run, input.Error());
    if (conversion.guardInput) {
        if (std::optional<FileError> replaced = InputReplacedBy(conversion, run.files))
            return FileFailed(run, *replaced);
    }
    if (progress) {
        input->CountReadsIn(progress->BytesRead());
        progress->Phase("reading", input->RegularFileSize());
    }
    return ReadInto(run, *input, pads, progress);
}

// A board read whole that is still no success: a header never completed, in
// the conventional form, or a netlist no tester can use.
Result<void> CheckUsable(ConversionRun& run, const BoardReading& reading, std::size_t records)
{
    if (reading.HeaderIncomplete()) {
        // Without the file type and the default unit nothing in the file converts right.
        ReportHeaderIncomplete(run.diagnostics, reading, run.conventional);
        if (run.conventional) {
            run.diagnostics.NoteUnshown();
            return Failure(failure::HeaderIncomplete{});
        }
    }
    // A netlist no tester can use is no success in the conventional form.
    if (ReportDoubtfulBoard(run.diagnostics, reading, records, run.conventional)) {
        run.diagnostics.NoteUnshown();
        return Failure(failure::NoUsableNetlist{});
    }
    return {};
}

// --fatal-warnings: the warnings on the netlist's fields and on the size of
// the preview come before they are written, counted from the pads, so that no
// output is made for a file with a warning.
Result<void> CheckNoWarning(ConversionRun& run, const BoardToWrite& board)
{
    const std::uint64_t* lines = board.firstWideLines;
    const bool wide = std::any_of(lines, lines + kRecordFields, [](std::uint64_t line) { return line != 0; });
    if (wide && !run.conversion.strictColumns) {
        auto report = std::make_unique<WideFieldReport>();
        GatherWideFields(board.pads, *report);
        ReportWideFields(run.diagnostics, *report, lines);
    }
    for (PlannedOutput& output : run.conversion.outputs)
        output.writer->ReportBeforeWriting(run.diagnostics, board);
    if (run.diagnostics.WarningCount() == 0)
        return {};
    run.diagnostics.NoteUnshown();
    return Failure(failure::Warned{});
}

// Each output's refusal before any is created.
Result<void> PrepareOutputs(ConversionRun& run, const BoardToWrite& board)
{
    for (PlannedOutput& output : run.conversion.outputs) {
        if (Result<void> prepared = output.writer->Prepare(board); !prepared) {
            run.diagnostics.NoteUnshown();
            return prepared;
        }
    }
    return {};
}

Result<void> ConvertSteps(ConversionRun& run)
{
    // A sign of life on a terminal, for files that take more than a second.
    std::optional<ProgressLine> progress;
    if (run.diagnostics.Errors().IsTerminal())
        progress.emplace(run.diagnostics.Errors(), run.console);
    PadSet pads;
    Result<BoardReading> reading = ReadInput(run, pads, progress ? &*progress : nullptr);
    if (!reading)
        return reading.Error();
    if (Result<void> usable = CheckUsable(run, *reading, pads.Size()); !usable)
        return usable;

    std::u32string fileName = DecodeFileNameChars(run.conversion.fileName);
    if (progress)
        progress->Phase("sorting");
    pads.Sort();
    const BoardToWrite board{pads, fileName, reading->counts.firstWideLine};
    if (run.fatalWarnings) {
        if (Result<void> quiet = CheckNoWarning(run, board); !quiet)
            return quiet;
    }
    if (Result<void> prepared = PrepareOutputs(run, board); !prepared)
        return prepared;
    if (progress)
        progress->Phase("writing");
    if (Result<void> written = WriteOutputs(run, board); !written)
        return written;
    run.diagnostics.NoteUnshown();
    ReportSummary(run.diagnostics, reading->counts, pads, !run.conventional);
    ConsoleText text(run.console);
    text << run.conversion.fileName << " created successfully\n";
    text.Flush();
    return {};
}

} // namespace

Result<void> Convert(ConversionRun& run)
{
    try {
        return ConvertSteps(run);
    } catch (const std::bad_alloc&) {
        run.files.DropOutputs();
        return Failure(failure::OutOfMemory{});
    }
}
