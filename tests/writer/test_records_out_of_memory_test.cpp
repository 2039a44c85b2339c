// Memory running out while the test records of a large set are written on two threads.
#include "writer/test_records.hpp"

#include "support/each_allocation_failing.hpp"
#include "support/pad_fields.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Two threads from 16,384 records on. Sixteen chunks of 4,096: when the output
// first grows, a megabyte (four chunks) in, the second thread cannot have taken
// them all, as it runs at most eight chunks ahead, so it is still there,
// formatting or waiting for a slot to come free.
constexpr int kRecords = 64000;

void FillLargeSet(PadSet& pads)
{
    for (int i = 0; i < kRecords; ++i) {
        char net[16], reference[16], pin[16];
        std::snprintf(net, sizeof net, "N%d", i % 997);
        std::snprintf(reference, sizeof reference, "U%d", i / 64);
        std::snprintf(pin, sizeof pin, "%d", i % 64 + 1);
        pads.Insert(MakePad({PadKind::Through, 0, net, reference, pin, i * 0.01, -i * 0.02, 1.5, 1.5, 0.8, 90}));
    }
    pads.Sort();
}

// The output grows as the records come, so memory running out at any
// allocation of the write ends it with std::bad_alloc, wherever the second
// thread is; the program goes on, and that thread is gone.
TEST(TestRecordsOutOfMemory, AnyFailedAllocationComesOutAsBadAllocWithTheSecondThreadJoined)
{
    PadSet pads;
    FillLargeSet(pads);
    // The case that once ended the program: a failure while the second thread ran.
    EXPECT_TRUE(EachAllocationFailingInTurn([&] {
        std::string bytes;
        TextOutput output = TextOutput::ToBytes(bytes);
        auto wide = std::make_unique<WideFieldReport>();
        WriteTestRecords(output, pads, *wide);
        EXPECT_TRUE(output.Finish());
        return bytes;
    }));
}

} // namespace
