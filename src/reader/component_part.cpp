// Joining the counts of two parts of the component section.
#include "reader/component_part.hpp"

#include <cstddef>

namespace {

// The first line of the two, a later one counted on from lineOffset; 0 for none.
std::uint64_t FirstLine(std::uint64_t line, std::uint64_t later, std::uint64_t lineOffset)
{
    return line != 0 || later == 0 ? line : later + lineOffset;
}

} // namespace

ComponentCounts& ComponentCounts::operator+=(const Later& later)
{
    const ComponentCounts& theirs = later.counts;
    components += theirs.components;
    padsOfUnrecordedType += theirs.padsOfUnrecordedType;
    padsOutsideComponents += theirs.padsOutsideComponents;
    padsInComponentsWithoutP1 += theirs.padsInComponentsWithoutP1;
    componentsInHeader += theirs.componentsInHeader;
    padsInHeader += theirs.padsInHeader;
    firstPadNotConvertedLine = FirstLine(firstPadNotConvertedLine, theirs.firstPadNotConvertedLine, later.lineOffset);
    firstZeroedPadLine = FirstLine(firstZeroedPadLine, theirs.firstZeroedPadLine, later.lineOffset);
    // The input ends in the later part, so the component it ends inside is the later's.
    if (theirs.openComponentLine != 0)
        openComponentLine = theirs.openComponentLine + later.lineOffset;
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if ((later.wideFirst & BitOf(static_cast<RecordField>(field))) != 0)
            firstWideLine[field] = theirs.firstWideLine[field] + later.lineOffset;
    }
    return *this;
}
