// Work over a range of records done in two halves at once, the second on a helper thread.
#pragma once

#include "platform/helper_thread.hpp"

#include <cstddef>
#include <new>
#include <optional>

// Where the second half starts: count / 2 from leastForTwoThreads records on,
// else count (no second half).
inline std::size_t SecondHalfFrom(std::size_t count, std::size_t leastForTwoThreads)
{
    return count >= leastForTwoThreads ? count / 2 : count;
}

// Calls second(half, count) on a helper thread and first(0, last, apart) on
// this one at the same time, then joins the helper. When there is no second
// half, or no thread can be had, first does it all: last is count and apart
// false. Returns apart: whether second's work is there to be joined in. An
// allocation second fails is thrown here, once its thread is joined.
template <typename First, typename Second>
bool HalvesOnTwoThreads(std::size_t half, std::size_t count, const First& first, const Second& second)
{
    bool secondFailed = false;
    bool apart = false;
    {
        std::optional<HelperThread> helper;
        if (half < count) {
            helper.emplace([&] {
                try {
                    second(half, count);
                } catch (const std::bad_alloc&) {
                    secondFailed = true;
                }
            });
            apart = helper->Started();
        }
        first(std::size_t{0}, apart ? half : count, apart);
    } // the helper is joined
    if (secondFailed)
        throw std::bad_alloc();
    return apart;
}
