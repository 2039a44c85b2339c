// End-to-end runs that need the file system set up around the converter: a full
// disk, file names that are not plain ASCII.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string kEmptyBoard = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\n";

// What kEmptyBoard, which ends inside the header, tells on standard error.
std::string NoRecordWarning(const std::string& path)
{
    return path + ":2:1: warning: the input ends inside the header, which still waits for a Units:: line with "
                  "Default\n" +
           path + ":2:1: note: the header's File Type: PCB and Units:: Default lines come before the first "
                  "component\n" +
           path + ":2:1: warning: no pad was converted: the netlist holds no test record\n" + path +
           ":2:1: note: the file holds no component with a P1 reference\n";
}

std::string EmptyNetlist(const std::string& titleName)
{
    return "P  JOB\r\nP  UNITS CUST 1\r\nP  TITLE Testpoint Report for " + titleName +
           "\r\nP  VER IPC-D-356A\r\n999\r\n";
}

// Past a file-size limit (RLIMIT_FSIZE) the writes fail as on a full disk: the
// netlist, cut short in the middle of a record, must not stay behind.
TEST(FileSystem, FileSizeLimitLeavesNoOutputAndSaysSo)
{
    std::string board = kEmptyBoard + "Units:: Default: 1mm\nComponent:: P1: U1\n";
    for (int i = 0; i < 30'000; ++i)
        board += "Pad:: Type: S1 Center: 1mm,2mm Signal: GND\n"; // about 2 MB of netlist
    board += "EndComp::\n";
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", board);

    e2e::RunOptions halfAMegabyte;
    halfAMegabyte.limits.push_back({RLIMIT_FSIZE, 512 * 1024});
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, halfAMegabyte);

    e2e::ExpectRun(run, "Cannot write \"board.ipc\"\n", 1,
                   "circad2ipc: cannot write \"board.ipc\": File too large\n");
    EXPECT_EQ(e2e::Snapshot(folder.Path()).size(), 1u) << "only the board";
}

// A read that fails after the first block: never a netlist of a half-read
// file, and an existing one stays as it was.
TEST(FileSystem, FailingReadLeavesTheOutputAlone)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", kEmptyBoard);
    folder.WriteFile("board.ipc", "an earlier netlist\r\n");
    auto before = e2e::Snapshot(folder.Path());

    // The sanitizers' runtime must come first in the process: the plain program takes the preload.
    e2e::RunOptions failingDisk;
    failingDisk.program = CIRCAD2IPC_PLAIN_BINARY;
    failingDisk.environment.emplace_back("LD_PRELOAD", CIRCAD2IPC_FAIL_SECOND_READ);
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, failingDisk);

    e2e::ExpectRun(run, "Cannot read \"board.pcb\"\n", 1,
                   "circad2ipc: cannot read \"board.pcb\": Input/output error\n");
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

TEST(FileSystem, FullDiskMessageCarriesTheWholeOutputPath)
{
    e2e::ScratchFolder folder;
    fs::create_directory(folder.Path() / "jobs");
    folder.WriteFile("jobs/board.pcb", kEmptyBoard);
    fs::create_symlink("/dev/full", folder.Path() / "jobs" / "board.ipc");

    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"jobs/board.pcb"});

    e2e::ExpectRun(run, "Cannot write \"jobs/board.ipc\"\n", 1,
                   NoRecordWarning("jobs/board.pcb") +
                       "circad2ipc: cannot write \"jobs/board.ipc\": No space left on device\n");
}

// The console shows the argument's bytes unchanged; standard error shows
// control bytes and bytes outside valid UTF-8 as \xNN; the title line holds
// each character up to U+00FF as one byte and any other, or a control
// character, as "?".
TEST(FileSystem, FileNamesBeyondAscii)
{
    struct Case {
        std::string input;
        std::string output;
        std::string title;
        std::string shown; // the input's name on standard error
    };
    const Case cases[] = {
        {"\xC3\xA9.pcb", "\xC3\xA9.ipc", "\xE9.ipc", "\xC3\xA9.pcb"},                // é in UTF-8
        {"\xE9.pcb", "\xE9.ipc", "\xE9.ipc", "\\xE9.pcb"},                            // not UTF-8: the byte stands for itself
        {"\xE2\x82\xAC.pcb", "\xE2\x82\xAC.ipc", "?.ipc", "\xE2\x82\xAC.pcb"},      // the euro sign has no single byte
        {"\xC3\xBF.pcb", "\xC3\xBF.ipc", "\xFF.ipc", "\xC3\xBF.pcb"},                // U+00FF, the last with a single byte
        {"\xC4\x80.pcb", "\xC4\x80.ipc", "?.ipc", "\xC4\x80.pcb"},                   // U+0100, the first without
        {"\xFF.pcb", "\xFF.ipc", "\xFF.ipc", "\\xFF.pcb"},                            // not UTF-8, the top byte
        {"\xE2\x82.pcb", "\xE2\x82.ipc", "\xE2\x82.ipc", "\\xE2\\x82.pcb"},           // a cut-off sequence
        // Control characters would end the title line early and write lines of
        // their own: a fake record and an early end record.
        {"x\n327FAKE\r\n999\n\t\x7F.pcb", "x\n327FAKE\r\n999\n\t\x7F.ipc", "x?327FAKE??999???.ipc",
         "x\\x0A327FAKE\\x0D\\x0A999\\x0A\\x09\\x7F.pcb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        e2e::ScratchFolder folder;
        folder.WriteFile(c.input, kEmptyBoard);

        e2e::RunResult run = e2e::RunConverter(folder.Path(), {c.input});

        e2e::ExpectRun(run, c.output + " created successfully\n", 1, NoRecordWarning(c.shown));
        EXPECT_EQ(e2e::ReadBytesIfPresent(folder.Path() / c.output), EmptyNetlist(c.title));
    }
}

} // namespace

namespace {

// The bundled example, converted and checked by hand against the column table.
TEST(ExampleBoard, ConvertsToItsCheckedNetlist)
{
    e2e::ScratchFolder folder;
    fs::copy_file(fs::path(CIRCAD2IPC_EXAMPLES) / "board.pcb", folder.Path() / "board.pcb");

    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"});

    // Its pads without Pin get generated pin names, one byte wider than the column.
    e2e::ExpectRun(run, "board.ipc created successfully\n", 1,
                   "board.pcb:20:1: warning: 2 records have a pin name wider than its 4 columns: it is written "
                   "whole, the columns behind it shift, and strict readers may reject these records\n"
                   "board.pcb:20:1: note: the first of them: "
                   "327GND              C1    -.#002      PA02X+012700Y+007620X1016Y1270R090 S0\n"
                   "board.pcb:20:1: note: the conventional form's --strict-columns writes such records within their columns\n");
    EXPECT_EQ(e2e::ReadBytesIfPresent(folder.Path() / "board.ipc"),
              e2e::ReadBytes(fs::path(CIRCAD2IPC_EXPECTED) / "board.ipc"));
}

} // namespace
