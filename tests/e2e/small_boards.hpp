// Small boards for the end-to-end tests of the conventional form, and the netlist the one-argument form makes of them.
#pragma once

#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <string>

namespace e2e {

// One surface pad on net GND.
inline const std::string kBoard = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
                                  "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: GND\nEndComp::\n";
// The same with a malformed parameter on line 5.
inline const std::string kBadBoard =
    "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
    "Component:: P1: U1\nPad:: Type: S1 Center: 1mil,2mm Pin: 1 Signal: GND\nEndComp::\n";

// What the one-argument form writes for board under this output file name.
inline std::string LegacyNetlist(const std::string& outputName, const std::string& board = kBoard)
{
    ScratchFolder folder;
    std::string input = outputName.substr(0, outputName.size() - 4) + ".pcb";
    folder.WriteFile(input, board);
    EXPECT_EQ(RunConverter(folder.Path(), {input}).exitStatus, 1);
    return ReadBytes(folder.Path() / outputName);
}

} // namespace e2e
