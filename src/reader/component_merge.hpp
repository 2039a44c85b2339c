// Joining a part of the component section to the part in front of it, as if one reader had read both.
#pragma once

#include "reader/component_reader.hpp"

#include <cstdint>

// The steps of MergeParts.
bool MergePins(ComponentReader& first, ComponentReader& later, std::uint64_t lineOffset);
void MergeRecords(ComponentReader& first, ComponentReader& later, std::uint64_t lineOffset);

// Joins later's part to first's: later read, with an input of its own, the
// lines from the one behind first's last on (its first a Component:: line),
// counting lineOffset lines fewer than first's input. First then holds the
// records, counts and pins as if its reader had read those lines; later is
// left empty. In two steps, between which betweenSteps runs, where both sets
// of records may be sorted: the pins, which say whether the parts can be
// joined, then the records and counts. False where only reading later's
// lines in turn tells the same: later told a warning or a note (held, not
// replayed), a component is open at either end, a reference of later's came
// before, or pins named like generated ones are followed; first's reader then
// reads later's lines itself.
template <typename BetweenSteps>
bool MergeParts(ComponentReader& first, ComponentReader& later, std::uint64_t lineOffset, BetweenSteps&& betweenSteps)
{
    if (!MergePins(first, later, lineOffset))
        return false;
    betweenSteps();
    MergeRecords(first, later, lineOffset);
    return true;
}
