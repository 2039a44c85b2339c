// Memory running out while the preview's survey of a set goes on two threads.
#include "writer/svg_preview.hpp"

#include "support/each_allocation_failing.hpp"
#include "support/pad_fields.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Small enough for the pads to be written on one thread, large enough for a
// survey in two halves once the cut is lowered: a few thousand records of
// some forty components, most of them in both halves.
constexpr int kRecords = 4000;

void FillSet(PadSet& pads)
{
    for (int i = 0; i < kRecords; ++i) {
        char net[16], reference[16], pin[16];
        std::snprintf(net, sizeof net, "N%d", i % 97);
        std::snprintf(reference, sizeof reference, "U%d", i / 7 % 40);
        std::snprintf(pin, sizeof pin, "%d", i % 64 + 1);
        pads.Insert(MakePad({PadKind::Surface, 0, net, reference, pin, i * 0.01, -i * 0.02, 1.5, 0.5, 0, 0}));
    }
    pads.Sort();
}

// Memory running out at any allocation of the write ends it with
// std::bad_alloc, also while the second thread surveys its half; the program
// goes on, and that thread is gone.
TEST(SvgPreviewOutOfMemory, AnyFailedAllocationComesOutAsBadAllocWithTheSecondThreadJoined)
{
    // The survey's memory from the heap alone, so that its allocations can fail.
    PreviewOf fromTheHeap;
    fromTheHeap.surveyTwoThreadsFrom = kRecords;
    fromTheHeap.surveyBytesPerRecord = 0;
    PadSet pads;
    FillSet(pads);
    EXPECT_TRUE(EachAllocationFailingInTurn([&] {
        std::string bytes;
        TextOutput output = TextOutput::ToBytes(bytes);
        WriteSvgPreview(output, U"board.ipc", pads, fromTheHeap);
        EXPECT_TRUE(output.Finish());
        return bytes;
    }));
}

} // namespace
