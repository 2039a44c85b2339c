// Where a large input is cut to read its component section on two threads.
#pragma once

#include <cstdint>

// The defaults are the converter's; tests move the cut.
struct SectionCut {
    std::uint64_t minimumBytes = std::uint64_t{8} << 20; // smaller files are read on one thread
    std::uint64_t searchFrom = 0; // the cut is at the first Component:: line from here on; 0: the middle
    // Component:: lines the second thread reads before it stops, as if asked to.
    std::uint64_t secondStopsAfter = UINT64_MAX;
    // The first thread waits for the second's reading to end however little of it is done.
    bool firstWaits = false;
    // Counts the second parts merged into the first, for a test to see; none: nobody counts.
    std::uint64_t* partsMerged = nullptr;
};
