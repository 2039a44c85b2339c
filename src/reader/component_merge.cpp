// Joining two parts of the component section: what each found, in one place.
#include "reader/component_merge.hpp"

#include <utility>

bool MergePins(ComponentReader& first, ComponentReader& later, std::uint64_t lineOffset)
{
    // What later had to tell is only counted: first tells it in turn.
    if (later.Part().told != 0)
        return false;
    // Where later stopped, a fresh reader must be able to go on.
    if (first.InsideComponent() || later.InsideComponent() || later.InsideComponentWithoutP1())
        return false;
    // The names a pin shares with a generated one are followed by one reader only.
    if (first.FollowsGeneratedNames() || later.FollowsGeneratedNames())
        return false;
    // A component without P1 open in first ends at later's first line.
    first.ComponentLineFollows();
    // Where later read to the end of the input, no record follows to compare with its pins.
    const bool recordsFollow = later.StoppedBeforeComponent();
    return first.Part().pins.Join(later.Part().pins, later.Records().Size(), first.Records().Size(), lineOffset,
                                  recordsFollow);
}

void MergeRecords(ComponentReader& first, ComponentReader& later, std::uint64_t lineOffset)
{
    const unsigned wideFirst = first.Records().Append(std::move(later.Records()));
    first.Part().counts += {later.Part().counts, lineOffset, wideFirst};
}
