// The order of the stored pads by net, reference and pin: sorted once, walked in order.
#pragma once

#include "pads/pad_store.hpp"
#include "platform/page_mapping.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string_view>
#include <type_traits>

// One entry per pad: a compact key and the pad's place in the store. The key
// holds the first 24 bytes of net, reference and pin run together, each with
// its zero byte, so most of the sort never touches the pads; only keys equal
// in all 24 bytes with more behind them fall back to the texts. Pads with
// equal texts keep the order of their places, which is their arrival.
//
// Until Sort the entries stand in the order they were added.
class PadOrder {
public:
    PadOrder() = default;
    PadOrder(const PadOrder&) = delete;
    PadOrder& operator=(const PadOrder&) = delete;

    // Told before the first entry that many are to come, the order takes its
    // pages in huge pages from the start.
    void PlanForManyRecords() { manyRecords_ = true; }
    std::size_t Size() const { return count_; }

    // Room for one entry more. Throws std::bad_alloc, and then the order
    // holds the entries it held.
    void MakeRoom();
    // The entry of the pad at place, whose texts these are; after MakeRoom.
    void Add(std::string_view net, std::string_view reference, std::string_view pin, std::uint64_t place);
    // The place of the entry added index-th, counted from 0; only before Sort, which reorders.
    std::uint64_t AddedPlace(std::size_t index) const
    {
        assert(inAddedOrder_ && index < count_);
        return PlaceOf(Order()[index]);
    }

    // Puts the entries in pad order, the texts read from store. Takes little
    // memory: the entries are sorted in place. Gives up, leaving the order
    // unsorted, once stop is asked for.
    void Sort(const PadStore& store, std::stop_token stop = std::stop_token());

    // Room for later's entries behind this order's. Throws std::bad_alloc,
    // and then both hold the entries they held.
    void MakeRoomFor(PadOrder& later);
    // Takes later's entries, their places grown by shift, as if added now;
    // later is left empty. Where both are sorted, so is the whole: the later
    // one is kept as a second run, merged with the first as they are walked,
    // as merging them once would move every entry through memory twice.
    // Only after MakeRoomFor(later).
    void TakeOver(PadOrder&& later, std::uint64_t shift);

    // Calls take with each packed pad from place first to place last in the
    // order, merging the two runs where there are two; only on a sorted order.
    // Walks may run on several threads at once.
    template <typename Take>
    void Walk(const PadStore& store, std::size_t first, std::size_t last, Take&& take) const;

private:
    static constexpr std::size_t kKeyWords = 3;
    // In place: set when the key does not hold all three texts.
    static constexpr std::uint64_t kCutShort = std::uint64_t{1} << 63;

    struct Entry {
        std::uint64_t key[kKeyWords]; // big-endian, zero-filled behind the third zero byte
        // kCutShort, then the place: grows with arrival, so it also ranks equal keys.
        std::uint64_t place;
    };
    static_assert(std::is_trivially_copyable_v<Entry>, "entries move with their pages");
    // One order copied into another goes from the back, this many entries at
    // a time, each let go once copied: the two never take much more memory
    // than one. The chunks are counted from the order's start, so that each is
    // whole huge pages, which go back without being split first.
    static constexpr std::size_t kChunk = PageMapping::kHugePageBytes / sizeof(Entry);

    Entry* Order() const { return static_cast<Entry*>(order_.Data()); }
    const Entry* LaterRun() const { return static_cast<const Entry*>(laterRun_.Data()); }
    Entry Shifted(Entry entry) const
    {
        entry.place += laterShift_;
        return entry;
    }
    static std::uint64_t PlaceOf(const Entry& entry) { return entry.place & ~kCutShort; }

    // Whether a comes before b in pad order: by key, then by the texts where
    // the key is cut short, then by place, which no two pads share.
    static bool Precedes(const Entry& a, const Entry& b, const PadStore& store);
    void Grow(std::size_t entries);
    // How many of the first run's entries come among the first place ones of the order.
    std::size_t RunSplit(std::size_t place, const PadStore& store) const;
    template <typename Take>
    void WalkTwoRuns(const PadStore& store, std::size_t first, std::size_t last, Take&& take) const;
    // One run again, unsorted: the later run copied behind the first. Throws
    // std::bad_alloc, and then the order is as it was.
    void JoinRuns();
    void CopyFrom(PadOrder& later, std::uint64_t shift);
    // Pads are walked to all over the blocks. A batch of them is loaded first,
    // with nothing waiting on each load, so that the core waits for many at
    // once instead of for each in turn. Prefetch hints a few pads ahead did
    // not do it: a virtual machine drops many of them.
    static constexpr std::size_t kBatch = 256;
    // Loads the pads of the entries from to to, their places grown by shift.
    static void LoadBatch(const PadStore& store, const Entry* entries, std::size_t from, std::size_t to,
                          std::uint64_t shift);
    // Lets go of the entries from entry on.
    void ReleaseFrom(std::size_t entry);

    PageMapping order_; // in pages that grow without copying: a std::vector would copy the entries
    std::size_t count_ = 0;
    PageMapping laterRun_;
    std::size_t laterCount_ = 0;
    std::uint64_t laterShift_ = 0; // what the later run's places grow by
    bool manyRecords_ = false;
    bool sorted_ = true;
    bool inAddedOrder_ = true;
};

template <typename Take>
void PadOrder::Walk(const PadStore& store, std::size_t first, std::size_t last, Take&& take) const
{
    assert(sorted_ && "Sort after the last Insert");
    assert(first <= last && last <= count_);
    if (laterCount_ != 0) {
        WalkTwoRuns(store, first, last, take);
        return;
    }
    const Entry* order = Order();
    for (std::size_t i = first; i < last; ++i) {
        if ((i - first) % kBatch == 0)
            LoadBatch(store, order, i, std::min(i + kBatch, last), 0);
        take(store.Packed(PlaceOf(order[i])));
    }
}

template <typename Take>
void PadOrder::WalkTwoRuns(const PadStore& store, std::size_t first, std::size_t last, Take&& take) const
{
    const Entry* order = Order();
    const Entry* later = LaterRun();
    const std::size_t count = count_ - laterCount_;
    std::size_t a = RunSplit(first, store);
    std::size_t b = first - a;
    std::size_t loadedA = a;
    std::size_t loadedB = b;
    for (std::size_t i = first; i < last; ++i) {
        if (a == loadedA && a < count) {
            loadedA = std::min(a + kBatch, count);
            LoadBatch(store, order, a, loadedA, 0);
        }
        if (b == loadedB && b < laterCount_) {
            loadedB = std::min(b + kBatch, laterCount_);
            LoadBatch(store, later, b, loadedB, laterShift_);
        }
        const Entry next = b < laterCount_ ? Shifted(later[b]) : Entry{};
        const bool firstRunGoes = b == laterCount_ || (a < count && Precedes(order[a], next, store));
        take(store.Packed(PlaceOf(firstRunGoes ? order[a] : next)));
        a += firstRunGoes;
        b += !firstRunGoes;
    }
}
