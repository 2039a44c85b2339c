// The run sequence and every message it prints.
#include "app/run_driver.hpp"

#include "app/command_line.hpp"
#include "app/run_plan.hpp"
#include "app/run_report.hpp"
#include "diagnostics/diagnostic_text.hpp"
#include "pads/pad_set.hpp"
#include "platform/disk_file_system.hpp"
#include "platform/memory_file_system.hpp"
#include "platform/progress_line.hpp"
#include "reader/board_reader.hpp"
#include "reader/parse_error.hpp"
#include "reader/strict_refusal.hpp"
#include "text/file_name_chars.hpp"
#include "text/text_builder.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::string_view kBanner = "circad2ipc (c) the circad2ipc developers - " __DATE__
                                     " - IPC356 export for CirCAD\n";

// One message, built whole and printed in one piece however long its paths.
class ConsoleText : public FixedText<512> {
public:
    explicit ConsoleText(Console& console) : FixedText(SinkOf<&Console::Print>(console)) {}
};

// "circad2ipc: PATH: " in front of the outcome's line, as in the conventional form.
void PrintFailure(Console& errors, std::string_view input, std::string_view outcome)
{
    ConsoleText text(errors);
    text << "circad2ipc: ";
    text.EscapedName(input) << ": " << outcome;
    text.Flush();
}

// The message of every way reading a board can fail short of a malformed parameter.
void PrintBoardFailure(Console& console, const BoardReading& reading)
{
    ConsoleText text(console);
    switch (reading.failure) {
    case BoardFailure::None:
        break;
    case BoardFailure::NotCircadData:
        text << "File format error\n";
        break;
    case BoardFailure::WrongVersion:
        text << "CIRCAD Version " << reading.version << " - expecting version 6\n";
        break;
    case BoardFailure::WrongFileType:
        text << "Expecting CIRCAD PCB file type\n";
        break;
    case BoardFailure::NoDefaultUnit:
        text << "Expecting Default Units definition\n";
        break;
    case BoardFailure::Unreadable:
        text << "Cannot read \"" << reading.readError->path << "\"\n";
        break;
    }
    text.Flush();
}

enum class Outcome { Converted, Failed, MalformedParameter, OutOfMemory };

// --color: auto colours a terminal only, and not where NO_COLOR is set to anything.
bool UsesColour(CommandLine::Colour colour, const Console& errors)
{
    if (colour != CommandLine::Colour::Auto)
        return colour == CommandLine::Colour::Always;
    const char* noColour = std::getenv("NO_COLOR");
    return errors.IsTerminal() && (noColour == nullptr || *noColour == '\0');
}

// What one conversion works with, and where it tells what became of it: the
// outcome's one line goes to console, every diagnostic to diagnostics, before
// that line.
struct ConversionRun {
    PlannedConversion& conversion;
    Console& console;
    Diagnostics& diagnostics;
    FileSystem& files;
    bool conventional = false; // the conventional form: a header never completed fails the file
    bool fatalWarnings = false; // --fatal-warnings: a warning fails the file before anything is written
    std::uint64_t maxErrors = 1; // parse errors told before reading stops; 1: the first one stops it
    // The failure was told on diagnostics, located or with its reason, so the
    // conventional form need not repeat the outcome's line.
    bool failureTold = false;
};

// A file that could not be opened, created or written ends its conversion
// here, whichever step it failed in: the warnings not shown so far, the
// reason, the outcome.
Outcome FileFailure(ConversionRun& run, const FileError& error, std::string_view elsewhere = "-o")
{
    run.diagnostics.NoteUnshown();
    ReportFileError(run.diagnostics.Errors(), error, elsewhere);
    run.failureTold = true;
    ConsoleText text(run.console);
    text << "Cannot " << VerbOf(error.operation) << " \"" << error.path << "\"\n";
    text.Flush();
    return Outcome::Failed;
}

// A board that --strict-columns cannot write: its outcome.
Outcome StrictColumnsRefused(ConversionRun& run, std::string_view why)
{
    ConsoleText text(run.console);
    text << "Not converted with --strict-columns: " << why << '\n';
    text.Flush();
    return Outcome::Failed;
}

// The outcome of a malformed parameter: the first one's description.
Outcome MalformedParameter(ConversionRun& run, const char* description)
{
    ConsoleText text(run.console);
    text << "Error: " << std::string_view(description) << '\n';
    text.Flush();
    return Outcome::MalformedParameter;
}

// Parse errors told while the reading went on past them: each is told by now,
// and where the limit stopped the reading, so is that.
Outcome ParseErrorsTold(ConversionRun& run, const ReadingErrors& errors)
{
    if (errors.LimitReached()) {
        DiagnosticText text;
        text << "stopped reading after " << errors.Told() << " errors; --max-errors=0 reads to the end";
        run.diagnostics.Note(SourceLocation{}, text.View());
    }
    run.diagnostics.NoteUnshown();
    run.failureTold = true;
    return MalformedParameter(run, errors.FirstDescription());
}

// The input read to its end into pads, or the outcome of a board that could
// not be, told.
std::optional<Outcome> ReadInto(ConversionRun& run, TextInput& input, PadSet& pads, BoardReading& reading,
                               ProgressLine* progress)
{
    // The line buffer is too large for a stack frame worth keeping small.
    auto reader = std::make_unique<InputReader>(input);
    reader->progress = progress;
    reader->diagnostics = &run.diagnostics;
    reader->strictColumns = run.conversion.strictColumns;
    reader->errors.Limit(run.maxErrors);
    try {
        reading = ReadBoard(*reader, pads);
    } catch (const StrictRefusal& refusal) {
        ReportStrictRefusal(run.diagnostics, *reader, refusal);
        if (reader->errors.Told() != 0)
            return ParseErrorsTold(run, reader->errors);
        run.diagnostics.NoteUnshown();
        return StrictColumnsRefused(run, refusal.Summary());
    } catch (const ParseError& error) {
        ReportParseError(run.diagnostics, *reader, error);
        run.diagnostics.NoteUnshown();
        run.failureTold = true;
        return MalformedParameter(run, error.what());
    }
    if (reading.failure != BoardFailure::None) {
        ReportBoardFailure(run.diagnostics, *reader, reading);
        run.diagnostics.NoteUnshown();
        run.failureTold = true;
        PrintBoardFailure(run.console, reading);
        return Outcome::Failed;
    }
    if (reader->errors.Told() != 0)
        return ParseErrorsTold(run, reader->errors);
    return std::nullopt;
}

FileResult<TextOutput> CreateOutput(ConversionRun& run, const PlannedOutput& output)
{
    switch (output.target) {
    case OutputTarget::File:
        break;
    case OutputTarget::StandardOutput:
        return run.files.CreateStandardOutput();
    case OutputTarget::Nowhere:
        return TextOutput::ToNowhere();
    }
    return run.files.CreateOutput(output.path, output.naming);
}

// A temporary file that an earlier run left beside the output started last:
// told, never removed, since it may be another run's.
void TellLeftBehind(ConversionRun& run)
{
    std::string left = run.files.LeftBehind();
    if (left.empty())
        return;
    ConsoleText text(run.diagnostics.Errors());
    text << "circad2ipc: note: \"";
    text.EscapedName(left) << "\" was left behind more than a day ago by a run that was cut off: remove it unless a "
                          "run still writes there\n";
    text.Flush();
}

// One output written whole and, for a file, flushed to disk, or why not. Its
// block goes before the next output takes its own. The next one's work ahead
// goes between its last write and its flush, while the disk takes it.
std::optional<FileError> WriteOutput(ConversionRun& run, PlannedOutput& output, const BoardToWrite& board,
                                     OutputWriter* next)
{
    FileResult<TextOutput> written = CreateOutput(run, output);
    if (!written)
        return written.Error();
    if (output.target == OutputTarget::File)
        TellLeftBehind(run);
    output.writer->Write(*written, board);
    if (next)
        next->WorkAhead(board);
    if (output.target != OutputTarget::Nowhere) {
        if (FileResult<void> finished = run.files.FinishOutput(*written); !finished)
            return finished.Error();
    }
    return std::nullopt;
}

// The rare failure between two renames: which outputs are new and which are
// as they were.
void ReportPartlyPlaced(ConversionRun& run, std::size_t placed)
{
    ConsoleText text(run.diagnostics.Errors());
    text << "circad2ipc: note:";
    std::size_t file = 0;
    for (const PlannedOutput& output : run.conversion.outputs) {
        if (output.target != OutputTarget::File)
            continue;
        text << (file == 0 ? " " : ", ") << output.what << " \"";
        text.EscapedName(output.path) << "\" " << (file < placed ? "was replaced" : "was not");
        ++file;
    }
    text << "\n";
    text.Flush();
}

// Every output written and flushed first, then put in place one after
// another: a failure before the first rename leaves every earlier file.
std::optional<Outcome> WriteOutputs(ConversionRun& run, const BoardToWrite& board)
{
    std::vector<PlannedOutput>& outputs = run.conversion.outputs;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        OutputWriter* next = i + 1 < outputs.size() ? outputs[i + 1].writer.get() : nullptr;
        if (std::optional<FileError> failed = WriteOutput(run, outputs[i], board, next)) {
            run.files.DropOutputs();
            return FileFailure(run, *failed, outputs[i].option);
        }
    }
    // Again just before the renames: a link or a second name of the input
    // may have been made at an output's path while the input was read.
    if (std::optional<FileError> replaced = InputReplacedBy(run.conversion, run.files)) {
        run.files.DropOutputs();
        return FileFailure(run, *replaced);
    }
    if (std::optional<PlacementFailure> failed = run.files.PutOutputsInPlace()) {
        std::size_t file = 0;
        std::string_view elsewhere = "-o";
        for (const PlannedOutput& output : outputs) {
            if (output.target == OutputTarget::File && file++ == failed->placed)
                elsewhere = output.option;
        }
        Outcome outcome = FileFailure(run, failed->error, elsewhere);
        if (failed->placed > 0)
            ReportPartlyPlaced(run, failed->placed);
        return outcome;
    }
    for (PlannedOutput& output : outputs)
        output.writer->ReportWritten(run.diagnostics);
    return std::nullopt;
}

// --fatal-warnings: the warnings on the netlist's fields and on the size of
// the preview come before they are written, counted from the pads, so that
// no output is made for a file with a warning. True when the file fails.
bool FailsOnWarnings(ConversionRun& run, const BoardToWrite& board)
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
        return false;
    run.diagnostics.NoteUnshown();
    run.failureTold = true;
    run.console.Print("Warnings with --fatal-warnings\n");
    return true;
}

// The steps of one conversion in turn: open the input, read the board, write
// each output, put them in place. The first that fails ends it.
Outcome Convert(ConversionRun& run)
{
    PlannedConversion& conversion = run.conversion;
    // A sign of life on a terminal, for files that take more than a second.
    std::optional<ProgressLine> progress;
    if (run.diagnostics.Errors().IsTerminal())
        progress.emplace(run.diagnostics.Errors(), run.console);
    PadSet pads;
    BoardReading reading;
    {
        FileResult<TextInput> input = conversion.fromStandardInput ? run.files.OpenStandardInput()
                                                                   : run.files.OpenInput(std::string(conversion.input));
        if (!input)
            return FileFailure(run, input.Error());
        if (conversion.guardInput) {
            if (std::optional<FileError> replaced = InputReplacedBy(conversion, run.files))
                return FileFailure(run, *replaced);
        }
        if (progress) {
            input->CountReadsIn(progress->BytesRead());
            progress->Phase("reading", input->RegularFileSize());
        }
        if (std::optional<Outcome> failed = ReadInto(run, *input, pads, reading, progress ? &*progress : nullptr))
            return *failed;
    } // the input's block goes before the outputs take theirs
    if (reading.HeaderIncomplete()) {
        // Without the file type and the default unit nothing in the file converts right.
        ReportHeaderIncomplete(run.diagnostics, reading, run.conventional);
        if (run.conventional) {
            run.diagnostics.NoteUnshown();
            run.failureTold = true;
            run.console.Print("Header incomplete\n");
            return Outcome::Failed;
        }
    }
    // A netlist no tester can use is no success in the conventional form.
    if (ReportDoubtfulBoard(run.diagnostics, reading, pads.Size(), run.conventional)) {
        run.diagnostics.NoteUnshown();
        run.failureTold = true;
        run.console.Print("No usable netlist\n");
        return Outcome::Failed;
    }

    std::u32string fileName = DecodeFileNameChars(conversion.fileName);
    if (progress)
        progress->Phase("sorting");
    pads.Sort();
    const BoardToWrite board{pads, fileName, reading.counts.firstWideLine};
    if (run.fatalWarnings && FailsOnWarnings(run, board))
        return Outcome::Failed;
    for (PlannedOutput& output : conversion.outputs) {
        if (std::string refusal = output.writer->Prepare(board); !refusal.empty()) {
            run.diagnostics.NoteUnshown();
            return StrictColumnsRefused(run, refusal);
        }
    }
    if (progress)
        progress->Phase("writing");
    if (std::optional<Outcome> failed = WriteOutputs(run, board))
        return *failed;
    run.diagnostics.NoteUnshown();
    ReportSummary(run.diagnostics, reading.counts, pads, !run.conventional);
    ConsoleText text(run.console);
    text << conversion.fileName << " created successfully\n";
    text.Flush();
    return Outcome::Converted;
}

// Converts the planned file; memory running out on the way is an outcome too,
// told as the others are.
Outcome ConvertOrReportOutOfMemory(ConversionRun& run)
{
    try {
        return Convert(run);
    } catch (const std::bad_alloc&) {
        run.files.DropOutputs();
        run.console.Print("Not enough memory\n");
        run.failureTold = false;
        return Outcome::OutOfMemory;
    }
}

// The exit status of an outcome: 1 for a converted file too, as the
// one-argument form has it; the conventional form gives 0 for that one itself.
int StatusOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::MalformedParameter:
        return kExitParseError;
    case Outcome::OutOfMemory:
        return kExitOutOfMemory;
    case Outcome::Converted:
    case Outcome::Failed:
        break;
    }
    return kExitRunEnded;
}

// The one-argument form, as existing scripts know it: banner and outcome on
// standard output, and 1 for every run-level outcome, success included.
int RunLegacy(const CommandLine& line, Console& console, Console& errors, FileSystem& files)
{
    console.Print(kBanner);
    if (line.inputs.size() != 1) {
        console.Print("program requires a CirCAD - PCB filename parameter\n");
        return kExitRunEnded;
    }
    Diagnostics diagnostics(errors, line.inputs[0]);
    if (UsesColour(line.colour, errors))
        diagnostics.UseColour();
    std::vector<PlannedConversion> plan = PlanConversions(line, files);
    ConversionRun run{plan.front(), console, diagnostics, files};
    return StatusOf(ConvertOrReportOutOfMemory(run));
}

// Options and files: each file on its own, quiet on success, every failure
// told once on standard error: located or with its reason, or else as
// "circad2ipc: PATH: MESSAGE"; 0 when all converted.
int RunConventional(const CommandLine& line, Console& errors, FileSystem& files)
{
    int status = kExitSuccess;
    auto fail = [&](int failure) { status = std::max(status, failure); };
    std::vector<PlannedConversion> plan = PlanConversions(line, files);
    std::string outcome;
    for (PlannedConversion& conversion : plan) {
        std::string_view input = conversion.input;
        if (!conversion.refusal.empty()) {
            ConsoleText text(errors);
            text << "circad2ipc: ";
            text.EscapedName(input) << ": Not converted: ";
            text.EscapedName(conversion.refusal) << '\n';
            text.Flush();
            fail(kExitRunEnded);
            continue;
        }
        // Standard input is named as compilers name it.
        Diagnostics diagnostics(errors, conversion.fromStandardInput ? std::string_view("<stdin>") : input);
        if (line.verbosity == CommandLine::Verbosity::Quiet)
            diagnostics.HideWarnings();
        if (line.verbosity == CommandLine::Verbosity::Verbose)
            diagnostics.ShowSummaryAlways();
        diagnostics.ShowPerKind(line.maxWarnings);
        if (UsesColour(line.colour, errors))
            diagnostics.UseColour();
        if (line.fatalWarnings)
            diagnostics.WarningsAsErrors();
        outcome.clear();
        Console outcomeLine(outcome);
        ConversionRun run{conversion, outcomeLine, diagnostics, files};
        run.conventional = true;
        run.fatalWarnings = line.fatalWarnings;
        run.maxErrors = line.maxErrors;
        Outcome result = ConvertOrReportOutOfMemory(run);
        if (result != Outcome::Converted) {
            if (!run.failureTold)
                PrintFailure(errors, input, outcome);
            fail(StatusOf(result));
        }
        diagnostics.TellTotals();
    }
    return status;
}

// --help and --version: their answer is all they do, so an answer that could
// not be written (a full disk, a closed pipe) fails the call.
int AnswerWritten(const Console& console, Console& errors)
{
    if (console.WriteError() == 0)
        return kExitSuccess;
    ReportFileError(errors, FileError::FromErrno(FileOperation::Write, "-", console.WriteError()));
    return kExitRunEnded;
}

} // namespace

int RunDriver(std::span<const char* const> args, Console& console, Console& errors)
{
    DiskFileSystem disk;
    return RunDriver(args, console, errors, disk);
}

int RunDriver(std::span<const char* const> args, Console& console, Console& errors, FileSystem& files)
{
    std::optional<CommandLine> parsed;
    try {
        parsed = ParseCommandLine(args);
    } catch (const std::bad_alloc&) {
        // One argument or none is the one-argument form, which says everything
        // on standard output behind its banner.
        if (args.size() <= 2) {
            console.Print(kBanner);
            console.Print("Not enough memory\n");
        } else {
            errors.Print("circad2ipc: Not enough memory\n");
        }
        return kExitOutOfMemory;
    }
    const CommandLine& line = *parsed;
    switch (line.form) {
    case CommandLine::Form::Legacy:
    case CommandLine::Form::Conventional:
        break;
    case CommandLine::Form::Help:
        console.Print(kHelpText);
        return AnswerWritten(console, errors);
    case CommandLine::Form::Version:
        console.Print(kVersionText);
        return AnswerWritten(console, errors);
    case CommandLine::Form::UsageError:
        errors.Print("circad2ipc: ");
        errors.Print(line.usageError);
        errors.Print("\n");
        errors.Print(kUsageText);
        return kExitUsage;
    }
    try {
        if (line.form == CommandLine::Form::Legacy)
            return RunLegacy(line, console, errors, files);
        return RunConventional(line, errors, files);
    } catch (const std::bad_alloc&) {
        // Each file's own conversion reports its lack of memory; this is the
        // call's, while its files are planned. The one-argument form has said
        // its banner by now.
        if (line.form == CommandLine::Form::Legacy)
            console.Print("Not enough memory\n");
        else
            errors.Print("circad2ipc: Not enough memory\n");
        return kExitOutOfMemory;
    }
}

int ConvertBytes(std::string_view input, std::string_view outputFileName, Console& console,
                 std::optional<std::string>& output)
{
    std::string diagnostics;
    Console errors(diagnostics);
    return ConvertBytes(input, outputFileName, console, errors, output);
}

int ConvertBytes(std::string_view input, std::string_view outputFileName, Console& console, Console& errors,
                 std::optional<std::string>& output)
{
    constexpr std::string_view kIpc = ".ipc";
    assert(outputFileName.ends_with(kIpc));
    std::string inputPath(outputFileName.substr(0, outputFileName.size() - kIpc.size()));
    inputPath += ".pcb";
    output.reset();
    MemoryFileSystem::Files finished;
    MemoryFileSystem memory(input, finished);
    const char* args[] = {"circad2ipc", inputPath.c_str()};
    int status = RunDriver(args, console, errors, memory);
    if (auto netlist = finished.find(outputFileName); netlist != finished.end())
        output = std::move(netlist->second);
    return status;
}
