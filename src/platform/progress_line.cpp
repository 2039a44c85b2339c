// One self-erasing line on a terminal that tells how far a long conversion has got.
#include "platform/progress_line.hpp"

#include "platform/console.hpp"
#include "text/text_builder.hpp"

#include <algorithm>


namespace {

constexpr auto kQuiet = std::chrono::seconds(1);      // a file done sooner shows nothing
constexpr auto kPeriod = std::chrono::milliseconds(100); // ten drawings a second at most
constexpr std::string_view kErase = "\r\x1b[K";        // to the line's start, then clear it

} // namespace

ProgressLine::ProgressLine(Console& terminal, Console& other)
    : terminal_(terminal), other_(other), thread_([this](std::stop_token stop) { Run(stop); })
{
    terminal_.ShareWith(this);
    other_.ShareWith(this);
}

ProgressLine::~ProgressLine()
{
    thread_.Stop();
    terminal_.ShareWith(nullptr);
    other_.ShareWith(nullptr);
    std::lock_guard lock(mutex_);
    EraseLocked();
}

void ProgressLine::Phase(std::string_view name, std::uint64_t inputSize)
{
    inputSize_.store(inputSize, std::memory_order_relaxed);
    phaseLength_.store(name.size(), std::memory_order_relaxed);
    phase_.store(name.data(), std::memory_order_release);
}

void ProgressLine::Run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, stop, kPeriod, [] { return false; }) && !stop.stop_requested()) {
        if (std::chrono::steady_clock::now() - start_ >= kQuiet)
            DrawLocked();
    }
}

void ProgressLine::DrawLocked()
{
    const char* phase = phase_.load(std::memory_order_acquire);
    std::size_t length = phaseLength_.load(std::memory_order_relaxed);
    if (length == 0)
        return;
    std::uint64_t size = inputSize_.load(std::memory_order_relaxed);
    std::uint64_t read = bytesRead_.load(std::memory_order_relaxed);
    FixedText<128> line;
    line << kErase << "circad2ipc: " << std::string_view(phase, length);
    if (std::string_view(phase, length) == "reading") {
        if (size > 0)
            line << ' ' << (read >= size ? 100 : read * 100 / size) << '%';
        else if (read < 10000000)
            line << ' ' << read / 1000 << " kB";
        else
            line << ' ' << read / 1000000 << " MB";
    }
    // Drawn again only when it says something new.
    if (shown_ && line.View() == std::string_view(drawn_, drawnLength_))
        return;
    terminal_.PrintAsItIs(line.View());
    drawnLength_ = std::min(line.Size(), sizeof drawn_);
    std::copy_n(line.View().data(), drawnLength_, drawn_);
    shown_ = true;
}

void ProgressLine::EraseLocked()
{
    if (!shown_)
        return;
    terminal_.PrintAsItIs(kErase);
    shown_ = false;
}
