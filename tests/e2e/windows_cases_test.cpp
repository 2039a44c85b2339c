// End-to-end runs of what Windows alone has: backslashes, drive letters, UTF-16 names, read-only files, binary output.
#include "e2e/harness.hpp"
#include "e2e/small_boards.hpp"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2e::kBadBoard;
using e2e::kBoard;
using e2e::PathFromUtf8;

const std::string kEarlierNetlist = "P  JOB\r\nan earlier netlist\r\n999\r\n";

const std::string kBadBoardDiagnostics =
    "board.pcb:5:25: error: unknown unit 'mil'\n"
    "    5 | Pad:: Type: S1 Center: 1mil,2mm Pin: 1 Signal: GND\n"
    "      |                         ^\n"
    "board.pcb:5:25: note: the unit marks are mm (millimetres), \" (inches) and the degree sign (byte 0xB0), written "
    "right behind the number; a number without a mark is in the default unit\n";

// The example board, and the netlist the POSIX build makes of it.
const fs::path kExampleBoard = PathFromUtf8(CIRCAD2IPC_EXAMPLES) / "board.pcb";
const fs::path kExampleNetlist = PathFromUtf8(CIRCAD2IPC_EXPECTED) / "board.ipc";

// The example's warnings under the name it was read by, in the conventional form.
std::string ExampleWarnings(const std::string& name)
{
    return name + ":20:1: warning: 2 records have a pin name wider than its 4 columns: it is written whole, the "
                  "columns behind it shift, and strict readers may reject these records\n" +
           name + ":20:1: note: the first of them: 327GND              C1    -.#002      "
                  "PA02X+012700Y+007620X1016Y1270R090 S0\n" +
           name + ":20:1: note: the conventional form's --strict-columns writes such records within their columns\n" +
           name + ": 1 warning\n";
}

// The netlist of kBoard whose title line names the file by these bytes.
std::string NetlistTitled(const std::string& title)
{
    static const std::string netlist = e2e::LegacyNetlist("board.ipc");
    std::string titled = netlist;
    titled.replace(titled.find("board.ipc"), 9, title);
    return titled;
}

// Message lines end in CR LF on Windows, each exactly once.
void ExpectCrLfLineEnds(const e2e::RunResult& run)
{
    for (const std::string* text : {&run.rawStandardOutput, &run.rawStandardError}) {
        EXPECT_EQ(text->find("\r\r"), std::string::npos) << *text;
        for (std::size_t at = text->find('\n'); at != std::string::npos; at = text->find('\n', at + 1))
            ASSERT_TRUE(at > 0 && (*text)[at - 1] == '\r') << "a bare LF at byte " << at << " of " << *text;
    }
}

// ExpectRun for the one-argument form, which prints a banner; ExpectRunWithoutBanner for the other.
void ExpectRunOfForm(const e2e::RunResult& run, const std::vector<std::string>& args,
                     const std::string& expectedStdout, int expectedStatus, const std::string& expectedStderr)
{
    if (args.size() == 1)
        e2e::ExpectRun(run, expectedStdout, expectedStatus, expectedStderr);
    else
        e2e::ExpectRunWithoutBanner(run, expectedStdout, expectedStatus, expectedStderr);
}

// Sets the read-only attribute of a file, and clears it again with the object
// so that the scratch folder can go.
class ReadOnly {
public:
    explicit ReadOnly(fs::path file) : file_(std::move(file))
    {
        EXPECT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY)) << GetLastError();
    }
    ~ReadOnly() { SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL); }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;
    bool StillSet() const
    {
        DWORD attributes = GetFileAttributesW(file_.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    }

private:
    fs::path file_;
};

// Only the backslash separates the file name that the title and the message
// show from its folders: a forward slash does not.
TEST(WindowsPaths, TheNameBehindTheLastBackslashTitlesTheNetlist)
{
    struct Case {
        const char* argument;
        const char* input;  // where the board is, relative to the folder of the run
        const char* output; // where the netlist must be
        const char* name;   // in the title and the message
    } const cases[] = {
        {"jobs\\board.pcb", "jobs/board.pcb", "jobs/board.ipc", "board.ipc"},
        {"jobs\\2024\\board.pcb", "jobs/2024/board.pcb", "jobs/2024/board.ipc", "board.ipc"},
        {"jobs/2024\\board.pcb", "jobs/2024/board.pcb", "jobs/2024/board.ipc", "board.ipc"},
        {"jobs\\2024/board.pcb", "jobs/2024/board.pcb", "jobs/2024/board.ipc", "2024/board.ipc"},
        {".\\board.pcb", "board.pcb", "board.ipc", "board.ipc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        e2e::ScratchFolder folder;
        fs::create_directories(folder.Path() / "jobs" / "2024");
        folder.WriteFile(c.input, kBoard);

        e2e::RunResult run = e2e::RunConverter(folder.Path(), {c.argument});

        e2e::ExpectRun(run, std::string(c.name) + " created successfully\n", 1);
        ExpectCrLfLineEnds(run);
        EXPECT_EQ(e2e::Snapshot(folder.Path()),
                  (std::map<std::string, std::string>{{"jobs/", ""},
                                                      {"jobs/2024/", ""},
                                                      {c.input, kBoard},
                                                      {c.output, NetlistTitled(c.name)}}));
    }
}

// A full path with its drive letter, run from another folder: with
// backslashes the title names the file alone, with forward slashes the whole path.
TEST(WindowsPaths, DriveLetterPaths)
{
    e2e::ScratchFolder folder;
    e2e::ScratchFolder elsewhere;
    folder.WriteFile("board.pcb", kBoard);
    const std::string full = e2e::Utf8(fs::absolute(folder.Path()).make_preferred());
    ASSERT_TRUE(full.size() > 3 && full[1] == ':' && full[2] == '\\') << full;
    std::string forward = full;
    std::replace(forward.begin(), forward.end(), '\\', '/');

    struct Case {
        std::string argument;
        std::string name;
    } const cases[] = {
        {full + "\\board.pcb", "board.ipc"},
        {forward + "/board.pcb", forward + "/board.ipc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        e2e::RunResult run = e2e::RunConverter(elsewhere.Path(), {c.argument});

        e2e::ExpectRun(run, c.name + " created successfully\n", 1);
        EXPECT_EQ(e2e::ReadBytes(folder.Path() / "board.ipc"), NetlistTitled(c.name));
        EXPECT_TRUE(e2e::Snapshot(elsewhere.Path()).empty());
        fs::remove(folder.Path() / "board.ipc");
    }
}

// Names outside ASCII come in as UTF-16 and are used unchanged: the files are
// made under them, messages show them in UTF-8, and the title line holds one
// byte per character, the character itself up to U+00FF and ? above it.
TEST(WindowsPaths, NamesOutsideAscii)
{
    struct Case {
        const char* stem;  // UTF-8
        const char* title; // the title's bytes
    } const cases[] = {
        {"plaque-\xC3\xA9", "plaque-\xE9.ipc"},                                               // plaque-é
        {"\xCF\x80\xCE\xBB\xCE\xB1\xCE\xBA\xCE\xAD\xCF\x84\xCE\xB1", "???????.ipc"},          // πλακέτα
        {"\xE5\x9F\xBA\xE6\x9D\xBF", "??.ipc"},                                               // 基板
        {"\xCE\xA9-\xC3\xBC-\xC3\xBF-\xC4\x80", "?-\xFC-\xFF-?.ipc"},                         // Ω-ü-ÿ-Ā
    };
    for (const Case& c : cases) {
        const std::string input = std::string(c.stem) + ".pcb";
        const std::string output = std::string(c.stem) + ".ipc";
        SCOPED_TRACE(input);
        e2e::ScratchFolder folder;
        folder.WriteFile(input, kBoard);

        e2e::RunResult run = e2e::RunConverter(folder.Path(), {input});

        e2e::ExpectRun(run, output + " created successfully\n", 1);
        EXPECT_EQ(e2e::Snapshot(folder.Path()),
                  (std::map<std::string, std::string>{{input, kBoard}, {output, NetlistTitled(c.title)}}));
    }

    // A name that names no file is shown as it was given.
    e2e::ScratchFolder folder;
    const std::string missing = "\xCF\x80\xCE\xBB\xCE\xB1\xCE\xBA\xCE\xAD\xCF\x84\xCE\xB1.pcb";
    e2e::ExpectRun(e2e::RunConverter(folder.Path(), {missing}), "Cannot open \"" + missing + "\"\n", 1,
                   "circad2ipc: cannot open \"" + missing + "\": No such file or directory\n");
    EXPECT_TRUE(e2e::Snapshot(folder.Path()).empty());
}

// The program sees its arguments as they were given: no wildcard is expanded,
// so x*.pcb names a file that does not exist, beside files it would match.
TEST(WindowsPaths, WildcardsAreNotExpanded)
{
    struct Case {
        std::vector<std::string> args;
        std::string expectedStdout; // behind the banner for the one-argument form
    } const cases[] = {
        {{"x*.pcb"}, "Cannot open \"x*.pcb\"\n"},
        {{"--", "x*.pcb"}, ""},
        {{"--", "x?.pcb"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        e2e::ScratchFolder folder;
        folder.WriteFile("x1.pcb", kBoard);
        folder.WriteFile("x2.pcb", kBoard);
        const auto before = e2e::Snapshot(folder.Path());

        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);

        // A name that the system refuses for its wildcard is told as a missing file.
        const std::string expectedStderr =
            "circad2ipc: cannot open \"" + c.args.back() + "\": No such file or directory\n";
        ExpectRunOfForm(run, c.args, c.expectedStdout, 1, expectedStderr);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
    }
}

// A netlist with the read-only attribute is not replaced, in either form: the
// file keeps its bytes and its attribute.
TEST(WindowsFiles, ReadOnlyNetlistIsKept)
{
    struct Case {
        std::vector<std::string> args;
        std::string expectedStdout; // behind the banner for the one-argument form
    } const cases[] = {
        {{"board.pcb"}, "Cannot create \"board.ipc\"\n"},
        {{"--", "board.pcb"}, ""},
    };
    const std::string expectedStderr =
        "circad2ipc: cannot create \"board.ipc\": Permission denied; write elsewhere with -o\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        folder.WriteFile("board.ipc", kEarlierNetlist);
        ReadOnly readOnly(folder.Path() / "board.ipc");

        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);

        ExpectRunOfForm(run, c.args, c.expectedStdout, 1, expectedStderr);
        EXPECT_TRUE(readOnly.StillSet());
        EXPECT_EQ(e2e::Snapshot(folder.Path()),
                  (std::map<std::string, std::string>{{"board.pcb", kBoard}, {"board.ipc", kEarlierNetlist}}));
    }
}

// A netlist another program holds open without delete sharing (a viewer) is
// not replaced, in either form, and the reason says so.
TEST(WindowsFiles, NetlistHeldOpenElsewhereIsKept)
{
    struct Case {
        std::vector<std::string> args;
        std::string expectedStdout; // behind the banner for the one-argument form
    } const cases[] = {
        {{"board.pcb"}, "Cannot create \"board.ipc\"\n"},
        {{"--", "board.pcb"}, ""},
    };
    const std::string expectedStderr = "circad2ipc: cannot create \"board.ipc\": another program has it open: "
                                       "close it there, or write elsewhere with -o\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        folder.WriteFile("board.ipc", kEarlierNetlist);
        const fs::path netlist = folder.Path() / "board.ipc";
        HANDLE viewer = CreateFileW(netlist.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(viewer, INVALID_HANDLE_VALUE) << GetLastError();

        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);
        CloseHandle(viewer);

        ExpectRunOfForm(run, c.args, c.expectedStdout, 1, expectedStderr);
        EXPECT_EQ(e2e::Snapshot(folder.Path()),
                  (std::map<std::string, std::string>{{"board.pcb", kBoard}, {"board.ipc", kEarlierNetlist}}));
    }
}

// A run that fails leaves the earlier netlist as it was, in either form.
TEST(WindowsFiles, FailedRunKeepsTheEarlierNetlist)
{
    struct Case {
        std::vector<std::string> args;
        std::string expectedStdout; // behind the banner for the one-argument form
        std::string expectedStderr;
    } const cases[] = {
        {{"board.pcb"}, "Error: mili-meters\n", kBadBoardDiagnostics},
        {{"--", "board.pcb"}, "", kBadBoardDiagnostics + "board.pcb: 1 error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBadBoard);
        folder.WriteFile("board.ipc", kEarlierNetlist);

        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);

        ExpectRunOfForm(run, c.args, c.expectedStdout, 2, c.expectedStderr);
        ExpectCrLfLineEnds(run);
        EXPECT_EQ(e2e::Snapshot(folder.Path()),
                  (std::map<std::string, std::string>{{"board.pcb", kBadBoard}, {"board.ipc", kEarlierNetlist}}));
    }
}

// -o - writes the netlist to standard output as bytes: the very netlist the
// POSIX build writes, each line ended by one CR LF, also when the board comes
// from standard input.
TEST(WindowsFiles, NetlistOnStandardOutputIsTheBytesOfTheFile)
{
    const std::string board = e2e::ReadBytes(kExampleBoard);
    const std::string netlist = e2e::ReadBytes(kExampleNetlist);
    std::string fromStandardInput = netlist;
    fromStandardInput.replace(fromStandardInput.find("board.ipc"), 9, "-.ipc");

    struct Case {
        std::vector<std::string> args;
        bool boardOnStandardInput;
        std::string expectedNetlist;
        std::string expectedStderr;
    } const cases[] = {
        {{"-o", "-", "board.pcb"}, false, netlist, ExampleWarnings("board.pcb")},
        {{"-o", "-", "-"}, true, fromStandardInput, ExampleWarnings("<stdin>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        e2e::ScratchFolder folder;
        e2e::ScratchFolder standardInput;
        e2e::RunOptions options;
        if (c.boardOnStandardInput) {
            standardInput.WriteFile("board.pcb", board);
            options.standardInput = standardInput.Path() / "board.pcb";
        } else {
            folder.WriteFile("board.pcb", board);
        }
        const auto before = e2e::Snapshot(folder.Path());

        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args, options);

        EXPECT_EQ(run.rawStandardOutput, c.expectedNetlist);
        EXPECT_EQ(run.standardError, c.expectedStderr);
        EXPECT_EQ(run.exitStatus, 0);
        ExpectCrLfLineEnds(run);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
    }
}

// Names that differ only in case name one file: an output that would replace
// the input is refused, and of two inputs that are one file only the first is converted.
TEST(WindowsFiles, NamesDifferingInCaseAreOneFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string expectedStderr;
        std::map<std::string, std::string> after; // the whole folder after the run
    } const cases[] = {
        {{"-o", "BOARD.PCB", "board.pcb"},
         "circad2ipc: board.pcb: Not converted: the netlist \"BOARD.PCB\" would replace the input \"board.pcb\"\n",
         {{"board.pcb", kBoard}}},
        {{"--", "board.pcb", "BOARD.PCB"},
         "circad2ipc: BOARD.PCB: Not converted: an earlier file of this call writes \"board.ipc\"\n",
         {{"board.pcb", kBoard}, {"board.ipc", NetlistTitled("board.ipc")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);

        e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), c.args), "", 1, c.expectedStderr);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), c.after);
    }
}

} // namespace
