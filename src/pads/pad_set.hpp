// Every recorded pad, visited in pad order: net, then reference, then pin.
#pragma once

#include "pads/pad_record.hpp"
#include "pads/rounded_pad.hpp"
#include "platform/page_mapping.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string_view>
#include <type_traits>
#include <vector>

// Texts compare byte by byte as unsigned values; records with equal keys are
// all kept and visited in the order of their insertion.
//
// Each record is kept as a packed copy: its numbers rounded as the netlist
// writes them, mostly in 16 bytes, and the bytes of its three texts, without
// the unused rest of the text fields, appended to large blocks that never
// move. That is about a thirteenth of the fixed-size record, and filling fresh
// memory is much of the cost of a large board. The visit unpacks each record
// into one working RoundedPad, valid until the visitor returns; its texts
// view the blocks and stay valid as long as the set.
//
// The order is a sort of compact keys made once, by Sort, after the last
// insertion and before the visit: a radix sort on their bytes, in place. A key
// holds the first 24 bytes of net, reference and pin run together, each with
// its zero byte, so most of the sort never touches the records; only keys
// equal in all 24 bytes with more behind them fall back to the texts.
class PadSet {
public:
    PadSet() = default;
    PadSet(const PadSet&) = delete;
    PadSet& operator=(const PadSet&) = delete;

    // Keeps the numbers rounded and the fields wider than their columns, as RoundPad gives them.
    // Returns the fields (BitOf each) that this record has wide and that no
    // record before it in pad order has: of the records so far, it is the one
    // a report of that field quotes.
    unsigned Insert(const PadRecord& record);
    // Told before the first Insert that many records are to come, the set
    // takes its blocks and its order in huge pages from the start. Small
    // first ones would be filled a small page at a time, and a page fault
    // costs nearly as much for 4 KiB as for 2 MiB, above all on a virtual
    // machine. A small board keeps its small first blocks.
    void PlanForManyRecords() { manyRecords_ = true; }
    std::size_t Size() const { return count_; }
    // Takes over the records of later as if they were inserted now, one by
    // one, in their order; later is left empty. Returns what Insert would
    // have for them together: the fields whose first wide record in pad
    // order is now one of later's. Where both sets are sorted, so is the
    // whole. Throws std::bad_alloc, leaving both as they were.
    unsigned Append(PadSet&& later);
    // The records of one kind, counted as they come.
    std::size_t Count(PadKind kind) const { return kindCounts_[static_cast<std::size_t>(kind)]; }

    // The pin and net of a record by its place in the order of insertion,
    // counted from 0; only before Sort, which reorders.
    struct PinAndNet {
        std::string_view pin;
        std::string_view net;
    };
    PinAndNet InsertedPinAndNet(std::size_t insertion) const;

    // Puts the records in pad order; needed after the last insertion, before
    // the visit. A large set is sorted on two threads. Takes little memory:
    // the entries are sorted in place.
    void Sort();
    // The same on the calling thread alone, for a set whose thread has the
    // other core's work to wait for. Gives up, leaving the set unsorted, once
    // stop is asked for.
    void Sort(std::stop_token stop);

    // The nets of a sorted set: the different net names of its records, and
    // the records without a net, each a net of its own (a pad connected to
    // nothing). Counted by a pass over the order on the first call and kept
    // until the next Insert; not while another thread visits the set.
    struct Nets {
        std::size_t named = 0;
        std::size_t withoutNet = 0; // records
        std::size_t Total() const { return named + withoutNet; }
    };
    Nets CountNets() const;

    // Only on a sorted set.
    template <typename Visit>
    void VisitInOrder(Visit&& visit) const
    {
        VisitInOrder(0, count_, visit);
    }

    // The records from place first to place last (not included) in the order;
    // only on a sorted set. Visits of the set may run on several threads at once.
    template <typename Visit>
    void VisitInOrder(std::size_t first, std::size_t last, Visit&& visit) const
    {
        RoundedPad pad;
        WalkOrder(first, last, [&](const unsigned char* packed) {
            Unpack(packed, pad);
            visit(static_cast<const RoundedPad&>(pad));
        });
    }

    // Every record in the order of insertion, before or after Sort: the
    // blocks read straight through, much faster than the visit in order.
    template <typename Visit>
    void VisitInArrival(Visit&& visit) const
    {
        VisitInArrival(0, count_, visit);
    }

    // The records from the first-th to the last-th (not included) in the
    // order of insertion: the walk starts in the block that holds the first,
    // and only within it passes records by. Visits of the set may run on
    // several threads at once.
    template <typename Visit>
    void VisitInArrival(std::size_t first, std::size_t last, Visit&& visit) const
    {
        assert(first <= last && last <= count_);
        if (first == last)
            return;
        // The last block that starts at or before the first: a block left
        // empty by a failed Insert starts where the next one does.
        std::size_t block = static_cast<std::size_t>(
            std::upper_bound(blockFirsts_.begin(), blockFirsts_.end(), first) - blockFirsts_.begin() - 1);
        const unsigned char* packed = BlockStart(block);
        for (std::size_t passed = blockFirsts_[block]; passed < first; ++passed)
            packed += PackedBytes(packed);
        RoundedPad pad;
        for (std::size_t left = last - first;;) {
            const unsigned char* end = BlockStart(block) + (block + 1 < blocks_.size() ? blockEnds_[block] : used_);
            for (; packed < end; packed += PackedBytes(packed)) {
                Unpack(packed, pad);
                visit(static_cast<const RoundedPad&>(pad));
                if (--left == 0)
                    return;
            }
            packed = BlockStart(++block);
        }
    }

private:
    // Blocks start small, for small boards in little memory, and double up to
    // a whole number of huge pages.
    static constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
    static constexpr std::size_t kLargestBlockBytes = std::size_t{4} << 20;
    static constexpr std::size_t kKeyWords = 3;
    // In place: set when the key does not hold all three texts.
    static constexpr std::uint64_t kCutShort = std::uint64_t{1} << 63;

    struct OrderEntry {
        std::uint64_t key[kKeyWords]; // big-endian, zero-filled behind the third zero byte
        // kCutShort, then the block number times 2^32 plus the offset in the
        // block: grows with arrival, so it also ranks equal keys.
        std::uint64_t place;
    };
    static_assert(std::is_trivially_copyable_v<OrderEntry>, "entries move with their pages");
    // One order copied into another goes from the back, this many entries at
    // a time, each let go once copied: the two never take much more memory
    // than one. The chunks are counted from the order's start, so that each is
    // whole huge pages, which go back without being split first.
    static constexpr std::size_t kOrderChunk = PageMapping::kHugePageBytes / sizeof(OrderEntry);

    const unsigned char* Packed(std::uint64_t place) const
    {
        return static_cast<const unsigned char*>(blocks_[(place & ~kCutShort) >> 32].Data()) +
               (place & 0xFFFF'FFFF);
    }
    const unsigned char* BlockStart(std::size_t block) const
    {
        return static_cast<const unsigned char*>(blocks_[block].Data());
    }
    OrderEntry* Order() const { return static_cast<OrderEntry*>(order_.Data()); }
    const OrderEntry* LaterRun() const { return static_cast<const OrderEntry*>(laterRun_.Data()); }

    // Calls take with each packed record from place first to place last in
    // the order, merging the two runs where there are two.
    template <typename Take>
    void WalkOrder(std::size_t first, std::size_t last, Take&& take) const
    {
        assert(sorted_ && "Sort after the last Insert");
        assert(first <= last && last <= count_);
        // Records are visited all over the blocks. A batch of them is loaded
        // first, with nothing waiting on each load, so that the core waits
        // for many at once instead of for each in turn. Prefetch hints a few
        // records ahead did not do it: a virtual machine drops many of them.
        constexpr std::size_t kBatch = 256;
        auto touch = [this](const OrderEntry* entries, std::size_t from, std::size_t to, std::uint64_t shift) {
            unsigned char sink = 0;
            for (std::size_t i = from; i < to; ++i) {
                const unsigned char* packed = Packed(entries[i].place + shift);
                sink ^= packed[0];
                __builtin_prefetch(packed + 63);
            }
            asm volatile("" : : "r"(sink));
        };
        const OrderEntry* order = Order();
        if (laterCount_ == 0) {
            for (std::size_t i = first; i < last; ++i) {
                if ((i - first) % kBatch == 0)
                    touch(order, i, std::min(i + kBatch, last), 0);
                take(Packed(order[i].place));
            }
            return;
        }
        const OrderEntry* later = LaterRun();
        const std::size_t count = count_ - laterCount_;
        std::size_t a = RunSplit(first);
        std::size_t b = first - a;
        std::size_t touchedA = a;
        std::size_t touchedB = b;
        for (std::size_t i = first; i < last; ++i) {
            if (a == touchedA && a < count) {
                const std::size_t to = std::min(a + kBatch, count);
                touch(order, a, to, 0);
                touchedA = to;
            }
            if (b == touchedB && b < laterCount_) {
                const std::size_t to = std::min(b + kBatch, laterCount_);
                touch(later, b, to, laterShift_);
                touchedB = to;
            }
            const OrderEntry next = b < laterCount_ ? Shifted(later[b]) : OrderEntry{};
            const bool firstRunGoes = b == laterCount_ || (a < count && Precedes(order[a], next));
            take(Packed(firstRunGoes ? order[a].place : next.place));
            a += firstRunGoes;
            b += !firstRunGoes;
        }
    }
    OrderEntry Shifted(OrderEntry entry) const
    {
        entry.place += laterShift_;
        return entry;
    }
    // How many of the first run's entries come among the first place ones of the order.
    std::size_t RunSplit(std::size_t place) const;
    // One run again, unsorted: the later run copied behind the first. Throws
    // std::bad_alloc, and then the set is as it was.
    void JoinRuns();
    static void Unpack(const unsigned char* packed, RoundedPad& pad);
    static std::size_t PackedBytes(const unsigned char* packed);

    std::size_t BlockBytes(std::size_t block) const;
    // Whether a comes before b in pad order: by key, then by the texts where
    // the key is cut short, then by place, which no two records share.
    bool Precedes(const OrderEntry& a, const OrderEntry& b) const;
    void CopyOrder(PadSet& later, std::uint64_t shift);
    // Lets go of the order's entries from entry on.
    void ReleaseOrderFrom(std::size_t entry);
    unsigned FirstWideInPadOrder(std::uint64_t place, unsigned wideFields);

    std::vector<PageMapping> blocks_;
    std::size_t used_ = 0; // bytes taken in the last block
    std::vector<std::size_t> blockEnds_; // bytes taken in each block before the last
    std::vector<std::size_t> blockFirsts_; // the records before each block
    // One entry per record, in pages that grow without copying: a std::vector
    // would copy the entries and fill fresh memory at every step.
    PageMapping order_;
    std::size_t count_ = 0;
    // A sorted set appended to a sorted one keeps its order as a second run,
    // merged with the first as they are walked: merging them once would move
    // every entry through memory twice. Its places rank after laterShift_.
    PageMapping laterRun_;
    std::size_t laterCount_ = 0;
    std::uint64_t laterShift_ = 0;
    std::size_t kindCounts_[static_cast<std::size_t>(PadKind::Through) + 1] = {}; // by PadKind
    // By RecordField: the place of the first record in pad order with the field wide.
    std::uint64_t firstWidePlaces_[kRecordFields] = {};
    unsigned wideFieldsSeen_ = 0;
    bool manyRecords_ = false;
    bool sorted_ = true;
    bool inInsertionOrder_ = true; // the order's entries stand as they were inserted
    mutable bool netsCounted_ = false;
    mutable Nets nets_;
};
