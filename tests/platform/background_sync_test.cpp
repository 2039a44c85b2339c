// The periodic flush of a file being written: it flushes while the file is written, and a stop wakes it at once.
#include "platform/background_sync.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

namespace {

// How the seams below treat a timed wait. Here the helper is the one thread
// that waits with a time-out.
enum class Clock {
    AsItIs,
    RunsOutAtOnce,  // every time-out has passed already
    NeverRunsOut,   // a wait ends only when it is woken (or after a minute, counted)
};

std::atomic<Clock> g_clock{Clock::AsItIs};
std::atomic<int> g_watchedFd{-1};
std::atomic<int> g_flushes{0}; // of the watched descriptor
std::atomic<int> g_failingFlushes{0}; // the next ones of the watched descriptor fail with EIO
std::atomic<int> g_waits{0};
std::atomic<int> g_waitsRunOut{0}; // under NeverRunsOut

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The program's own definitions come before the C library's: the flushes and
// timed waits of the code under test pass through these.
extern "C" int fdatasync(int fd)
{
    static const auto next = Next<int (*)(int)>("fdatasync");
    if (fd == g_watchedFd) {
        ++g_flushes;
        if (g_failingFlushes > 0) {
            --g_failingFlushes;
            errno = EIO;
            return -1;
        }
    }
    return next(fd);
}

extern "C" int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                                      const timespec* until)
{
    using Wait = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);
    static const auto next = Next<Wait>("pthread_cond_clockwait");
    const Clock mode = g_clock;
    timespec deadline = *until;
    if (mode != Clock::AsItIs) {
        ::clock_gettime(clock, &deadline);
        if (mode == Clock::NeverRunsOut)
            deadline.tv_sec += 60;
    }
    // Counted with the waiter's lock held: whoever wakes it takes that lock
    // first, so a wake-up sent once this count shows cannot be missed.
    ++g_waits;
    int result = next(condition, mutex, clock, &deadline);
    if (result == ETIMEDOUT && mode == Clock::NeverRunsOut)
        ++g_waitsRunOut;
    return result;
}

namespace {

// A file to flush, watched by the seams while the test runs.
class BackgroundFlush : public testing::Test {
protected:
    void SetUp() override
    {
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        g_flushes = 0;
        g_waits = 0;
        g_waitsRunOut = 0;
        g_failingFlushes = 0;
        g_watchedFd = fileno(file_);
    }
    void TearDown() override
    {
        g_clock = Clock::AsItIs;
        g_watchedFd = -1;
        if (file_)
            std::fclose(file_);
    }

    // Waits, a minute at most, until done() holds; what becomes of it is the caller's to check.
    template <typename Done>
    static void AwaitUpToAMinute(Done done)
    {
        for (int turn = 0; turn < 60'000 && !done(); ++turn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int Fd() const { return fileno(file_); }

private:
    std::FILE* file_ = nullptr;
};

TEST_F(BackgroundFlush, FlushesEachTimeItsWaitRunsOutUntilStopped)
{
    g_clock = Clock::RunsOutAtOnce;
    BackgroundSync sync(Fd());
    AwaitUpToAMinute([] { return g_flushes >= 3; });
    sync.Stop();
    EXPECT_GE(g_flushes, 3);
}

// The system tells of a failed write-back once: the flushes after it succeed,
// and the failure is still there to be asked for once the thread is stopped.
TEST_F(BackgroundFlush, TheFirstFailedFlushIsKeptThroughLaterOnes)
{
    {
        BackgroundSync sync(Fd());
        sync.Stop();
        EXPECT_EQ(sync.FirstError(), 0) << "nothing flushed, nothing failed";
    }
    g_clock = Clock::RunsOutAtOnce;
    g_failingFlushes = 1;
    BackgroundSync sync(Fd());
    AwaitUpToAMinute([] { return g_flushes >= 3; });
    sync.Stop();
    ASSERT_GE(g_flushes, 3);
    EXPECT_EQ(sync.FirstError(), EIO);
}

// Stopped while it waits for its next flush: the stop wakes it, it ends
// without waiting the time out, and flushes nothing on its way out.
TEST_F(BackgroundFlush, AStopWakesItsWaitAndNothingIsFlushedBehindIt)
{
    g_clock = Clock::NeverRunsOut;
    BackgroundSync sync(Fd());
    AwaitUpToAMinute([] { return g_waits >= 1; });
    ASSERT_EQ(g_waits, 1);
    sync.Stop();
    EXPECT_EQ(g_waitsRunOut, 0);
    EXPECT_EQ(g_waits, 1);
    EXPECT_EQ(g_flushes, 0);
}

} // namespace
