// On a terminal the run ends its diagnostics with a one-line summary, and every
// diagnostic comes before the outcome line.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Runs the converter in folder on a terminal; gives what the terminal showed,
// CRs of its line ends removed. NO_COLOR keeps the diagnostics plain.
std::string RunOnTerminal(const fs::path& folder, const std::string& argument, int expectedStatus)
{
    e2e::RunResult run = e2e::RunOnTerminal(folder, {argument}, {{"NO_COLOR", "1"}});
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

// Diagnostics in colour as compilers colour theirs: on a terminal unless
// NO_COLOR is set to anything, or as --color says; plain text otherwise.
TEST(TerminalSummary, ColourWhereAPersonReadsIt)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("b.pcb", "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
                              "Pad:: Type: S1 Center: 1,1\nComponent:: P1: U1 Rotation: 1,2\n");
    const std::string plain = "b.pcb:4:1: warning: pad outside any component is not converted\n"
                              "    4 | Pad:: Type: S1 Center: 1,1\n"
                              "      | ^\n"
                              "b.pcb:5:30: error: component 'Rotation' needs 1 value, found 2\n"
                              "    5 | Component:: P1: U1 Rotation: 1,2\n"
                              "      |                              ^\n"
                              "b.pcb: 1 error, 1 warning\n";
    const std::string coloured = "\x1B[1mb.pcb:4:1:\x1B[0m \x1B[1;35mwarning:\x1B[0m pad outside any component is "
                                 "not converted\n"
                                 "    4 | Pad:: Type: S1 Center: 1,1\n"
                                 "      | ^\n"
                                 "\x1B[1mb.pcb:5:30:\x1B[0m \x1B[1;31merror:\x1B[0m component 'Rotation' needs 1 "
                                 "value, found 2\n"
                                 "    5 | Component:: P1: U1 Rotation: 1,2\n"
                                 "      |                              ^\n"
                                 "b.pcb: 1 error, 1 warning\n";
    using Environment = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* name;
        bool terminal;
        std::vector<std::string> options;
        Environment environment;
        bool colour;
    } cases[] = {
        {"a terminal", true, {}, {}, true},
        {"a terminal with NO_COLOR", true, {}, {{"NO_COLOR", "1"}}, false},
        {"a terminal with NO_COLOR empty, which asks for nothing", true, {}, {{"NO_COLOR", ""}}, true},
        {"a terminal with --color=never", true, {"--color=never"}, {}, false},
        {"--color=always outweighs NO_COLOR", true, {"--color=always"}, {{"NO_COLOR", "1"}}, true},
        {"--color=auto on a terminal", true, {"--color=auto"}, {}, true},
        {"a pipe", false, {}, {}, false},
        {"a pipe with --color=auto", false, {"--color=auto"}, {}, false},
        {"a pipe with --color=always", false, {"--color=always"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        args.push_back("--check");
        args.push_back("b.pcb");
        e2e::RunResult run;
        if (c.terminal) {
            run = e2e::RunOnTerminal(folder.Path(), args, c.environment);
            std::erase(run.standardOutput, '\r');
        } else {
            e2e::RunOptions options;
            options.environment = c.environment;
            run = e2e::RunConverter(folder.Path(), args, options);
        }
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(c.terminal ? run.standardOutput : run.standardError, c.colour ? coloured : plain);
    }
}

// The note on one kind of slip is told at its first, not after every one.
TEST(TerminalSummary, ANoteIsToldOncePerKindAndFile)
{
    e2e::ScratchFolder folder;
    std::string board = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
                        "Component:: P1: U1\n";
    for (int pad = 0; pad < 3; ++pad)
        board += "Pad:: Type: S1 Center: 1mil,1 Pin: 1\n";
    folder.WriteFile("a.pcb", board);
    folder.WriteFile("b.pcb", board);
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--check", "a.pcb", "b.pcb"});
    EXPECT_EQ(run.exitStatus, 2);
    const std::string note = ": note: the unit marks are mm";
    std::vector<std::string> noted;
    for (std::size_t at = run.standardError.find(note); at != std::string::npos;
         at = run.standardError.find(note, at + 1))
        noted.push_back(run.standardError.substr(run.standardError.rfind('\n', at) + 1,
                                                 at - run.standardError.rfind('\n', at) - 1));
    EXPECT_EQ(noted, (std::vector<std::string>{"a.pcb:5:25", "b.pcb:5:25"})) << run.standardError;
    EXPECT_NE(run.standardError.find("a.pcb:7:25: error: unknown unit 'mil'"), std::string::npos);
}

} // namespace
