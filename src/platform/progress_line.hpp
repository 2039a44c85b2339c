// One self-erasing line on a terminal that tells how far a long conversion has got.
#pragma once

#include "platform/helper_thread.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

class Console;

// Drawn by a thread of its own, which wakes ten times a second and reads what
// the run has published: the phase, and the bytes read of the input. Nothing
// is drawn in the first second, nor ever for a file done sooner. The consoles
// that share the terminal erase the line before they print and let it be drawn
// again after; the line is erased when the object goes.
class ProgressLine {
public:
    // The line goes to terminal; each of the consoles erases it before printing.
    ProgressLine(Console& terminal, Console& other);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // A phase's name, a literal; reading shows the share read of inputSize
    // bytes, or the bytes read when the size is not known (0).
    void Phase(std::string_view name, std::uint64_t inputSize = 0);
    std::atomic<std::uint64_t>& BytesRead() { return bytesRead_; }
    // The phase named last; empty before the first.
    std::string_view CurrentPhase() const
    {
        const char* name = phase_.load(std::memory_order_acquire);
        return {name, phaseLength_.load(std::memory_order_relaxed)};
    }

    // With the line erased and kept from being drawn, writes what print does.
    template <typename Print>
    void WhileErased(Print&& print)
    {
        std::lock_guard lock(mutex_);
        EraseLocked();
        print();
    }

private:
    void Run(std::stop_token stop);
    void DrawLocked();
    void EraseLocked();

    Console& terminal_;
    Console& other_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::atomic<const char*> phase_{""};
    std::atomic<std::size_t> phaseLength_{0};
    std::atomic<std::uint64_t> inputSize_{0};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool shown_ = false;
    char drawn_[128] = {}; // the line as last drawn
    std::size_t drawnLength_ = 0;
    HelperThread thread_; // last: it starts once the rest is ready
};
