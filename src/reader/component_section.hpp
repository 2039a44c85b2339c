// Everything behind the header: components and their pads, into the pad set, on one thread or two.
#pragma once

#include "pads/pad_set.hpp"
#include "reader/component_reader.hpp"
#include "reader/input_reader.hpp"

#include <cstdint>

// Reads to the end of the input and inserts a copy of every recorded pad;
// warnings go to reader.diagnostics. A large regular file is cut at a
// Component:: line near its middle and its second part read on a second
// thread at the same time, where that gives exactly what one thread gives:
// the records in file order, the same counts, and the same diagnostics in the
// same order. Where the second part has anything to tell, or shares a
// reference with the first, the first thread reads it in turn instead.
ComponentCounts ReadComponentSection(InputReader& reader, double defaultUnitScale, PadSet& pads);

// Where an input is cut for two threads. Tests move the cut.
struct SectionCut {
    std::uint64_t minimumBytes = std::uint64_t{8} << 20; // smaller files are read on one thread
    std::uint64_t searchFrom = 0; // the cut is at the first Component:: line from here on; 0: the middle
    // Component:: lines the second thread reads before it stops, as if asked to.
    std::uint64_t secondStopsAfter = UINT64_MAX;
    std::uint64_t partsTakenOver = 0; // counted as they are, for the tests to see
    // The first thread waits for the second's reading to end however little of it is done.
    bool firstWaits = false;
};
inline SectionCut g_sectionCut;
