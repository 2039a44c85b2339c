// A whole board from the open input: the first line, the header section, the components and their pads.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/text_input.hpp"
#include "reader/board_failure.hpp"

#include <cstdint>

struct BoardReading {
    BoardFailure failure = BoardFailure::None;
    std::uint32_t version = 0; // the major version found on the first line
};

// Reads to the end of the input and inserts every recorded pad into pads,
// or stops at the first failure.
BoardReading ReadBoard(TextInput& input, PadSet& pads);
