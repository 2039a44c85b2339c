// The progress line of a long run: drawn on a terminal, erased before anything else and at the end, never elsewhere.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A board whose pads come through the FIFO at path well after the first
// second: the header at once, the rest after a pause.
std::thread FeedSlowly(const fs::path& fifo)
{
    return std::thread([fifo] {
        std::ofstream out(fifo, std::ios::binary); // waits for the reader
        out << "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
               "Component:: P1: U1\nPad:: Type: S1 Center: 1,1 Pin: 1 Signal: A\n"
            << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        out << "Pad:: Type: S1 Center: 2,1 Pin: 2 Signal: B\nEndComp::\n";
    });
}

// Runs the converter on board.pcb in folder on a terminal; gives every byte the terminal got.
std::string RunOnTerminal(const fs::path& folder)
{
    e2e::RunResult run = e2e::RunOnTerminal(folder, "board.pcb");
    EXPECT_EQ(run.exitStatus, 1);
    return run.standardOutput;
}

// The lines a terminal shows after these bytes: CR goes back to the line's
// start, ESC [ K clears from there to its end, a line feed starts a new line.
std::vector<std::string> Screen(const std::string& bytes)
{
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string& line = lines.back();
        if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (bytes.compare(i, 3, "\x1b[K") == 0) {
            line.resize(column);
            i += 2;
        } else {
            if (column < line.size())
                line[column] = bytes[i];
            else
                line.push_back(bytes[i]);
            ++column;
        }
    }
    return lines;
}

TEST(Progress, ShownOnATerminalWhileASlowInputIsReadAndErasedBeforeEverythingElse)
{
    e2e::ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder.Path() / "board.pcb").c_str(), 0600), 0);
    std::thread feeder = FeedSlowly(folder.Path() / "board.pcb");
    std::string shown = RunOnTerminal(folder.Path());
    feeder.join();

    EXPECT_NE(shown.find("\r\x1b[Kcircad2ipc: reading 0 kB"), std::string::npos) << shown;
    std::vector<std::string> screen = Screen(shown);
    // The banner, the summary and the outcome, as without the line; nothing of
    // it is left, on the last line least of all.
    ASSERT_EQ(screen.size(), 4u) << shown;
    EXPECT_TRUE(e2e::IsBanner(screen[0] + "\n")) << screen[0];
    EXPECT_TRUE(screen[1].starts_with("board.pcb: 2 test records")) << screen[1];
    EXPECT_EQ(screen[2], "board.ipc created successfully");
    EXPECT_EQ(screen[3], "");
    for (const std::string& line : screen)
        EXPECT_EQ(line.find("reading"), std::string::npos) << line;
}

// The lines drawn, in order: the text behind each "erase, circad2ipc: ".
std::vector<std::string> Drawn(const std::string& bytes)
{
    constexpr std::string_view kStart = "\r\x1b[Kcircad2ipc: ";
    std::vector<std::string> drawn;
    for (std::size_t at = bytes.find(kStart); at != std::string::npos; at = bytes.find(kStart, at + 1)) {
        const std::size_t begin = at + kStart.size();
        drawn.push_back(bytes.substr(begin, bytes.find_first_of("\r\n", begin) - begin));
    }
    return drawn;
}

// A board large enough to be read on two threads: whatever was drawn (only a
// run of more than a second draws anything), the share read never goes back,
// the phases come in their order, and nothing is left on the screen.
TEST(Progress, OnATwoThreadReadTheShareNeverGoesBackAndThePhasesKeepTheirOrder)
{
    e2e::ScratchFolder folder;
    std::string board = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n";
    const std::string pads = "Pad:: Type: S1 Center: 1,1 Size: 1 Pin: 1 Signal: A_SIGNAL_NAME\n"
                             "Pad:: Type: T1 Center: 2,1 Size: 1 Hole: 0.5 Pin: 2 Signal: ANOTHER_ONE\n";
    for (int component = 0; board.size() < (std::size_t{12} << 20); ++component)
        board += "Component:: P1: R" + std::to_string(component) + "\n" + pads + "EndComp::\n";
    folder.WriteFile("board.pcb", board);
    const std::string shown = RunOnTerminal(folder.Path());

    const std::vector<std::string> drawn = Drawn(shown);
    const std::vector<std::string> phases = {"reading", "sorting", "writing"};
    std::size_t phase = 0;
    int share = -1;
    for (const std::string& line : drawn) {
        const auto at = std::find_if(phases.begin(), phases.end(), [&](const std::string& p) {
            return line.starts_with(p);
        });
        ASSERT_NE(at, phases.end()) << line;
        EXPECT_GE(static_cast<std::size_t>(at - phases.begin()), phase) << line;
        phase = static_cast<std::size_t>(at - phases.begin());
        if (phase == 0) {
            const int now = std::stoi(line.substr(8));
            EXPECT_GE(now, share) << line;
            EXPECT_LE(now, 100) << line;
            share = now;
        }
    }
    std::vector<std::string> screen = Screen(shown);
    ASSERT_EQ(screen.size(), 4u) << shown;
    EXPECT_TRUE(screen[1].starts_with("board.pcb: ")) << screen[1];
    EXPECT_EQ(screen[2], "board.ipc created successfully");
}

TEST(Progress, NoneWhereStandardErrorIsNotATerminal)
{
    e2e::ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder.Path() / "board.pcb").c_str(), 0600), 0);
    std::thread feeder = FeedSlowly(folder.Path() / "board.pcb");
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"});
    feeder.join();

    e2e::ExpectRun(run, "board.ipc created successfully\n", 1);
}

} // namespace
