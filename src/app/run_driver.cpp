// The run sequence and every message it prints.
#include "app/run_driver.hpp"

#include "app/command_line.hpp"
#include "app/file_collisions.hpp"
#include "app/output_path.hpp"
#include "app/run_report.hpp"
#include "pads/pad_set.hpp"
#include "platform/disk_file_system.hpp"
#include "platform/memory_file_system.hpp"
#include "reader/board_reader.hpp"
#include "reader/parse_error.hpp"
#include "text/file_name_chars.hpp"
#include "writer/ipc356_writer.hpp"
#include "writer/svg_preview.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::string_view kBanner = "circad2ipc (c) the circad2ipc developers - " __DATE__
                                     " - IPC356 export for CirCAD\n";

// "circad2ipc: PATH: " in front of the outcome's line, as in the conventional form.
void PrintFailure(Console& errors, std::string_view input, std::string_view outcome)
{
    errors.Print("circad2ipc: ");
    errors.Print(input);
    errors.Print(": ");
    errors.Print(outcome);
}

void PrintQuoted(Console& console, std::string_view before, std::string_view path)
{
    console.Print(before);
    console.Print("\"");
    console.Print(path);
    console.Print("\"\n");
}

// A file that could not be opened, created or written, with the warnings not
// shown before it.
void PrintFileFailure(Console& console, Diagnostics& diagnostics, const FileError& error)
{
    diagnostics.NoteUnshown();
    ReportFileError(diagnostics.Errors(), error);
    console.Print("Cannot ");
    console.Print(VerbOf(error.operation));
    PrintQuoted(console, " ", error.path);
}

// The message of every way reading a board can fail short of a malformed parameter.
void PrintBoardFailure(Console& console, const BoardReading& reading, std::string_view inputPath)
{
    switch (reading.failure) {
    case BoardFailure::None:
        break;
    case BoardFailure::NotCircadData:
        console.Print("File format error\n");
        break;
    case BoardFailure::WrongVersion: {
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, reading.version).ptr;
        console.Print("CIRCAD Version ");
        console.Print(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        console.Print(" - expecting version 6\n");
        break;
    }
    case BoardFailure::WrongFileType:
        console.Print("Expecting CIRCAD PCB file type\n");
        break;
    case BoardFailure::NoDefaultUnit:
        console.Print("Expecting Default Units definition\n");
        break;
    case BoardFailure::Unreadable:
        PrintQuoted(console, "Cannot read ", inputPath);
        break;
    }
}

// How one file is converted and what is told about it.
struct Conversion {
    std::string_view input;                 // the path as given
    bool fromStandardInput = false;         // "-" in the conventional form
    std::optional<std::string_view> output; // -o; "-" is standard output
    bool checkOnly = false;
    bool preview = false;                        // an SVG picture of the netlist too
    std::optional<std::string_view> previewPath; // where; beside the netlist when not given
    bool guardInput = false; // refuse a netlist path that names the input file itself
};

enum class Outcome { Converted, Failed, MalformedParameter, OutOfMemory };

// From the path on the command line to the netlist. The outcome's one line
// goes to console; every diagnostic goes to errors, before that line.
Outcome ConvertFile(const Conversion& job, Console& console, Diagnostics& diagnostics, FileSystem& files)
{
    std::string path;
    path.reserve(job.input.size() + 4); // the output path needs at most four bytes more
    path = job.input;

    PadSet pads;
    BoardReading reading;
    {
        FileResult<TextInput> input =
            job.fromStandardInput ? files.OpenStandardInput() : files.OpenInput(path);
        if (!input) {
            PrintFileFailure(console, diagnostics, input.Error());
            return Outcome::Failed;
        }
        if (job.guardInput) {
            // Only a link or a second name of the input can make the two one file.
            std::string netlist = path;
            DeriveOutputPath(netlist);
            FileCollisions collisions(files);
            collisions.AddInput(job.input);
            if (collisions.InputAt(netlist)) {
                PrintFileFailure(
                    console, diagnostics,
                    {FileOperation::Create, netlist, FileError::Kind::IsTheInput, 0, std::string(job.input), {}});
                return Outcome::Failed;
            }
        }
        // The line buffer is too large for a stack frame worth keeping small.
        auto reader = std::make_unique<InputReader>(*input);
        reader->diagnostics = &diagnostics;
        try {
            reading = ReadBoard(*reader, pads);
        } catch (const ParseError& error) {
            ReportParseError(diagnostics, *reader, error);
            diagnostics.NoteUnshown();
            console.Print("Error: ");
            console.Print(error.what());
            console.Print("\n");
            return Outcome::MalformedParameter;
        }
        if (reading.failure != BoardFailure::None) {
            ReportBoardFailure(diagnostics, *reader, reading);
            diagnostics.NoteUnshown();
            PrintBoardFailure(console, reading, job.input);
            return Outcome::Failed;
        }
    } // the input and its reader go before the outputs take their memory
    if (pads.Size() == 0)
        ReportNoRecord(diagnostics, reading.counts);

    DeriveOutputPath(path);
    const bool toStandardOutput = job.output == "-";
    if (job.output && !toStandardOutput)
        path = *job.output;
    // Written to standard output, the netlist carries the name it would have had.
    std::string_view fileName = OutputFileName(path);
    std::u32string titleName = DecodeFileNameChars(fileName);
    pads.Sort();
    auto wideFields = std::make_unique<WideFieldReport>();
    std::optional<FileResult<TextOutput>> output;
    if (job.checkOnly)
        output.emplace(TextOutput::ToNowhere());
    else
        output.emplace(toStandardOutput ? files.CreateStandardOutput() : files.CreateOutput(path));
    if (!*output) {
        PrintFileFailure(console, diagnostics, output->Error());
        return Outcome::Failed;
    }
    WriteIpc356(**output, titleName, pads, *wideFields);
    if (!job.checkOnly) {
        if (FileResult<void> finished = files.FinishOutput(**output); !finished) {
            PrintFileFailure(console, diagnostics, finished.Error());
            return Outcome::Failed;
        }
    }
    ReportWideFields(diagnostics, *wideFields);
    output.reset(); // its block goes before the preview takes its own

    // The netlist stands whatever becomes of its picture.
    if (job.preview) {
        std::string previewPath = job.previewPath ? std::string(*job.previewPath) : PreviewPath(path);
        FileResult<TextOutput> preview = files.CreateOutput(previewPath);
        if (!preview) {
            PrintFileFailure(console, diagnostics, preview.Error());
            return Outcome::Failed;
        }
        WriteSvgPreview(*preview, titleName, pads);
        if (FileResult<void> finished = files.FinishOutput(*preview); !finished) {
            PrintFileFailure(console, diagnostics, finished.Error());
            return Outcome::Failed;
        }
    }
    diagnostics.NoteUnshown();
    ReportSummary(diagnostics, reading.counts, pads);
    console.Print(fileName);
    console.Print(" created successfully\n");
    return Outcome::Converted;
}

Outcome ConvertFileWithin(const Conversion& job, Console& console, Diagnostics& diagnostics, FileSystem& files)
{
    try {
        return ConvertFile(job, console, diagnostics, files);
    } catch (const std::bad_alloc&) {
        console.Print("Not enough memory\n");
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
    Conversion job;
    job.input = line.inputs[0];
    job.guardInput = true;
    return StatusOf(ConvertFileWithin(job, console, diagnostics, files));
}

// The files one conversion writes.
struct Outputs {
    std::optional<std::string> netlist; // none on standard output or with --check
    std::optional<std::string> preview;
};

// Why a file's outputs may not be written: one would replace an input of the
// call, the other output or an earlier file's. Empty when they may.
std::string RefusalOf(const Outputs& outputs, const FileCollisions& collisions)
{
    const std::pair<std::string_view, const std::optional<std::string>*> named[] = {
        {"the netlist", &outputs.netlist}, {"the preview", &outputs.preview}};
    for (auto [what, path] : named) {
        if (!*path)
            continue;
        if (std::optional<std::string_view> input = collisions.InputAt(**path))
            return std::string(what) + " \"" + **path + "\" would replace the input \"" + std::string(*input) + "\"";
    }
    if (outputs.netlist && outputs.preview && collisions.Same(*outputs.netlist, *outputs.preview))
        return "the preview would replace the netlist \"" +
               std::filesystem::path(*outputs.netlist).lexically_normal().string() + "\"";
    for (auto [what, path] : named) {
        if (!*path)
            continue;
        if (std::optional<std::string_view> earlier = collisions.OutputAt(**path))
            return "an earlier file of this call writes \"" + std::string(*earlier) + "\"";
    }
    return {};
}

// Options and files: each file on its own, quiet on success, every failure on
// standard error as "circad2ipc: PATH: MESSAGE", 0 when all converted.
int RunConventional(const CommandLine& line, Console& errors, FileSystem& files)
{
    int status = kExitSuccess;
    auto fail = [&](int failure) { status = std::max(status, failure); };
    // Every file of the call is named before any is read or written, so what
    // an earlier file writes cannot hide that a later one is the same.
    FileCollisions collisions(files);
    for (std::string_view input : line.inputs)
        collisions.AddInput(input);
    struct Planned {
        Conversion job;
        std::string refusal; // why the file is not converted, if it is not
    };
    std::vector<Planned> plans;
    for (std::string_view input : line.inputs) {
        Planned& plan = plans.emplace_back();
        Conversion& job = plan.job;
        job.input = input;
        job.fromStandardInput = input == "-";
        job.output = line.output;
        job.checkOnly = line.checkOnly;
        job.preview = line.preview;
        job.previewPath = line.previewPath;
        std::string netlist(job.output ? *job.output : input);
        if (!job.output)
            DeriveOutputPath(netlist);
        Outputs outputs;
        if (!job.checkOnly && job.output != "-")
            outputs.netlist = netlist;
        if (job.preview)
            outputs.preview = job.previewPath ? std::string(*job.previewPath) : PreviewPath(netlist);
        plan.refusal = RefusalOf(outputs, collisions);
        if (plan.refusal.empty()) {
            for (const std::optional<std::string>& output : {outputs.netlist, outputs.preview})
                if (output)
                    collisions.ClaimOutput(*output);
        }
    }

    std::string outcome;
    for (const Planned& plan : plans) {
        std::string_view input = plan.job.input;
        if (!plan.refusal.empty()) {
            PrintFailure(errors, input, "Not converted: " + plan.refusal + "\n");
            fail(kExitRunEnded);
            continue;
        }
        Diagnostics diagnostics(errors, input);
        if (line.verbosity == CommandLine::Verbosity::Quiet)
            diagnostics.HideWarnings();
        if (line.verbosity == CommandLine::Verbosity::Verbose)
            diagnostics.ShowSummaryAlways();
        outcome.clear();
        Console outcomeLine(outcome);
        Outcome result = ConvertFileWithin(plan.job, outcomeLine, diagnostics, files);
        if (result != Outcome::Converted) {
            PrintFailure(errors, input, outcome);
            fail(StatusOf(result));
        }
    }
    return status;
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
        return RunLegacy(line, console, errors, files);
    case CommandLine::Form::Help:
        console.Print(kHelpText);
        return kExitSuccess;
    case CommandLine::Form::Version:
        console.Print(kVersionText);
        return kExitSuccess;
    case CommandLine::Form::UsageError:
        errors.Print("circad2ipc: ");
        errors.Print(line.usageError);
        errors.Print("\n");
        errors.Print(kUsageText);
        return kExitUsage;
    case CommandLine::Form::Conventional:
        break;
    }
    try {
        return RunConventional(line, errors, files);
    } catch (const std::bad_alloc&) {
        // Each file's own conversion reports its lack of memory; this is the call's.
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
