// The run sequence and every message it prints.
#include "app/run_driver.hpp"

#include "app/command_line.hpp"
#include "app/console_text.hpp"
#include "app/conversion.hpp"
#include "app/failure.hpp"
#include "app/run_plan.hpp"
#include "app/run_report.hpp"
#include "platform/disk_file_system.hpp"
#include "platform/memory_file_system.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kBanner = "circad2ipc (c) the circad2ipc developers - " __DATE__
                                     " - IPC356 export for CirCAD\n";

// "circad2ipc: PATH: " in front of the outcome's line, as in the conventional form.
void PrintFailure(Console& errors, std::string_view input, std::string_view outcome)
{
    ConsoleText text(errors);
    text << "circad2ipc: ";
    text.EscapedName(input) << ": " << outcome;
    text.Flush();
}

// A failure of the whole call rather than of a file: behind the banner in the
// one-argument form, else named by the program. Its exit status.
int TellCallFailure(bool oneArgumentForm, Console& console, Console& errors, const Failure& failure)
{
    if (oneArgumentForm)
        return TellOutcome(console, failure).status;
    errors.Print("circad2ipc: ");
    return TellOutcome(errors, failure).status;
}

// --color: auto colours a terminal only, and not where NO_COLOR is set to anything.
bool UsesColour(CommandLine::Colour colour, const Console& errors)
{
    if (colour != CommandLine::Colour::Auto)
        return colour == CommandLine::Colour::Always;
    const char* noColour = std::getenv("NO_COLOR");
    return errors.IsTerminal() && (noColour == nullptr || *noColour == '\0');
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
    if (Result<void> converted = Convert(run); !converted)
        return TellOutcome(console, converted.Error()).status;
    return kExitRunEnded;
}

// The diagnostics of one file of the conventional form, as the options set them.
void SetUpDiagnostics(Diagnostics& diagnostics, const CommandLine& line, const Console& errors)
{
    if (line.verbosity == CommandLine::Verbosity::Quiet)
        diagnostics.HideWarnings();
    if (line.verbosity == CommandLine::Verbosity::Verbose)
        diagnostics.ShowSummaryAlways();
    diagnostics.ShowPerKind(line.maxWarnings);
    if (UsesColour(line.colour, errors))
        diagnostics.UseColour();
    if (line.fatalWarnings)
        diagnostics.WarningsAsErrors();
}

// One file of the conventional form: quiet on success, its failure told once,
// and the totals of its diagnostics. Its exit status.
int ConvertConventional(const CommandLine& line, PlannedConversion& conversion, Console& errors, FileSystem& files)
{
    std::string_view input = conversion.input;
    if (!conversion.refusal.empty()) {
        std::string outcome;
        Console outcomeLine(outcome);
        int status = TellOutcome(outcomeLine, failure::NotConverted{conversion.refusal}).status;
        PrintFailure(errors, input, outcome);
        return status;
    }
    // Standard input is named as compilers name it.
    Diagnostics diagnostics(errors, conversion.fromStandardInput ? std::string_view("<stdin>") : input);
    SetUpDiagnostics(diagnostics, line, errors);
    std::string successLine; // not printed: the conventional form is quiet on success
    Console console(successLine);
    ConversionRun run{conversion, console, diagnostics, files};
    run.conventional = true;
    run.fatalWarnings = line.fatalWarnings;
    run.maxErrors = line.maxErrors;
    int status = kExitSuccess;
    if (Result<void> converted = Convert(run); !converted) {
        std::string outcome;
        Console outcomeLine(outcome);
        FailureTold told = TellOutcome(outcomeLine, converted.Error());
        if (!told.onDiagnostics)
            PrintFailure(errors, input, outcome);
        status = told.status;
    }
    diagnostics.TellTotals();
    return status;
}

// Options and files: each file on its own, every failure told once on
// standard error: located or with its reason, or else as
// "circad2ipc: PATH: MESSAGE"; the most serious status, 0 when all converted.
int RunConventional(const CommandLine& line, Console& errors, FileSystem& files)
{
    int status = kExitSuccess;
    std::vector<PlannedConversion> plan = PlanConversions(line, files);
    for (PlannedConversion& conversion : plan)
        status = std::max(status, ConvertConventional(line, conversion, errors, files));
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
    return RunDriver(args, console, errors, files, SectionCut{});
}

int RunDriver(std::span<const char* const> args, Console& console, Console& errors, FileSystem& files,
              const SectionCut& cut)
{
    std::optional<CommandLine> parsed;
    try {
        parsed = ParseCommandLine(args);
        parsed->sectionCut = cut;
    } catch (const std::bad_alloc&) {
        // One argument or none is the one-argument form, which says everything
        // on standard output behind its banner.
        if (args.size() <= 2)
            console.Print(kBanner);
        return TellCallFailure(args.size() <= 2, console, errors, failure::OutOfMemory{});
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
        return TellCallFailure(false, console, errors, failure::Usage{line.usageError});
    }
    try {
        if (line.form == CommandLine::Form::Legacy)
            return RunLegacy(line, console, errors, files);
        return RunConventional(line, errors, files);
    } catch (const std::bad_alloc&) {
        // Each file's own conversion tells its lack of memory; this is the
        // call's, while its files are planned. The one-argument form has said
        // its banner by now.
        return TellCallFailure(line.form == CommandLine::Form::Legacy, console, errors, failure::OutOfMemory{});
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
