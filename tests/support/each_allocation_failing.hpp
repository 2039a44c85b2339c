// Every allocation of a piece of work made to fail in turn, with the threads it started looked after.
#pragma once

#include "support/allocation_watch.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

// Runs work once to count the allocations it makes on this thread, then once
// for each of them with that one and every later one failing. Each of those
// runs must end in std::bad_alloc, or, where the work falls back on a way that
// needs no more memory (one thread instead of two), give what it gives
// without a failure; and no thread of its own may be left over. True when at
// least one allocation failed while a second thread ran beside it. work
// returns what it made.
template <typename Work>
bool EachAllocationFailingInTurn(const Work& work)
{
    // On Windows GoogleTest keeps a thread's traces through a watching thread
    // of its own, started at the first trace and living as long as the traced
    // thread: one trace before the count, so that the watcher is counted too.
    {
        SCOPED_TRACE("the threads before the work");
    }
    const int threads = ThreadCount();
    EXPECT_GT(threads, 0);
    std::size_t allocations = 0;
    std::string whole;
    {
        AllocationWatch watch;
        whole = work();
        allocations = watch.Made();
    }
    EXPECT_GT(allocations, 0u);

    bool failedBesideASecondThread = false;
    for (std::size_t succeeding = 0; succeeding < allocations; ++succeeding) {
        SCOPED_TRACE(succeeding);
        bool threw = false;
        std::string made;
        {
            AllocationWatch watch(succeeding);
            try {
                made = work();
            } catch (const std::bad_alloc&) {
                threw = true;
                failedBesideASecondThread = failedBesideASecondThread || watch.ThreadsAtFirstFailure() > threads;
            }
        }
        EXPECT_TRUE(threw || made == whole) << made.size() << " bytes made of " << whole.size();
        EXPECT_EQ(ThreadCountOnceSettled(threads), threads);
    }
    return failedBesideASecondThread;
}
