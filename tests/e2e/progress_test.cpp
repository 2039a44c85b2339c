// The progress line of a long run: drawn on a terminal, erased before anything else and at the end, never elsewhere.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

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
