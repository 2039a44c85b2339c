// What reading a part of the component section gives besides its records: counts, pin index, what it told.
#pragma once

#include "pads/record_field.hpp"
#include "reader/pin_nets.hpp"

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
    std::uint64_t firstZeroedPadLine = 0; // a recorded pad with a length in a default unit of 0
    std::uint64_t openComponentLine = 0;  // the component the input ends inside, its EndComp:: missing
    // By RecordField: the line of the pad whose record comes first in the netlist with the field wide.
    std::uint64_t firstWideLine[kRecordFields] = {};

    bool operator==(const ComponentCounts&) const = default;

    // The counts of a part read behind this one, as if this one's reading had
    // gone on through its lines. The one place that joins counts: a count
    // left out here is lost wherever a board is read on two threads.
    struct Later {
        const ComponentCounts& counts;
        std::uint64_t lineOffset; // its lines count from 1 at this part's line lineOffset + 1
        unsigned wideFirst;       // RecordField bits: its record comes first in the netlist with the field wide
    };
    ComponentCounts& operator+=(const Later& later);
};

// One part of the component section as read so far: joined to the part in
// front of it by the section's Merge, its records by PadSet::Append.
struct ComponentPart {
    ComponentCounts counts;
    PinNets pins; // which pin of which reference was recorded on which net
    // Warnings and notes of its own it had to tell, shown or not: a part read
    // on a thread of its own stands only where it told none, as the first
    // thread tells them in turn.
    std::uint64_t told = 0;
};
