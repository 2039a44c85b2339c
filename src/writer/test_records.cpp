// Formatting the test records, a large set on two threads a chunk at a time.
#include "writer/test_records.hpp"

#include "platform/helper_thread.hpp"
#include "writer/record_format.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stop_token>

namespace {

// Each chunk is formatted whole by one thread, into a slot of its own, and
// written by the calling thread in order. A few slots let the two threads
// drift apart a little; small chunks keep the wait short when the second
// thread gets less of a core than the first.
constexpr std::size_t kChunkRecords = 4096;
constexpr std::size_t kSlots = 8;
// Smaller sets are not worth a thread.
constexpr std::size_t kLeastRecords = 4 * kChunkRecords;

// The default layout: formats one record to out and counts its wide fields; returns its length.
struct DefaultLayout {
    std::size_t operator()(const RoundedPad& pad, char* out, WideFieldReport& wide) const
    {
        std::size_t length = FormatTestRecord(pad, out);
        if (pad.wideFields != 0)
            NoteWideFields(wide, pad.wideFields, {out, length - 1});
        return length;
    }
};

// Another layout, whose records have no wide field to count.
struct OtherLayout {
    const RecordLayout& layout;
    std::size_t operator()(const RoundedPad& pad, char* out, WideFieldReport&) const
    {
        return layout.Format(pad, out);
    }
};

template <typename Layout>
void WriteOnOneThread(TextOutput& output, const PadSet& pads, WideFieldReport& wide, const Layout& format)
{
    char record[kMaxTestRecord];
    pads.VisitInOrder([&](const RoundedPad& pad) { output.Write({record, format(pad, record, wide)}); });
}

template <typename Layout>
class TwoThreadWriter {
public:
    // Throws std::bad_alloc, before any thread is started.
    TwoThreadWriter(const PadSet& pads, const Layout& format)
        : pads_(pads), format_(format), chunks_((pads.Size() + kChunkRecords - 1) / kChunkRecords)
    {
        for (Slot& slot : slots_) {
            // Room for the longest records; only the pages written take memory,
            // small pages, as a chunk is mostly much shorter.
            slot.bytes = std::make_unique_for_overwrite<char[]>(kChunkRecords * kMaxTestRecord);
            slot.wide = std::make_unique<WideFieldReport>();
        }
    }

    // False when no second thread could be had, and then nothing is written.
    // When a write throws (std::bad_alloc, output in memory), the lock goes
    // first, then the helper, which ends the second thread's wait for a slot
    // that would never come free and joins it.
    bool Write(TextOutput& output, WideFieldReport& wide)
    {
        HelperThread helper([this](std::stop_token stop) { Help(stop); });
        if (!helper.Started())
            return false;
        std::unique_lock lock(mutex_);
        while (written_ < chunks_) {
            Slot& next = slots_[written_ % kSlots];
            if (next.ready) {
                lock.unlock();
                output.Write({next.bytes.get(), next.length});
                AddWideFields(wide, *next.wide);
                lock.lock();
                next.ready = false;
                ++written_;
                changed_.notify_all();
            } else if (Claimable()) {
                FormatClaimed(lock);
            } else {
                // The second thread has the next chunk in hand.
                changed_.wait(lock);
            }
        }
        return true;
    }

private:
    struct Slot {
        std::unique_ptr<char[]> bytes;
        std::size_t length = 0;
        std::unique_ptr<WideFieldReport> wide;
        bool ready = false;
    };

    // With the lock held: the next chunk exists and its slot is free.
    bool Claimable() const { return claimed_ < chunks_ && claimed_ < written_ + kSlots; }

    // With the lock held, which is let go while the chunk is formatted.
    void FormatClaimed(std::unique_lock<std::mutex>& lock)
    {
        std::size_t chunk = claimed_++;
        Slot& slot = slots_[chunk % kSlots];
        lock.unlock();
        *slot.wide = WideFieldReport{};
        char* const out = slot.bytes.get();
        char* at = out;
        std::size_t first = chunk * kChunkRecords;
        std::size_t last = std::min(first + kChunkRecords, pads_.Size());
        pads_.VisitInOrder(first, last, [&](const RoundedPad& pad) { at += format_(pad, at, *slot.wide); });
        slot.length = static_cast<std::size_t>(at - out);
        lock.lock();
        slot.ready = true;
        changed_.notify_all();
    }

    void Help(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, stop, [this] { return claimed_ >= chunks_ || Claimable(); });
            if (claimed_ >= chunks_ || stop.stop_requested())
                return;
            FormatClaimed(lock);
        }
    }

    const PadSet& pads_;
    const Layout format_;
    const std::size_t chunks_;
    Slot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable_any changed_; // its waits end on the helper's stop too
    std::size_t claimed_ = 0; // chunks taken by either thread, in order
    std::size_t written_ = 0; // chunks written, in order
};

template <typename Layout>
void WriteInLayout(TextOutput& output, const PadSet& pads, WideFieldReport& wide, const Layout& format)
{
    if (pads.Size() >= kLeastRecords) {
        std::unique_ptr<TwoThreadWriter<Layout>> writer;
        try {
            writer = std::make_unique<TwoThreadWriter<Layout>>(pads, format);
        } catch (const std::bad_alloc&) {
            // One thread needs no more memory.
        }
        if (writer && writer->Write(output, wide))
            return;
    }
    WriteOnOneThread(output, pads, wide, format);
}

} // namespace

void WriteTestRecords(TextOutput& output, const PadSet& pads, WideFieldReport& wide)
{
    WriteInLayout(output, pads, wide, DefaultLayout{});
}

void WriteTestRecords(TextOutput& output, const PadSet& pads, const RecordLayout& layout)
{
    auto unused = std::make_unique<WideFieldReport>();
    WriteInLayout(output, pads, *unused, OtherLayout{layout});
}
