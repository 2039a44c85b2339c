// Flushes a file being written to disk every so often, on a thread of its own.
#pragma once

#include "platform/helper_thread.hpp"

#include <atomic>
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
    // The errno of the first flush that failed, 0 if none did; whole once
    // stopped. The system tells of a failed write-back once per open file, so
    // a later flush that succeeds does not mean the earlier bytes are on disk.
    int FirstError() const { return firstError_.load(); }

private:
    void Run(std::stop_token stop);

    int fd_;
    std::mutex mutex_;
    std::condition_variable_any stopRequested_;
    std::atomic<int> firstError_{0};
    HelperThread thread_; // last: stopped and joined before what it uses goes
};
