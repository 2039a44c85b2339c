// End-to-end runs of the form with options or several files: statuses, standard streams, outputs.
#include "e2e/harness.hpp"
#include "e2e/small_boards.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using e2e::kBadBoard;
using e2e::kBoard;
using e2e::LegacyNetlist;

// With the closing line that counts a file's errors and warnings.
const std::string kBadBoardDiagnostics =
    "bad.pcb:5:25: error: unknown unit 'mil'\n"
    "    5 | Pad:: Type: S1 Center: 1mil,2mm Pin: 1 Signal: GND\n"
    "      |                         ^\n"
    "bad.pcb:5:25: note: the unit marks are mm (millimetres), \" (inches) and the degree sign (byte 0xB0), written "
    "right behind the number; a number without a mark is in the default unit\n"
    "bad.pcb: 1 error\n";

// Every from in text as to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Its pad has no Pin, so its record carries a generated pin name, wider than its columns: a warning.
const std::string kBoardWithoutPin = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
                                     "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Signal: GND\nEndComp::\n";

// Twelve pads outside any component behind kBoard: warnings at their lines, two more than are shown.
const std::string kBoardWithStrayPads = [] {
    std::string board = e2e::kBoard;
    for (int pad = 0; pad < 12; ++pad)
        board += "Pad:: Type: S1 Center: 1mm,1mm Pin: 1 Signal: N" + std::to_string(pad) + "\n";
    return board;
}();
// What it gives without -q: the first shown warnings, then the note on the rest.
std::string StrayPadWarnings(int shown)
{
    std::string warnings;
    for (int pad = 0; pad < shown; ++pad) {
        std::string line = std::to_string(7 + pad);
        warnings += "stray.pcb:" + line + ":1: warning: pad outside any component is not converted\n" +
                    std::string(5 - line.size(), ' ') + line + " | Pad:: Type: S1 Center: 1mm,1mm Pin: 1 Signal: N" +
                    std::to_string(pad) + "\n      | ^\n";
    }
    if (shown < 12)
        warnings += "stray.pcb: note: " + std::to_string(12 - shown) +
                    " more warnings about pads outside any component not shown (12 in all)\n";
    return warnings + "stray.pcb: 12 warnings\n";
}
const std::string kStrayPadWarnings = StrayPadWarnings(10);

// kBoardWithoutPin with --fatal-warnings: its one warning, told as an error.
const std::string kFatalPinWarning =
    "nopin.pcb:5:1: error: 1 record has a pin name wider than its 4 columns: it is written whole, the columns "
    "behind it shift, and strict readers may reject the record [--fatal-warnings]\n"
    "nopin.pcb:5:1: note: the record: 327GND              U1    -.#001      PA00X+001000Y+002000X0000Y0000R000 S0\n"
    "nopin.pcb:5:1: note: the conventional form's --strict-columns writes such records within their columns\n"
    "nopin.pcb: 1 error\n";

// Three malformed parameters, the third in a Component:: line whose pad is malformed too.
const std::string kBoardWithSlips =
    "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\nComponent:: P1: U1\n"
    "Pad:: Type: S1 Center: 1mil,2mm Pin: 1 Signal: GND\nPad:: Type: S9 Center: 1mm,2mm Pin: 2 Signal: GND\n"
    "EndComp::\nComponent:: P1: U2 Rotation: 1,2\nPad:: Type: S1 Center: 1mm Pin: 1\nEndComp::\n"
    "Component:: P1: U3\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: GND\n";
// What it gives, one slip at a time; the pad of the failed component is not held against it.
const std::string kSlipDiagnostics[] = {
    "slips.pcb:5:25: error: unknown unit 'mil'\n"
    "    5 | Pad:: Type: S1 Center: 1mil,2mm Pin: 1 Signal: GND\n"
    "      |                         ^\n"
    "slips.pcb:5:25: note: the unit marks are mm (millimetres), \" (inches) and the degree sign (byte 0xB0), "
    "written right behind the number; a number without a mark is in the default unit\n",
    "slips.pcb:6:13: error: unknown pad type 'S9'\n"
    "    6 | Pad:: Type: S9 Center: 1mm,2mm Pin: 2 Signal: GND\n"
    "      |             ^\n"
    "slips.pcb:6:13: note: the pad types are S0 to S3 (surface) and T0 to T3 (through-hole), in capitals\n",
    "slips.pcb:8:30: error: component 'Rotation' needs 1 value, found 2\n"
    "    8 | Component:: P1: U2 Rotation: 1,2\n"
    "      |                              ^\n",
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> input; // files in the folder before the run
    std::string standardInput;                // empty: none
    std::string expectedStdout;
    std::string expectedStderr;
    int expectedStatus;
    std::map<std::string, std::string> added; // files the run must add, by name
};

TEST(ConventionalForm, Cases)
{
    const std::string boardNetlist = LegacyNetlist("board.ipc");
    const std::string xNetlist = LegacyNetlist("x.ipc");
    const std::string usage = "Usage: circad2ipc [OPTIONS] [--] FILE...\n       circad2ipc FILE\n"
                              "Try 'circad2ipc --help' for more.\n";
    const Case cases[] = {
        {"-- ends the options: one file, silent, status 0",
         {"--", "board.pcb"}, {{"board.pcb", kBoard}}, "", "", "", 0, {{"board.ipc", boardNetlist}}},
        {"a file beginning with - after --",
         {"--", "-x.pcb"}, {{"-x.pcb", kBoard}}, "", "", "", 0, {{"-x.ipc", LegacyNetlist("-x.ipc")}}},
        {"-o names the output and its title",
         {"-o", "x.ipc", "board.pcb"}, {{"board.pcb", kBoard}}, "", "", "", 0, {{"x.ipc", xNetlist}}},
        {"--output= in front of the file",
         {"--output=x.ipc", "board.pcb"}, {{"board.pcb", kBoard}}, "", "", "", 0, {{"x.ipc", xNetlist}}},
        {"-o - writes the netlist to standard output under the name it would have had",
         {"-o", "-", "board.pcb"}, {{"board.pcb", kBoard}}, "", boardNetlist, "", 0, {}},
        {"- reads standard input",
         {"-", "-o", "board.ipc"}, {}, kBoard, "", "", 0, {{"board.ipc", boardNetlist}}},
        {"- in, - out",
         {"-o", "-", "-"}, {}, kBoard, LegacyNetlist("-.ipc"), "", 0, {}},
        {"--check - reads standard input and writes nothing, with no -o",
         {"-v", "--check", "-"}, {}, kBoard, "",
         "<stdin>: 1 test record (0 through-hole, 1 surface), 1 net, 1 component\n", 0, {}},
        {"--check - tells the malformed parameters of standard input",
         {"--check", "-"}, {}, kBadBoard, "",
         ReplaceAll(kBadBoardDiagnostics, "bad.pcb", "<stdin>"), 2, {}},
        {"several files: a failure in the middle stops none of the rest; its status counts",
         {"a.pcb", "bad.pcb", "c.pcb"}, {{"a.pcb", kBoard}, {"bad.pcb", kBadBoard}, {"c.pcb", kBoard}}, "", "",
         kBadBoardDiagnostics, 2, {{"a.ipc", LegacyNetlist("a.ipc")}, {"c.ipc", LegacyNetlist("c.ipc")}}},
        {"the most serious failure gives the status, whatever the order",
         {"bad.pcb", "missing.pcb"}, {{"bad.pcb", kBadBoard}}, "", "",
         kBadBoardDiagnostics + "circad2ipc: cannot open \"missing.pcb\": No such file or directory\n",
         2, {}},
        {"two inputs with one output: the second is refused, the first stands",
         {"Board.PCB", "Board.pcb"}, {{"Board.PCB", kBoard}, {"Board.pcb", kBadBoard}}, "", "",
         "circad2ipc: Board.pcb: Not converted: an earlier file of this call writes \"Board.ipc\"\n", 1,
         {{"Board.ipc", LegacyNetlist("Board.ipc")}}},
        {"inputs that differ in case write outputs that differ in case",
         {"A.PCB", "a.pcb"}, {{"A.PCB", kBoard}, {"a.pcb", kBoard}}, "", "", "", 0,
         {{"A.ipc", LegacyNetlist("A.ipc")}, {"a.ipc", LegacyNetlist("a.ipc")}}},
        {"--check writes nothing", {"-c", "board.pcb"}, {{"board.pcb", kBoard}}, "", "", "", 0, {}},
        {"--check still fails a malformed file",
         {"--check", "bad.pcb"}, {{"bad.pcb", kBadBoard}}, "", "", kBadBoardDiagnostics, 2, {}},
        {"--verbose: a summary line per file, also off a terminal",
         {"-v", "board.pcb"}, {{"board.pcb", kBoard}}, "", "",
         "board.pcb: 1 test record (0 through-hole, 1 surface), 1 net, 1 component\n", 0,
         {{"board.ipc", boardNetlist}}},
        {"--quiet: no warnings",
         {"-q", "--", "nopin.pcb"}, {{"nopin.pcb", kBoardWithoutPin}}, "", "", "", 0,
         {{"nopin.ipc", LegacyNetlist("nopin.ipc", kBoardWithoutPin)}}},
        {"located warnings, and a note on those beyond ten",
         {"--", "stray.pcb"}, {{"stray.pcb", kBoardWithStrayPads}}, "", "", kStrayPadWarnings, 0,
         {{"stray.ipc", LegacyNetlist("stray.ipc", kBoardWithStrayPads)}}},
        {"--quiet: no located warnings, nor the note on those not shown",
         {"-q", "--", "stray.pcb"}, {{"stray.pcb", kBoardWithStrayPads}}, "", "", "", 0,
         {{"stray.ipc", LegacyNetlist("stray.ipc", kBoardWithStrayPads)}}},
        {"--max-warnings=0 shows every warning",
         {"--max-warnings=0", "--", "stray.pcb"}, {{"stray.pcb", kBoardWithStrayPads}}, "", "", StrayPadWarnings(12),
         0, {{"stray.ipc", LegacyNetlist("stray.ipc", kBoardWithStrayPads)}}},
        {"--max-warnings=N shows N of a kind",
         {"--max-warnings=3", "--", "stray.pcb"}, {{"stray.pcb", kBoardWithStrayPads}}, "", "", StrayPadWarnings(3),
         0, {{"stray.ipc", LegacyNetlist("stray.ipc", kBoardWithStrayPads)}}},
        {"--fatal-warnings: a file with a warning fails, told as an error, and no netlist is written",
         {"--fatal-warnings", "--", "nopin.pcb"}, {{"nopin.pcb", kBoardWithoutPin}}, "", "", kFatalPinWarning, 1, {}},
        {"--fatal-warnings outweighs --quiet",
         {"-q", "--fatal-warnings", "nopin.pcb"}, {{"nopin.pcb", kBoardWithoutPin}}, "", "", kFatalPinWarning, 1, {}},
        {"--fatal-warnings: a file without warnings converts",
         {"--fatal-warnings", "board.pcb"}, {{"board.pcb", kBoard}}, "", "", "", 0, {{"board.ipc", boardNetlist}}},
        {"every malformed parameter told in one run, and no netlist",
         {"--", "slips.pcb"}, {{"slips.pcb", kBoardWithSlips}}, "", "",
         kSlipDiagnostics[0] + kSlipDiagnostics[1] + kSlipDiagnostics[2] + "slips.pcb: 3 errors\n", 2, {}},
        {"--max-errors=N stops reading at the Nth, and says so",
         {"--max-errors=2", "slips.pcb"}, {{"slips.pcb", kBoardWithSlips}}, "", "",
         kSlipDiagnostics[0] + kSlipDiagnostics[1] +
             "slips.pcb: note: stopped reading after 2 errors; --max-errors=0 reads to the end\n"
             "slips.pcb: 2 errors\n",
         2, {}},
        {"--max-errors=1 stops at the first, as the one-argument form does",
         {"--max-errors=1", "slips.pcb"}, {{"slips.pcb", kBoardWithSlips}}, "", "",
         kSlipDiagnostics[0] + "slips.pcb: 1 error\n", 2, {}},
        {"--max-errors=0 reads to the end",
         {"--max-errors=0", "slips.pcb"}, {{"slips.pcb", kBoardWithSlips}}, "", "",
         kSlipDiagnostics[0] + kSlipDiagnostics[1] + kSlipDiagnostics[2] + "slips.pcb: 3 errors\n", 2, {}},
        {"--max-errors needs a number", {"--max-errors=-1", "board.pcb"}, {{"board.pcb", kBoard}}, "", "",
         "circad2ipc: option '--max-errors' needs a number, such as --max-errors=50 (0 tells all)\n" + usage, 64,
         {}},
        {"--max-warnings needs a number", {"--max-warnings=many", "board.pcb"}, {{"board.pcb", kBoard}}, "", "",
         "circad2ipc: option '--max-warnings' needs a number, such as --max-warnings=50 (0 shows all)\n" + usage, 64,
         {}},
        {"diagnostics name standard input <stdin>",
         {"-v", "-o", "board.ipc", "-"}, {}, kBoard, "",
         "<stdin>: 1 test record (0 through-hole, 1 surface), 1 net, 1 component\n", 0,
         {{"board.ipc", boardNetlist}}},
        {"an option that takes no value, given one",
         {"--quiet=yes", "board.pcb"}, {{"board.pcb", kBoard}}, "", "",
         "circad2ipc: option '--quiet' takes no value: write --quiet\n" + usage, 64, {}},
        {"--preview with its file as the next argument",
         {"--preview", "ex.svg", "board.pcb"}, {{"board.pcb", kBoard}}, "", "",
         "circad2ipc: 'ex.svg' is taken as a file to convert; for the preview's file write --preview=ex.svg\n" +
             usage, 64, {}},
        {"--version", {"--version", "board.pcb"}, {}, "", "circad2ipc 1.0.0\n", "", 0, {}},
        {"an unknown option", {"-x", "board.pcb"}, {{"board.pcb", kBoard}}, "", "",
         "circad2ipc: unknown option '-x'\n" + usage, 64, {}},
        {"-o with several inputs", {"-o", "x.ipc", "a.pcb", "b.pcb"}, {}, "", "",
         "circad2ipc: -o takes one input file only\n" + usage, 64, {}},
        {"- without -o", {"--", "-"}, {}, kBoard, "", "circad2ipc: standard input (-) needs -o\n" + usage, 64, {}},
        {"-o without its file name", {"board.pcb", "-o"}, {{"board.pcb", kBoard}}, "", "",
         "circad2ipc: option '-o' needs a file name\n" + usage, 64, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        for (const auto& [name, bytes] : c.input)
            folder.WriteFile(name, bytes);
        auto expectedFolder = e2e::Snapshot(folder.Path());
        for (const auto& [name, bytes] : c.added)
            expectedFolder[name] = bytes;
        e2e::ScratchFolder stdinFolder;
        e2e::RunOptions options;
        if (!c.standardInput.empty()) {
            stdinFolder.WriteFile("stdin", c.standardInput);
            options.standardInput = stdinFolder.Path() / "stdin";
        }

        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args, options);

        e2e::ExpectRunWithoutBanner(run, c.expectedStdout, c.expectedStatus, c.expectedStderr);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), expectedFolder);
    }
}

// However a file fails after its warnings, the note on those not shown ends them.
TEST(ConventionalForm, TheNoteOnWarningsNotShownComesAlsoWhenTheFileFails)
{
    const std::string strayPads = [] {
        std::string pads;
        for (int pad = 0; pad < 12; ++pad)
            pads += "Pad:: Type: S1 Center: 1mm,1mm Pin: 1 Signal: N\n";
        return pads;
    }();
    const std::string contents = "Contents: CIRCAD Version 6.0 Data File.\n";
    const std::string strayNote = "b.pcb: note: 2 more warnings about pads outside any component not shown (12 in all)\n";
    const std::string headerNote =
        "b.pcb: note: 2 more warnings about lines before the header is complete not shown (12 in all)\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string board;
        bool outputFolderInTheWay;
        std::string note;
        int status;
    } cases[] = {
        {"the netlist cannot be created", {"--", "b.pcb"}, kBoardWithStrayPads, true, strayNote, 1},
        {"a malformed parameter", {"--", "b.pcb"}, kBoardWithStrayPads + "Component:: P1: U2 Rotation: 1,2\n", false,
         strayNote, 2},
        {"a pad --strict-columns refuses", {"--strict-columns", "b.pcb"},
         kBoardWithStrayPads + "Component:: P1: J1\nPad:: Type: T1 Center: 1mm,1mm Pin: 1\n", false, strayNote, 1},
        {"--fatal-warnings", {"--fatal-warnings", "b.pcb"}, kBoardWithStrayPads, false, strayNote, 1},
        {"another file type", {"--", "b.pcb"}, contents + strayPads + "File Type: SCH\n",
         false, headerNote, 1},
        {"the header never completes", {"--", "b.pcb"}, contents + strayPads, false,
         headerNote, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("b.pcb", c.board);
        if (c.outputFolderInTheWay)
            fs::create_directory(folder.Path() / "b.ipc");
        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_NE(run.standardError.find(c.note), std::string::npos) << run.standardError;
        EXPECT_FALSE(fs::is_regular_file(folder.Path() / "b.ipc"));
    }
}

// The single arguments --help and --version answer; a file of that name is
// reached as ./--help, in the one-argument form as it always was.
TEST(ConventionalForm, HelpVersionAndAFileNamedHelp)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("--help", kBoard);
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-v", "--help"}}) {
        e2e::RunResult help = e2e::RunConverter(folder.Path(), args);
        EXPECT_TRUE(help.standardOutput.starts_with("Usage: circad2ipc [OPTIONS] [--] FILE...\n"));
        EXPECT_NE(help.standardOutput.find("--output"), std::string::npos);
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.standardError, "");
    }
    e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), {"--version"}), "circad2ipc 1.0.0\n", 0);
    EXPECT_EQ(e2e::Snapshot(folder.Path()).size(), 1u);

    e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"./--help"}), "./--help.ipc created successfully\n", 1);
    // Only the backslash separates the title's file name, so it holds the "./" too.
    EXPECT_NE(e2e::ReadBytes(folder.Path() / "--help.ipc").find("P  TITLE Testpoint Report for ./--help.ipc\r\n"),
              std::string::npos);
}

// A path of this many bytes whose first folder does not exist.
std::string MissingPath(std::size_t length)
{
    std::string path(length, 'p');
    for (std::size_t slash = 99; slash + 1 < length; slash += 100)
        path[slash] = '/';
    return path;
}


// Bytes as a diagnostic quotes them: those outside printable ASCII as \xNN.
std::string Escaped(const std::string& bytes)
{
    std::string text;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += "0123456789ABCDEF"[byte >> 4];
            text += "0123456789ABCDEF"[byte & 0xF];
        }
    }
    return text;
}

// Paths far beyond any buffer, within PATH_MAX and beyond it: every line comes
// out whole, with its line end, the next on a line of its own.
TEST(ConventionalForm, LongPathsComeOutWhole)
{
    auto cannotOpen = [](const std::string& path, const std::string& reason) {
        return "circad2ipc: cannot open \"" + path + "\": " + reason + "\n";
    };
    const std::string within = MissingPath(3000);
    const std::string beyond = MissingPath(5000);
    const std::string far = MissingPath(70000);
    e2e::ScratchFolder folder;
    e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), {"--", beyond}), "", 1,
                                cannotOpen(beyond, "File name too long"));
    e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), {within, far}), "", 1,
                                cannotOpen(within, "No such file or directory") +
                                    cannotOpen(far, "File name too long"));

    // A board that opens, deep in folders: its diagnostics carry the whole path.
    std::string deep;
    for (int level = 0; level < 29; ++level)
        deep += std::string(99, 'd') + "/";
    fs::create_directories(folder.Path() / deep);
    const std::string bad = deep + "bad.pcb";
    folder.WriteFile(bad, kBadBoard);
    e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), {"--", bad}), "", 2,
                                ReplaceAll(kBadBoardDiagnostics, "bad.pcb", bad));
}

// Diagnostics about names of the longest kind, each byte escaped as four, hold them whole.
TEST(ConventionalForm, WarningCarriesLongNamesWhole)
{
    const std::string reference(127, '\xC4');
    const std::string pin(127, '\xD6');
    const std::string net1(255, '\xE9');
    const std::string net2(255, '\xFC');
    const std::string line6 = "Pad:: Type: S1 Center: 1,0 Pin: " + pin + " Signal: " + net2 + "\n";
    const std::string board = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
                              "Component:: P1: " + reference + "\nPad:: Type: S1 Center: 0,0 Pin: " + pin +
                              " Signal: " + net1 + "\n" + line6 + "EndComp::\n";
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", board);

    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--", "board.pcb"});

    const std::string warning = "board.pcb:6:" + std::to_string(line6.find(net2) + 1) + ": warning: pin " +
                                Escaped(reference) + "-" + Escaped(pin) + " is on net '" + Escaped(net2) +
                                "' here and on net '" + Escaped(net1) + "'\n";
    EXPECT_TRUE(run.standardError.starts_with(warning)) << run.standardError;
    EXPECT_NE(run.standardError.find("\nboard.pcb:5:1: note: pin " + Escaped(pin) + " is on net '" + Escaped(net1) +
                                     "' here\n"),
              std::string::npos);
    EXPECT_EQ(run.exitStatus, 0);
    // The note on the fields wider than their columns quotes the first record whole.
    std::string netlist = e2e::ReadBytes(folder.Path() / "board.ipc");
    std::size_t record = netlist.find("\n327");
    ASSERT_NE(record, std::string::npos);
    record += 1;
    std::string recordLine = netlist.substr(record, netlist.find("\r\n", record) - record);
    EXPECT_NE(run.standardError.find("\nboard.pcb:5:1: note: the first of them: " + Escaped(recordLine) + "\n"),
              std::string::npos);
}

// The headline of a malformed parameter names what stood where the fault was
// found; the note and the one-argument form's "Error: " line keep their words.
TEST(ConventionalForm, HeadlinesNameWhatWasFound)
{
    struct Headline {
        std::string tail; // behind the first line and the file type
        std::string headline;
    };
    const std::string units = "Units:: Default: 1mm\n";
    const std::string open = units + "Component:: P1: U1\n";
    const Headline cases[] = {
        {open + "Pad:: Type: S1 Center: 100mil,5\n", "unknown unit 'mil'"},
        {open + "Pad:: Type: S1 Center: 1x,5\n", "unknown unit 'x'"},
        {open + "Pad:: Type: S1 Center: 2,54mm,5mm\n", "'Center' needs 2 values, found 3"},
        {open + "Pad:: Type: S1 Center: 1,2 Size: 1,2,3\n", "'Size' needs 1 or 2 values, found 3"},
        {open + "Pad:: Type: T1 Center: 1,2 Hole: 1,2\n", "'Hole' needs 1 value, found 2"},
        {open + "Pad:: Type: S1 Center: 1,2 Rotation: 1,2\n", "'Rotation' needs 1 value, found 2"},
        {units + "Component:: P1: U1 Rotation: 1,2\n", "component 'Rotation' needs 1 value, found 2"},
        {"Units:: Default: 1mm,2mm\n", "'Default' needs 1 value, found 2"},
        {open + "Pad:: Type: S9 Center: 1,2\n", "unknown pad type 'S9'"},
        {open + "Pad:: Type: S1 Size: 1\n", "recorded pad without Center"},
        {open + "Pad:: Type: S1 Center: 1,2 \n",
         "expected a parameter name, found only white space up to the line end"},
        {open + "Pad:: Type: S1 Center: 1,2 Pin\n", "expected a parameter name and a colon, found 'Pin'"},
        {open + "Pad:: Type: S1 Center: 1,2 : 1\n", "expected a parameter name, found ':'"},
        {open + "Pad:: Type: S1 Center: ,2\n", "expected a number, found ','"},
        {open + "Pad:: Type: S1 Center: 1,2,3,4,5\n", "a fifth value in a list"},
    };
    for (const Headline& c : cases) {
        SCOPED_TRACE(c.tail);
        e2e::ScratchFolder folder;
        folder.WriteFile("bad.pcb", "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\n" + c.tail);

        e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--", "bad.pcb"});

        std::size_t start = run.standardError.find(": error: ");
        ASSERT_NE(start, std::string::npos) << run.standardError;
        start += 9;
        EXPECT_EQ(run.standardError.substr(start, run.standardError.find('\n') - start), c.headline);
        EXPECT_EQ(run.exitStatus, 2);
    }
    // The one-argument form's standard output keeps the words it always had.
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", kBadBoard);
    e2e::RunResult legacy = e2e::RunConverter(folder.Path(), {"board.pcb"});
    EXPECT_TRUE(legacy.standardOutput.ends_with("\nError: mili-meters\n")) << legacy.standardOutput;
    EXPECT_TRUE(legacy.standardError.starts_with("board.pcb:5:25: error: unknown unit 'mil'\n"))
        << legacy.standardError;
}

// Standard input may be a non-blocking pipe, shared with whoever set it so,
// whose writer gives the board in parts: the converter waits for them.
TEST(ConventionalForm, StandardInputFromASlowNonBlockingPipe)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
    e2e::RunOptions options;
    options.standardInputDescriptor = ends[0];
    options.whileRunning = [&](pid_t) {
        std::string_view board = kBoard;
        for (std::string_view part : {board.substr(0, 70), board.substr(70)}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(::write(ends[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
        }
        ::close(ends[1]);
    };
    e2e::ScratchFolder folder;

    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"-", "-o", "board.ipc"}, options);
    ::close(ends[0]);

    e2e::ExpectRunWithoutBanner(run, "", 0);
    EXPECT_EQ(e2e::ReadBytesIfPresent(folder.Path() / "board.ipc"), LegacyNetlist("board.ipc"));
}

} // namespace
