// Allocations counted and made to fail on purpose, for a test program that replaces the global operator new.
#pragma once

#include <cstddef>
#include <limits>

// While it lives, counts the allocations this thread asks for and, given a
// number, lets that many succeed and fails every later one with std::bad_alloc,
// as memory that has run out would. Other threads allocate as usual.
class AllocationWatch {
public:
    static constexpr std::size_t kNoFailure = std::numeric_limits<std::size_t>::max();

    explicit AllocationWatch(std::size_t succeeding = kNoFailure);
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // Allocations asked for so far, the failed ones included.
    std::size_t Made() const;
    // The threads the process had when the first allocation failed; 0 when none did.
    int ThreadsAtFirstFailure() const;
};

// The threads of this process now, as the kernel counts them; -1 when unknown.
int ThreadCount();
// Waits a while for the process to have count threads: a joined thread leaves
// the kernel's count a moment after the join returns. Gives the count then.
int ThreadCountOnceSettled(int count);
