// On a terminal the run ends its diagnostics with a one-line summary, and every
// diagnostic comes before the outcome line.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Runs the converter in folder on a terminal; gives what the terminal showed,
// CRs of its line ends removed.
std::string RunOnTerminal(const fs::path& folder, const std::string& argument, int expectedStatus)
{
    e2e::RunResult run = e2e::RunOnTerminal(folder, argument);
    EXPECT_EQ(run.exitStatus, expectedStatus);
    std::erase(run.standardOutput, '\r');
    return run.standardOutput;
}

TEST(TerminalSummary, EndsTheDiagnosticsBeforeTheOutcomeLine)
{
    e2e::ScratchFolder folder;
    fs::copy_file(fs::path(CIRCAD2IPC_EXAMPLES) / "board.pcb", folder.Path() / "board.pcb");

    std::string shown = RunOnTerminal(folder.Path(), "board.pcb", 1);

    auto [banner, rest] = e2e::SplitBanner(shown);
    EXPECT_TRUE(e2e::IsBanner(banner)) << banner;
    // 4 + 4 + 2 pads of U1, J1 and C1; the T0 pad of MH1 is not recorded. The
    // one-argument form has no closing line, so the summary counts the warnings.
    EXPECT_TRUE(rest.ends_with("board.pcb: 10 test records (4 through-hole, 6 surface), 4 nets, 4 components; "
                               "pads not converted: 1 of type T0, T3 or none; 1 warning\n"
                               "board.ipc created successfully\n"))
        << rest;
    EXPECT_TRUE(rest.starts_with("board.pcb:20:1: warning: 2 records have a pin name wider")) << rest;
}

// Without a terminal there is no summary: the case folders' stderr files show
// none. A run that fails prints none either.
TEST(TerminalSummary, NotAfterAFailure)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1x\n");

    std::string shown = RunOnTerminal(folder.Path(), "board.pcb", 2);

    EXPECT_EQ(e2e::SplitBanner(shown).second, "board.pcb:3:19: error: unknown unit 'x'\n"
                                                "    3 | Units:: Default: 1x\n"
                                                "      |                   ^\n"
                                                "board.pcb:3:19: note: the unit marks are mm (millimetres), \" "
                                                "(inches) and the degree sign (byte 0xB0), written right behind "
                                                "the number; a number without a mark is in the default unit\n"
                                                "Error: unknown unit\n");
}

} // namespace
