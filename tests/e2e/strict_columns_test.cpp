// End-to-end runs of --strict-columns on boards made at test time: generated names to the last, two threads' worth.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

const std::string kHeader = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n";

// One component of pads pads, none with a Pin.
std::string BoardWithoutPins(int pads)
{
    // Every pad is alike and has no Pin, so every pin name must be generated.
    std::string board = kHeader + "Component:: P1: U1\n";
    for (int pad = 1; pad <= pads; ++pad)
        board += "Pad:: Type: S1 Center: 1,2 Size: 1 Signal: N\n";
    return board + "EndComp::\n";
}

// The record lines of a netlist, its CR LF taken off each.
std::vector<std::string> RecordLines(const std::string& netlist)
{
    std::vector<std::string> records;
    std::istringstream lines(netlist);
    for (std::string line; std::getline(lines, line);) {
        // Each line must end in CR LF; getline leaves the CR on the line.
        EXPECT_TRUE(line.ends_with('\r')) << line;
        line.pop_back();
        // Measured without the CR: no line of the netlist may be wider than 80 columns.
        EXPECT_LE(line.size(), 80u) << line;
        // Only the 317 and 327 test records are kept; header, comment and alias lines are dropped.
        if (line.starts_with("317") || line.starts_with("327"))
            records.push_back(line);
    }
    return records;
}

// 34695 is the count of strict names: 999 digit names .001 to .999 plus 26 × 36 × 36 = 33696
// letter-led names .A00 to .ZZZ.
TEST(StrictColumns, GeneratedPinNamesReachTheLastThatFits)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardWithoutPins(34695));
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--strict-columns", "board.pcb"});
    e2e::ExpectRunWithoutBanner(run, "", 0);
    std::vector<std::string> records = RecordLines(e2e::ReadBytes(folder.Path() / "board.ipc"));
    ASSERT_EQ(records.size(), 34695u);
    std::map<std::string, int> seen;
    // Columns 28 to 31 of a record hold its pin name; counting them finds any name given twice.
    for (const std::string& record : records)
        ++seen[record.substr(27, 4)];
    EXPECT_EQ(seen.size(), 34695u) << "two pads share a pin name";
    for (std::string_view pin : {".001", ".999", ".A00", ".AZZ", ".B00", ".ZZZ"})
        EXPECT_EQ(seen.count(std::string(pin)), 1u) << pin;
    // In the order of the default names, .#100 before .#1000.
    EXPECT_EQ(records[99].substr(27, 4), ".100");
    // The 101st record takes .A00, not .101: names are handed out in the order of the default
    // names.
    EXPECT_EQ(records[100].substr(27, 4), ".A00");
}

TEST(StrictColumns, OnePadMoreWithoutPinIsRefusedAtItsLine)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardWithoutPins(34696));
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--strict-columns", "board.pcb"});
    e2e::ExpectRunWithoutBanner(
        run, "", 1,
        "board.pcb:34700:1: error: pad 34696 of its component has no Pin: generated pin names end at .ZZZ, that "
        "of pad 34695\n"
        "34700 | Pad:: Type: S1 Center: 1,2 Size: 1 Signal: N\n"
        "      | ^\n"
        "board.pcb:34700:1: note: give the component's pads Pin names, or split it\n"
        "circad2ipc: board.pcb: Not converted with --strict-columns: a component has more pads without Pin than "
        "generated names\n"
        "board.pcb: 1 error\n");
    // The refusal must leave no partial netlist behind.
    EXPECT_FALSE(fs::exists(folder.Path() / "board.ipc"));
}

// Enough records for two threads, every net aliased, and a net whose records
// span the two halves of the order: each net is declared once, and each
// record's net, read back through its alias, is the original, in order.
TEST(StrictColumns, LargeBoardNamesComeBackThroughTheirAliases)
{
    std::string board = kHeader;
    std::vector<std::string> nets;
    // 250 components of 100 pads give 25000 records.
    for (int component = 0; component < 250; ++component) {
        board += "Component:: P1: U" + std::to_string(component) + "\n";
        for (int pad = 1; pad <= 100; ++pad) {
            // The index runs through 1 to 25000 consecutively, so taken modulo 7919 it reaches
            // every residue. That gives exactly 7919 distinct nets, each name too long for its
            // columns.
            std::string net = "A_NET_TOO_LONG_FOR_ITS_COLUMNS_" + std::to_string((component * 100 + pad) % 7919);
            board += "Pad:: Type: S1 Center: 1,2 Size: 1 Pin: " + std::to_string(pad) + " Signal: " + net + "\n";
            nets.push_back(net);
        }
        board += "EndComp::\n";
    }
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", board);
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--strict-columns", "board.pcb"});
    e2e::ExpectRunWithoutBanner(run, "", 0);
    const std::string netlist = e2e::ReadBytes(folder.Path() / "board.ipc");
    std::map<std::string, std::string> aliases;
    std::istringstream lines(netlist);
    for (std::string line; std::getline(lines, line);) {
        // An alias line carries the alias in columns 4 to 13 and the full name from column 15,
        // with the trailing CR cut off.
        if (line.starts_with("P  NNAME"))
            aliases[line.substr(3, 10)] = line.substr(14, line.size() - 15);
    }
    std::vector<std::string> records = RecordLines(netlist);
    ASSERT_EQ(records.size(), nets.size());
    std::vector<std::string> readBack;
    for (const std::string& record : records) {
        // A record's net field, columns 4 to 13, must be an alias declared on some P NNAME line.
        std::string alias = record.substr(3, 10);
        ASSERT_TRUE(aliases.count(alias)) << record;
        readBack.push_back(aliases[alias]);
    }
    std::ranges::sort(nets);
    // After sorting, the two middle entries are one net, so that net's records span the two
    // halves.
    ASSERT_EQ(nets[nets.size() / 2 - 1], nets[nets.size() / 2]);
    // The records must come out in sorted net order, and each must lead back to its own net.
    EXPECT_EQ(readBack, nets);
    // A net declared under two aliases would push the count above 7919.
    EXPECT_EQ(aliases.size(), 7919u);
}

// -v tells what the strict columns changed, in front of the summary, also
// with --check, which writes nothing; without -v and off a terminal nothing.
TEST(StrictColumns, VerboseTellsTheAliasesByKindAndTheValuesClipped)
{
    // CONNECTOR_MAIN_1, LONGPIN and A_NET_NAME_TOO_WIDE each need an alias. U's two Pin-less pads
    // get generated names, and J1's sizes and hole are what get clipped to 9999.
    const std::string board = kHeader +
                              "Component:: P1: CONNECTOR_MAIN_1\n"
                              "Pad:: Type: S1 Center: 10,10 Size: 2 Pin: LONGPIN Signal: A_NET_NAME_TOO_WIDE\n"
                              "Pad:: Type: S1 Center: 20,10 Size: 2 Signal: GND\n"
                              "Pad:: Type: S1 Center: 30,10 Size: 2 Signal: GND\n"
                              "EndComp::\n"
                              "Component:: P1: J1\n"
                              "Pad:: Type: S1 Center: 40,10 Size: 12,10.5 Pin: 1 Signal: GND\n"
                              "Pad:: Type: T1 Center: 40,30 Size: 12 Hole: 10.5 Pin: 2 Signal: GND\n"
                              "EndComp::\n";
    const std::string changed =
        "board.pcb: strict columns: aliases for 1 net, 1 reference and 1 pin; 2 generated pin names in the strict "
        "form (.001 for .#001); 5 sizes or holes written 9999 (true values on C  CLIP lines)\n";
    const std::string nothingChanged =
        "board.pcb: strict columns: aliases for 0 nets, 0 references and 0 pins; 0 generated pin names in the "
        "strict form (.001 for .#001); 0 sizes or holes written 9999 (true values on C  CLIP lines)\n";
    const struct {
        const char* what;
        std::string board;
        std::vector<std::string> args;
        // told is matched against the text starting where the "strict columns" line begins.
        std::string told; // in front of the summary line; empty: none
    } cases[] = {
        {"-v", board, {"--strict-columns", "-v", "board.pcb"}, changed},
        {"--check -v", board, {"--strict-columns", "--check", "-v", "board.pcb"}, changed},
        {"nothing changed",
         kHeader + "Component:: P1: U1\nPad:: Type: S1 Center: 1,1 Size: 1 Pin: 1 Signal: A\nEndComp::\n",
         {"--strict-columns", "-v", "board.pcb"}, nothingChanged},
        {"without -v", board, {"--strict-columns", "board.pcb"}, ""},
        {"the default layout", board, {"-v", "board.pcb"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", c.board);
        const e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);
        // Every case exits 0, including --check, which writes no netlist.
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        const std::size_t at = run.standardError.find("board.pcb: strict columns: ");
        if (c.told.empty()) {
            // Without -v, and with -v but no --strict-columns, the line must be absent.
            EXPECT_EQ(at, std::string::npos) << run.standardError;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << run.standardError;
        // The counts are compared word for word, zeros and plurals included.
        EXPECT_EQ(run.standardError.substr(at, c.told.size()), c.told);
        // The file's summary line comes last.
        EXPECT_TRUE(run.standardError.substr(at + c.told.size()).starts_with("board.pcb: ")) << run.standardError;
    }
}

} // namespace
