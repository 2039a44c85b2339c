// Records formatted in chunks, each whole by either of two threads into a slot of its own, and taken in order.
#pragma once

#include "platform/helper_thread.hpp"
#include "platform/page_mapping.hpp"
#include "text/text_builder.hpp"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <string_view>

// A few slots let the two threads drift apart a little; small chunks keep the
// wait short when the second thread gets less of a core than the first.
inline constexpr std::size_t kChunkSlots = 8;

// The room the chunks are done in, for every slot, in one mapping. In front,
// side by side, each slot's room for a chunk of usual length: whole huge
// pages, each filled in one page fault instead of one per 4 KiB. Behind, each
// slot's room for its longest chunk, filled only as far as a chunk of long
// pieces needs it.
class ChunkRooms {
public:
    // Throws std::bad_alloc.
    ChunkRooms(std::size_t usualBytes, std::size_t longestBytes)
        : pages_(PageMapping::RoundedToHugePages(kChunkSlots * (usualBytes + longestBytes))),
          usualBytes_(usualBytes),
          longestBytes_(longestBytes)
    {
    }

    char* Usual(std::size_t slot) const { return Start() + slot * usualBytes_; }
    char* Longest(std::size_t slot) const { return Start() + kChunkSlots * usualBytes_ + slot * longestBytes_; }

private:
    char* Start() const { return static_cast<char*>(pages_.Data()); }

    PageMapping pages_;
    std::size_t usualBytes_;
    std::size_t longestBytes_;
};

template <typename Slot>
class ChunksOnTwoThreads {
public:
    static constexpr std::size_t kSlots = kChunkSlots;

    explicit ChunksOnTwoThreads(std::size_t chunks) : chunks_(chunks) {}
    ChunksOnTwoThreads(const ChunksOnTwoThreads&) = delete;
    ChunksOnTwoThreads& operator=(const ChunksOnTwoThreads&) = delete;

    // The slots, to be made ready for their work before Run.
    template <typename Prepare>
    void ForEachSlot(Prepare prepare)
    {
        for (Entry& entry : entries_)
            prepare(entry.slot);
    }

    // format(chunk, slot) does a chunk into its slot, on either thread and
    // without the lock; take(slot) takes the chunks in order, on the calling
    // thread. False when no second thread could be had, and then nothing is
    // done. When take throws, the lock goes first, then the helper, which
    // ends the second thread's wait for a slot that would never come free and
    // joins it.
    template <typename Format, typename Take>
    bool Run(const Format& format, const Take& take)
    {
        HelperThread helper([&](std::stop_token stop) { Help(stop, format); });
        if (!helper.Started())
            return false;
        std::unique_lock lock(mutex_);
        while (taken_ < chunks_) {
            Entry& next = entries_[taken_ % kSlots];
            if (next.ready) {
                lock.unlock();
                take(next.slot);
                lock.lock();
                next.ready = false;
                ++taken_;
                changed_.notify_all();
            } else if (Claimable()) {
                FormatClaimed(lock, format);
            } else {
                // The second thread has the next chunk in hand.
                changed_.wait(lock);
            }
        }
        return true;
    }

private:
    struct Entry {
        Slot slot;
        bool ready = false;
    };

    // With the lock held: the next chunk exists and its slot is free.
    bool Claimable() const { return claimed_ < chunks_ && claimed_ < taken_ + kSlots; }

    // With the lock held, which is let go while the chunk is done.
    template <typename Format>
    void FormatClaimed(std::unique_lock<std::mutex>& lock, const Format& format)
    {
        std::size_t chunk = claimed_++;
        Entry& entry = entries_[chunk % kSlots];
        lock.unlock();
        format(chunk, entry.slot);
        lock.lock();
        entry.ready = true;
        changed_.notify_all();
    }

    template <typename Format>
    void Help(std::stop_token stop, const Format& format)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, stop, [this] { return claimed_ >= chunks_ || Claimable(); });
            if (claimed_ >= chunks_ || stop.stop_requested())
                return;
            FormatClaimed(lock, format);
        }
    }

    const std::size_t chunks_;
    Entry entries_[kSlots];
    std::mutex mutex_;
    std::condition_variable_any changed_; // its waits end on the helper's stop too
    std::size_t claimed_ = 0; // chunks taken up by either thread, in order
    std::size_t taken_ = 0;   // chunks taken by the caller, in order
};

// The records of a large set, formatted a chunk at a time on two threads
// into the chunk rooms through a TextBuilder that spills into the room for
// the longest, and taken in order by the calling thread. Tally is what a
// chunk counts beside its bytes, taken with them. The netlist's records keep
// a loop of their own over ChunksOnTwoThreads: a builder in their inner loop
// measured slower (docs/performance.md).
template <typename Tally>
class RecordChunks {
public:
    // Most chunks fit in usualBytesPerRecord bytes a record; none takes more
    // than mostBytesPerRecord. Throws std::bad_alloc, before any thread is started.
    RecordChunks(std::size_t records, std::size_t chunkRecords, std::size_t usualBytesPerRecord,
                 std::size_t mostBytesPerRecord)
        : records_(records), chunkRecords_(chunkRecords), usualBytes_(chunkRecords * usualBytesPerRecord),
          mostBytes_(chunkRecords * mostBytesPerRecord), rooms_(usualBytes_, mostBytes_),
          chunks_((records + chunkRecords - 1) / chunkRecords)
    {
        std::size_t index = 0;
        chunks_.ForEachSlot([&](Slot& slot) {
            slot.usual = rooms_.Usual(index);
            slot.longest = rooms_.Longest(index);
            ++index;
        });
    }

    // format(first, last, text, tally) formats the records from the first-th
    // to the last-th into text, on either thread; take(bytes, tally) takes
    // each chunk in order on the calling thread. False when no second thread
    // could be had, and then nothing is done.
    template <typename Format, typename Take>
    bool Run(const Format& format, const Take& take)
    {
        return chunks_.Run([&](std::size_t chunk, Slot& slot) { FormatChunk(chunk, slot, format); },
                           [&](Slot& slot) { take(std::string_view(slot.bytes, slot.length), slot.tally); });
    }

private:
    struct Slot {
        char* usual = nullptr;
        char* longest = nullptr;
        std::size_t spilled = 0;     // the bytes handed on into longest
        const char* bytes = nullptr; // the chunk, in one room or the other
        std::size_t length = 0;
        Tally tally{};
    };

    // A chunk that outgrows the usual room goes on in the room for the longest.
    template <typename Format>
    void FormatChunk(std::size_t chunk, Slot& slot, const Format& format) const
    {
        slot.spilled = 0;
        slot.tally = Tally{};
        struct Spill {
            Slot& slot;
            std::size_t most;
            void Write(std::string_view bytes)
            {
                assert(slot.spilled + bytes.size() <= most);
                std::memcpy(slot.longest + slot.spilled, bytes.data(), bytes.size());
                slot.spilled += bytes.size();
            }
        } spill{slot, mostBytes_};
        TextBuilder text(slot.usual, usualBytes_, SinkOf<&Spill::Write>(spill));
        const std::size_t first = chunk * chunkRecords_;
        format(first, std::min(first + chunkRecords_, records_), text, slot.tally);
        if (slot.spilled == 0) {
            slot.bytes = slot.usual;
            slot.length = text.Size();
        } else {
            text.Flush();
            slot.bytes = slot.longest;
            slot.length = slot.spilled;
        }
    }

    const std::size_t records_;
    const std::size_t chunkRecords_;
    const std::size_t usualBytes_;
    const std::size_t mostBytes_;
    ChunkRooms rooms_;
    ChunksOnTwoThreads<Slot> chunks_;
};
