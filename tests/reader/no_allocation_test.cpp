// Reading lines and scanning their parameters takes no memory: every scan works
// in place on the one line buffer and the one ParamValue.
#include "reader/component_section.hpp"
#include "diagnostics/diagnostics.hpp"
#include "reader/header_section.hpp"
#include "support/allocation_watch.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NoAllocation, ReadingAndScanningABoardTakesNoMemory)
{
    std::string board = "File Type: PCB\r\nUnits:: Default: 0.001\"\r\n";
    // Every other component has no P1, and a pad stands behind each EndComp::: those
    // pads are passed over, read all the same.
    for (int component = 0; component < 200; ++component) {
        board += "Component::";
        if (component % 2 == 0)
            board += " P1: U" + std::to_string(component);
        board += " Rotation: 90\xB0 Value: \"10k, 1%\"\r\n";
        for (int pad = 0; pad < 20; ++pad)
            board += "Pad:: Layer: \"Top Copper\" Type: T0 Center: 1.5mm,-2\" Size: 60,30 Hole: 0x1p-3 "
                     "Rotation: 0.25 Pin: " + std::to_string(pad) + " Signal: NET_" + std::to_string(pad) + "\r\n";
        board += "EndComp::\r\nPad:: Type: T0 Center: 1,2 Size: 60,30 Rotation: 0.25 Signal: GND\r\n";
    }
    TextInput input = TextInput::FromBytes(board);
    InputReader reader(input);
    PadSet pads;
    // The checks behind the warnings run on every line too; this board gives none.
    Console errors(stderr);
    Diagnostics diagnostics(errors, "board.pcb");
    reader.diagnostics = &diagnostics;

    std::size_t counted = 0;
    HeaderSection header;
    {
        AllocationWatch watch;
        header = ReadHeaderSection(reader);
        ReadComponentSection(reader, header.defaultUnitScale, pads);
        counted = watch.Made();
    }

    EXPECT_EQ(header.failure, BoardFailure::None);
    EXPECT_EQ(counted, 0u);
    EXPECT_EQ(pads.Size(), 0u); // T0 pads are read whole and not recorded
    EXPECT_EQ(diagnostics.WarningCount(), 0u);
}

} // namespace
