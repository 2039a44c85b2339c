// A second thread that takes a share of the caller's work and is joined on every way out of its scope.
#pragma once

#include "platform/interrupts_held.hpp"

#include <new>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

// Runs one function on a second thread and, like std::jthread, asks it to stop
// and joins it when the object goes: at the end of the scope, on a return or an
// exception alike. The function may take a std::stop_token; every wait of it
// for the calling thread must end when a stop is asked for (the waits of
// std::condition_variable_any that take the token do), or the join would wait
// for ever on a caller that has given up. The function must not throw.
//
// When no thread can be had (none left, or no memory for one), nothing runs and
// Started() is false: the caller does all the work itself.
class HelperThread {
public:
    template <typename Work>
    explicit HelperThread(Work&& work)
    {
        // The thread holds interrupts for good: they are handled on the main
        // thread, which holds them itself while it renames the output.
        InterruptsHeld held;
        try {
            thread_ = std::jthread(std::forward<Work>(work));
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }

    // True from a start that got its thread until Stop.
    bool Started() const { return thread_.joinable(); }

    // Returns once the function has ended, without asking it to stop.
    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // Asks the function to stop, and returns at once.
    void RequestStop() { thread_.request_stop(); }

    // Asks the function to stop and returns once it has ended.
    void Stop()
    {
        thread_.request_stop();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::jthread thread_;
};
