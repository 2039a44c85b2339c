// A helper thread that cannot be had for want of memory: nothing runs, and the caller goes on as it was.
#include "platform/helper_thread.hpp"

#include "support/allocation_watch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>

namespace {

TEST(HelperThreadOutOfMemory, WithoutMemoryForTheThreadNothingRunsAndTheInterruptsAreBack)
{
    std::atomic<int> runs = 0;
    // The first, unlimited start counts the allocations that starting a helper makes, and that
    // count bounds the loop below.
    std::size_t allocations = 0;
    {
        AllocationWatch watch;
        HelperThread helper([&] { ++runs; });
        allocations = watch.Made();
    }
    ASSERT_EQ(runs, 1);
    ASSERT_GT(allocations, 0u);

    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &before);
    // Each turn hands the watch a count below that total, from none up to all but one, so every
    // start is cut short and must report not started.
    for (std::size_t succeeding = 0; succeeding < allocations; ++succeeding) {
        SCOPED_TRACE(succeeding);
        bool started = true;
        {
            AllocationWatch watch(succeeding);
            HelperThread helper([&] { ++runs; });
            started = helper.Started();
        }
        EXPECT_FALSE(started);
        sigset_t after;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
        // A failed start must leave each of these three interrupts blocked or unblocked exactly as
        // it was before the loop.
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
    }
    EXPECT_EQ(runs, 1);
}

} // namespace
