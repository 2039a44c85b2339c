// The helper thread: its function runs on a second thread with interrupts held, and is stopped and joined on every way out.
#include "platform/helper_thread.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <stop_token>
#include <string_view>
#include <thread>

namespace {

sigset_t ThisThreadsMask()
{
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

TEST(HelperThread, RunsItsFunctionOnASecondThreadThatHoldsTheInterrupts)
{
    const sigset_t before = ThisThreadsMask();
    std::thread::id ranOn;
    sigset_t maskThere;
    sigemptyset(&maskThere);
    {
        HelperThread helper([&] {
            ranOn = std::this_thread::get_id();
            maskThere = ThisThreadsMask();
        });
        ASSERT_TRUE(helper.Started());
    }
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    const sigset_t after = ThisThreadsMask();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(sigismember(&maskThere, signal), 1);
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << "the caller's mask changed";
    }
}

// A function that waits until it is asked to stop ends only if the helper asks:
// had the helper joined without asking, or not joined, the test would hang or
// see the function still running.
TEST(HelperThread, AsksItsFunctionToStopAndJoinsItOnEveryWayOut)
{
    struct Case {
        std::string_view way;
        void (*leave)(HelperThread& helper, const bool& ended);
    };
    const Case cases[] = {
        {"the end of the scope", [](HelperThread&, const bool&) {}},
        {"an exception", [](HelperThread&, const bool&) { throw std::runtime_error("left"); }},
        {"Stop, which returns once the function has ended",
         [](HelperThread& helper, const bool& ended) {
             helper.Stop();
             EXPECT_TRUE(ended);
             EXPECT_FALSE(helper.Started());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        bool ended = false;
        try {
            HelperThread helper([&](std::stop_token stop) {
                std::mutex mutex;
                std::condition_variable_any never;
                std::unique_lock lock(mutex);
                never.wait(lock, stop, [] { return false; });
                ended = true;
            });
            ASSERT_TRUE(helper.Started());
            c.leave(helper, ended);
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(ended);
    }
}

} // namespace
