// The periodic flush of a file being written.
#include "platform/background_sync.hpp"

#include "platform/interrupt_cleanup.hpp"

#include <chrono>
#include <system_error>
#include <unistd.h>

namespace {

constexpr auto kInterval = std::chrono::milliseconds(40);

} // namespace

BackgroundSync::BackgroundSync(int fd) : fd_(fd)
{
    // The thread starts with interrupts held and keeps them so: they are
    // handled on the main thread, which holds them itself while renaming.
    InterruptsHeld held;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the flush at the end does all the work.
    }
}

void BackgroundSync::Run()
{
    std::unique_lock lock(mutex_);
    while (!stopRequested_.wait_for(lock, kInterval, [this] { return stop_; })) {
        lock.unlock();
        ::fdatasync(fd_);
        lock.lock();
    }
}

void BackgroundSync::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopRequested_.notify_one();
    thread_.join();
}
