// Memory running out while the test records of a large set are written on two threads.
#include "writer/test_records.hpp"

#include "support/allocation_watch.hpp"
#include "support/pad_fields.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <new>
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

// Writes the records into memory; the allocations made in it (this thread's)
// succeed up to succeeding and fail from there on. True when std::bad_alloc
// came out; threadsAtFailure gets the threads running when the first failed.
bool ThrowsBadAlloc(const PadSet& pads, std::size_t succeeding, int& threadsAtFailure)
{
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    auto wide = std::make_unique<WideFieldReport>();
    AllocationWatch watch(succeeding);
    try {
        WriteTestRecords(output, pads, *wide);
    } catch (const std::bad_alloc&) {
        threadsAtFailure = watch.ThreadsAtFirstFailure();
        return true;
    }
    return false;
}

// The output grows as the records come, so memory running out at any
// allocation of the write ends it with std::bad_alloc, wherever the second
// thread is; the program goes on, and that thread is gone.
TEST(TestRecordsOutOfMemory, AnyFailedAllocationComesOutAsBadAllocWithTheSecondThreadJoined)
{
    PadSet pads;
    FillLargeSet(pads);
    const int threads = ThreadCount();
    ASSERT_GT(threads, 0);

    std::size_t allocations = 0;
    {
        std::string bytes;
        TextOutput output = TextOutput::ToBytes(bytes);
        auto wide = std::make_unique<WideFieldReport>();
        AllocationWatch watch;
        WriteTestRecords(output, pads, *wide);
        allocations = watch.Made();
    }
    ASSERT_GT(allocations, 0u);

    bool failedBesideTheSecondThread = false;
    for (std::size_t succeeding = 0; succeeding < allocations; ++succeeding) {
        SCOPED_TRACE(succeeding);
        int threadsAtFailure = 0;
        EXPECT_TRUE(ThrowsBadAlloc(pads, succeeding, threadsAtFailure));
        failedBesideTheSecondThread = failedBesideTheSecondThread || threadsAtFailure > threads;
        EXPECT_EQ(ThreadCountOnceSettled(threads), threads);
    }
    // The case that once ended the program: a failure while the second thread ran.
    EXPECT_TRUE(failedBesideTheSecondThread);
}

} // namespace
