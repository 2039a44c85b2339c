// Every allocation of a piece of work made to fail in turn, with the threads it started looked after.
#pragma once

#include "support/allocation_watch.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

// Runs work once to count the allocations it makes on this thread, then once
// for each of them with that one and every later one failing. Each of those
// runs must end in std::bad_alloc with no thread of its own left over. True
// when at least one allocation failed while a second thread ran beside it.
template <typename Work>
bool EachAllocationFailingInTurn(const Work& work)
{
    const int threads = ThreadCount();
    EXPECT_GT(threads, 0);
    std::size_t allocations = 0;
    {
        AllocationWatch watch;
        work();
        allocations = watch.Made();
    }
    EXPECT_GT(allocations, 0u);

    bool failedBesideASecondThread = false;
    for (std::size_t succeeding = 0; succeeding < allocations; ++succeeding) {
        SCOPED_TRACE(succeeding);
        bool threw = false;
        {
            AllocationWatch watch(succeeding);
            try {
                work();
            } catch (const std::bad_alloc&) {
                threw = true;
                failedBesideASecondThread = failedBesideASecondThread || watch.ThreadsAtFirstFailure() > threads;
            }
        }
        EXPECT_TRUE(threw);
        EXPECT_EQ(ThreadCountOnceSettled(threads), threads);
    }
    return failedBesideASecondThread;
}
