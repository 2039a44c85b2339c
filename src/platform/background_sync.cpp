// The periodic flush of a file being written.
#include "platform/background_sync.hpp"

#include "platform/descriptor_io.hpp"

#include <cerrno>
#include <chrono>

namespace {

constexpr auto kInterval = std::chrono::milliseconds(5);

} // namespace

// Without a thread to be had, the flush at the end does all the work.
BackgroundSync::BackgroundSync(int fd) : fd_(fd), thread_([this](std::stop_token stop) { Run(stop); })
{
}

void BackgroundSync::Run(std::stop_token stop)
{
    // The lock is only the wait's: nothing else takes it.
    std::unique_lock lock(mutex_);
    while (!stopRequested_.wait_for(lock, stop, kInterval, [&] { return stop.stop_requested(); })) {
        if (!SyncFileData(fd_)) {
            int none = 0;
            firstError_.compare_exchange_strong(none, errno != 0 ? errno : EIO);
        }
    }
}
