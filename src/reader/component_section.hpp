// Everything behind the header: components and their pads, into the pad set.
#pragma once

#include "pads/pad_set.hpp"
#include "pads/record_field.hpp"
#include "reader/input_reader.hpp"

#include <cstdint>

// What became of the pad lines, for the run's summary.
struct ComponentCounts {
    std::uint64_t components = 0; // opened by a P1
    std::uint64_t padsOfUnrecordedType = 0;      // T0, T3 or no Type, inside a component
    std::uint64_t padsOutsideComponents = 0;     // of a recorded type
    std::uint64_t padsInComponentsWithoutP1 = 0; // of a recorded type
    std::uint64_t componentsInHeader = 0; // passed over before the header completed
    std::uint64_t padsInHeader = 0;       // of any type, passed over before the header completed
    // Lines for the warnings told once the whole board is read; 0 for none.
    std::uint64_t firstPadNotConvertedLine = 0;
    // By RecordField: the line of the pad whose record comes first in the netlist with the field wide.
    std::uint64_t firstWideLine[kRecordFields] = {};
};

// Reads to the end of the input and inserts a copy of every recorded pad;
// warnings go to reader.diagnostics.
ComponentCounts ReadComponentSection(InputReader& reader, double defaultUnitScale, PadSet& pads);
