// Flushes a file being written to disk every so often, on a thread of its own.
#pragma once

#include "platform/helper_thread.hpp"

#include <condition_variable>
#include <mutex>
#include <stop_token>

// The flush after the last write then has only the tail left to do, instead of
// the whole file: the disk works while the rest of the file is still being made.
class BackgroundSync {
public:
    explicit BackgroundSync(int fd);
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // No flush starts after this; one under way goes on.
    void RequestStop() { thread_.RequestStop(); }
    // Returns once no flush is under way or will start; the descriptor may then be closed.
    void Stop() { thread_.Stop(); }

private:
    void Run(std::stop_token stop);

    int fd_;
    std::mutex mutex_;
    std::condition_variable_any stopRequested_;
    HelperThread thread_; // last: stopped and joined before what it uses goes
};
