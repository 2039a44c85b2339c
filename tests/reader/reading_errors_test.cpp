// Reading on past parse errors: each told in turn, and the first one kept for the run's one line.
#include "diagnostics/diagnostics.hpp"
#include "pads/pad_set.hpp"
#include "platform/console.hpp"
#include "reader/board_reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(ReadingErrors, TheFirstOfSeveralErrorsDescribesTheRun)
{
    const std::string board = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
                              "Component:: P1: U1\n"
                              "Pad:: Type: S1 Center: 1,2,3 Pin: 1\n" // 'center' must have 2 values
                              "Pad:: Type: S9 Center: 1,2 Pin: 2\n"   // unknown pad type
                              "Pad:: Type: S1 Center: 1mil,2 Pin: 3\n" // unknown unit
                              "EndComp::\n";
    std::string written;
    Console errors(written);
    Diagnostics diagnostics(errors, "board.pcb");
    TextInput input = TextInput::FromBytes(board);
    auto reader = std::make_unique<InputReader>(input);
    reader->diagnostics = &diagnostics;
    reader->errors.Limit(0);
    PadSet pads;
    ReadBoard(*reader, pads);

    EXPECT_EQ(reader->errors.Told(), 3u);
    EXPECT_FALSE(reader->errors.LimitReached());
    EXPECT_STREQ(reader->errors.FirstDescription(), "'center' must have 2 values");
    EXPECT_NE(written.find("board.pcb:7:"), std::string::npos) << written;
}

} // namespace
