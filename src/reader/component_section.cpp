// The component section on one thread, or on two for a large file.
#include "reader/component_section.hpp"

#include "diagnostics/diagnostics.hpp"
#include "reader/component_merge.hpp"
#include "platform/console.hpp"
#include "platform/helper_thread.hpp"
#include "platform/progress_line.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// The raw offset of the first Component:: line at or behind the cut's place,
// or nothing where the input is read on one thread.
std::optional<std::uint64_t> FindCut(const TextInput& input, const SectionCut& cut)
{
    const std::uint64_t size = input.RegularFileSize();
    if (size == 0 || size < cut.minimumBytes || std::thread::hardware_concurrency() < 2)
        return std::nullopt;
    const std::uint64_t from = cut.searchFrom != 0 ? cut.searchFrom : size / 2;
    // The line feed in front of the line is looked for too; the cut must lie
    // ahead of what the first thread has read already.
    if (from <= input.RawBytesRead() || from > size)
        return std::nullopt;
    constexpr std::string_view kLineStart = "\nComponent::";
    char window[16384];
    const std::size_t got = input.ReadRawAt(from - 1, window, sizeof window);
    const std::string_view bytes(window, got);
    const std::size_t at = bytes.find(kLineStart);
    if (at == bytes.npos)
        return std::nullopt;
    return from - 1 + at + 1;
}

// The lines behind the cut, read on a second thread into a part of their
// own, which stands only where it had nothing to tell: its reading stops at
// the first Component:: line after a warning or a note, and the first thread
// reads its lines in turn.
class SecondPart {
public:
    // bytes: the raw bytes from the cut to the end of the file.
    SecondPart(TextInput input, std::uint64_t bytes, const InputReader& first, double defaultUnitScale)
        : input_(std::move(input)), reader_(input_), diagnostics_(console_, {}),
          reading_(Prepared(first), defaultUnitScale, pads_), bytes_(bytes), cut_(first.sectionCut)
    {
        input_.CountReadsIn(bytesRead_);
        // Started last, once everything it works on stands.
        thread_.emplace([this](std::stop_token stop) { Read(stop); });
        if (!thread_->Started())
            thread_.reset();
    }
    SecondPart(const SecondPart&) = delete;
    SecondPart& operator=(const SecondPart&) = delete;
    ~SecondPart() { Stop(); }

    bool Started() const { return thread_.has_value(); }
    // Asks the reading to stop in front of its next Component:: line, or the
    // sorting behind it to give up, and waits for it.
    void Stop()
    {
        if (thread_)
            thread_->Stop();
    }
    // Waits for the reading: one with little left is waited for to its end,
    // as the lines it took would have to be passed by, which costs more than
    // the rest of its reading; any other is stopped.
    void FinishReading()
    {
        if (thread_ && (cut_.firstWaits || bytesRead_.load(std::memory_order_relaxed) >= bytes_ / 10 * 9)) {
            std::unique_lock lock(mutex_);
            readingDone_.wait(lock, [this] { return readingEnded_; });
            return;
        }
        stopped_ = true;
        Stop();
    }
    // Once its reading is done: whether what it read stands, how far it got,
    // and whether it sorts its records now (see Read).
    bool Usable() const { return usable_; }
    bool ReadToTheEnd() const { return !reading_.StoppedBeforeComponent(); }
    bool Sorts() const { return usable_ && ReadToTheEnd() && !stopped_; }
    // Waits for the sorting.
    void FinishSorting()
    {
        if (thread_)
            thread_->Join();
    }
    // The raw bytes it read, from the cut on; once its reading is done.
    std::uint64_t RawBytesRead() const { return input_.RawBytesRead(); }
    // The lines read and taken: the one it stopped in front of is not.
    std::uint64_t LinesTaken() const { return reader_.recordLinesRead - (ReadToTheEnd() ? 0 : 1); }
    ComponentReader& Reading() { return reading_; }
    const InputReader& Reader() const { return reader_; }

private:
    // The reader as the first thread's, but for its diagnostics, before the
    // reading takes them in: they count what it tells and show nothing.
    InputReader& Prepared(const InputReader& first)
    {
        diagnostics_.HideWarnings();
        reader_.diagnostics = &diagnostics_;
        reader_.strictColumns = first.strictColumns;
        return reader_;
    }

    void Read(std::stop_token stop) noexcept
    {
        try {
            if (reading_.ReadLines({stop, cut_.secondStopsAfter, true}) && !reading_.StoppedBeforeComponent())
                reading_.Finish();
            // One that told something is not joined (MergeParts), nor sorted.
            usable_ = reading_.Part().told == 0;
        } catch (...) {
            // A parse error, a refusal, a failed read, no memory: the first
            // thread reads these lines itself and meets it in turn.
            usable_ = false;
        }
        {
            std::lock_guard lock(mutex_);
            readingEnded_ = true;
        }
        readingDone_.notify_one();
        // Records read to the end of the input are all there will be: they are
        // sorted here while the first thread sorts its own, and the first set
        // keeps them as a second run of its order. Given up when the first
        // thread does not take them.
        if (usable_ && ReadToTheEnd())
            pads_.Sort(stop);
    }

    TextInput input_;
    InputReader reader_;
    std::string discarded_;
    Console console_{discarded_};
    Diagnostics diagnostics_;
    PadSet pads_;
    ComponentReader reading_;
    const std::uint64_t bytes_;
    const SectionCut cut_;
    std::atomic<std::uint64_t> bytesRead_{0};
    bool usable_ = false;
    bool stopped_ = false; // asked to stop before its reading ended
    std::mutex mutex_;
    std::condition_variable readingDone_;
    bool readingEnded_ = false;
    std::optional<HelperThread> thread_;
};

// The second part joined to the first, as if the first thread had read its
// lines: the first thread's reader then stands where the second stopped.
// False where they must be read in turn.
bool Merge(InputReader& reader, ComponentReader& first, SecondPart& second, std::uint64_t cut)
{
    second.FinishReading();
    // What it read is counted; this thread counts only what it reads beyond.
    reader.input.CountedUpTo(cut + second.RawBytesRead());
    // The first thread stands at the cut's line: the second counted from 1 there.
    const std::uint64_t lineOffset = reader.lineNumber - 1;
    auto sortBoth = [&] {
        if (second.Sorts()) {
            // No record comes after: this thread sorts its own while the second sorts its.
            if (reader.progress)
                reader.progress->Phase("sorting");
            first.Records().Sort(std::stop_token());
        }
        second.FinishSorting();
    };
    if (!second.Usable() || !MergeParts(first, second.Reading(), lineOffset, sortBoth))
        return false;
    if (second.ReadToTheEnd()) {
        reader.lineNumber = lineOffset + second.Reader().lineNumber;
        reader.columnBase = second.Reader().columnBase;
        return true;
    }
    // Its lines are passed by, unread, to the one it stopped in front of.
    reader.input.Resume();
    for (std::uint64_t line = 0; line < second.LinesTaken(); ++line)
        reader.NextLine();
    return true;
}

} // namespace

ComponentCounts ReadComponentSection(InputReader& reader, double defaultUnitScale, PadSet& pads)
{
    ComponentReader reading(reader, defaultUnitScale, pads);
    std::unique_ptr<SecondPart> second;
    const std::optional<std::uint64_t> cut = FindCut(reader.input, reader.sectionCut);
    if (cut) {
        if (FileResult<TextInput> input = reader.input.ReaderFrom(*cut)) {
            const std::uint64_t bytes = reader.input.RegularFileSize() - *cut;
            second = std::make_unique<SecondPart>(std::move(*input), bytes, reader, defaultUnitScale);
            if (second->Started())
                reader.input.PauseAt(*cut);
            else
                second.reset();
        }
    }
    if (!reading.ReadLines())
        return reading.Finish();
    if (second && reader.input.Paused()) {
        const bool merged = Merge(reader, reading, *second, *cut);
        second.reset();
        if (merged && reader.sectionCut.partsMerged)
            ++*reader.sectionCut.partsMerged;
        // Lines the second part did not take are read here.
        if (!merged)
            reader.input.Resume();
        if (!reader.input.Paused())
            reading.ReadLines();
    }
    return reading.Finish();
}
