// The run sequence and every message it prints.
#include "app/run_driver.hpp"

#include "app/output_path.hpp"
#include "app/run_report.hpp"
#include "pads/pad_set.hpp"
#include "platform/file_name_chars.hpp"
#include "reader/board_reader.hpp"
#include "reader/parse_error.hpp"
#include "writer/ipc356_writer.hpp"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <memory>
#include <new>

namespace {

constexpr std::string_view kBanner = "circad2ipc (c) the circad2ipc developers - " __DATE__
                                     " - IPC356 export for CirCAD\n";

void PrintQuoted(Console& console, std::string_view before, std::string_view path)
{
    console.Print(before);
    console.Print("\"");
    console.Print(path);
    console.Print("\"\n");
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

// From the path on the command line to the netlist beside it. Every diagnostic
// is written before the run's last line on the console.
int ConvertFile(std::string_view argument, Console& console, Console& errors, FileSystem& files)
{
    std::string path;
    path.reserve(argument.size() + 4); // the output path needs at most four bytes more
    path = argument;

    errno = 0;
    std::optional<TextInput> input = files.OpenInput(path.c_str());
    if (!input) {
        ReportFileError(errors, "cannot open", argument, errno);
        PrintQuoted(console, "Cannot open ", argument);
        return kExitRunEnded;
    }
    Diagnostics diagnostics(errors, argument);
    // The line buffer is too large for a stack frame worth keeping small.
    auto reader = std::make_unique<InputReader>(*input);
    reader->diagnostics = &diagnostics;
    PadSet pads;
    BoardReading reading;
    try {
        reading = ReadBoard(*reader, pads);
    } catch (const ParseError& error) {
        ReportParseError(diagnostics, *reader, error);
        diagnostics.NoteUnshown();
        console.Print("Error: ");
        console.Print(error.what());
        console.Print("\n");
        return kExitParseError;
    }
    if (reading.failure != BoardFailure::None) {
        ReportBoardFailure(diagnostics, *reader, reading);
        diagnostics.NoteUnshown();
        PrintBoardFailure(console, reading, argument);
        return kExitRunEnded;
    }
    reader.reset();
    input.reset();
    if (pads.Size() == 0)
        ReportNoRecord(diagnostics, reading.counts);

    DeriveOutputPath(path);
    std::string_view fileName = OutputFileName(path);
    std::u32string titleName = DecodeFileNameChars(fileName);
    pads.Sort();
    auto wideFields = std::make_unique<WideFieldReport>();
    std::optional<TextOutput> output = files.CreateOutput(path.c_str());
    if (!output) {
        diagnostics.NoteUnshown();
        ReportFileError(diagnostics.Errors(), "cannot create", path, files.OutputError());
        PrintQuoted(console, "Cannot create ", path);
        return kExitRunEnded;
    }
    // Nothing from here on takes memory, so a failure can only be a write's.
    WriteIpc356(*output, titleName, pads, *wideFields);
    if (!files.FinishOutput(*output)) {
        diagnostics.NoteUnshown();
        ReportFileError(diagnostics.Errors(), "cannot write", path, files.OutputError());
        PrintQuoted(console, "Cannot write ", path);
        return kExitRunEnded;
    }
    ReportWideFields(diagnostics, *wideFields);
    diagnostics.NoteUnshown();
    ReportSummary(diagnostics, reading.counts, pads);
    console.Print(fileName);
    console.Print(" created successfully\n");
    return kExitRunEnded;
}

} // namespace

int RunDriver(std::span<const char* const> args, Console& console, Console& errors)
{
    FileSystem disk;
    return RunDriver(args, console, errors, disk);
}

int RunDriver(std::span<const char* const> args, Console& console, Console& errors, FileSystem& files)
{
    console.Print(kBanner);
    if (args.size() != 2) {
        console.Print("program requires a CirCAD - PCB filename parameter\n");
        return kExitRunEnded;
    }
    try {
        return ConvertFile(args[1], console, errors, files);
    } catch (const std::bad_alloc&) {
        console.Print("Not enough memory\n");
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
    FileSystem memory(input, output);
    const char* args[] = {"circad2ipc", inputPath.c_str()};
    return RunDriver(args, console, errors, memory);
}
