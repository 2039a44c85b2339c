// Every recorded pad, visited in pad order: net, then reference, then pin.
#pragma once

#include "pads/first_wide_records.hpp"
#include "pads/pad_order.hpp"
#include "pads/pad_record.hpp"
#include "pads/pad_store.hpp"
#include "pads/rounded_pad.hpp"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string_view>

// Texts compare byte by byte as unsigned values; records with equal keys are
// all kept and visited in the order of their insertion.
//
// Each record is kept packed in the store (pad_store.hpp): its numbers rounded
// as the netlist writes them, and the bytes of its texts, without the unused
// rest of the text fields; filling fresh memory is much of the cost of a large
// board. The visit unpacks each record into one working RoundedPad, valid
// until the visitor returns; its texts view the store and stay valid as long
// as the set. The order (pad_order.hpp) is sorted once, by Sort, after the
// last insertion and before the visit.
class PadSet {
public:
    PadSet() = default;
    PadSet(const PadSet&) = delete;
    PadSet& operator=(const PadSet&) = delete;

    // Keeps the numbers rounded and the fields wider than their columns, as RoundPad gives them.
    // Returns the fields (BitOf each) that this record has wide and that no
    // record before it in pad order has: of the records so far, it is the one
    // a report of that field quotes. Throws std::bad_alloc, and then the set
    // holds what it held.
    unsigned Insert(const PadRecord& record);
    // Told before the first Insert that many records are to come, the set
    // takes its memory in huge pages from the start (PadStore::PlanForManyRecords).
    void PlanForManyRecords()
    {
        store_.PlanForManyRecords();
        order_.PlanForManyRecords();
    }
    std::size_t Size() const { return store_.Size(); }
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
    using PinAndNet = PackedPinAndNet;
    PinAndNet InsertedPinAndNet(std::size_t insertion) const
    {
        return PinAndNetOf(store_.Packed(order_.AddedPlace(insertion)));
    }

    // Puts the records in pad order; needed after the last insertion, before
    // the visit. Takes little memory: the entries are sorted in place. A
    // second thread did not pay here (docs/performance.md).
    void Sort() { order_.Sort(store_); }
    // The same, given up, leaving the set unsorted, once stop is asked for.
    void Sort(std::stop_token stop) { order_.Sort(store_, stop); }

    // The nets of a sorted set: the different net names of its records, and
    // the records without a net, each a net of its own (a pad connected to
    // nothing). Counted by a pass over the order on the first call and kept
    // until the set changes; not while another thread visits the set.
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
        VisitInOrder(0, Size(), visit);
    }

    // The records from place first to place last (not included) in the order;
    // only on a sorted set. Visits of the set may run on several threads at once.
    template <typename Visit>
    void VisitInOrder(std::size_t first, std::size_t last, Visit&& visit) const
    {
        RoundedPad pad;
        order_.Walk(store_, first, last, [&](const unsigned char* packed) {
            Unpack(packed, pad);
            visit(static_cast<const RoundedPad&>(pad));
        });
    }

    // Every record in the order of insertion, before or after Sort: the
    // store read straight through, much faster than the visit in order.
    template <typename Visit>
    void VisitInArrival(Visit&& visit) const
    {
        VisitInArrival(0, Size(), visit);
    }

    // The records from the first-th to the last-th (not included) in the
    // order of insertion. Visits of the set may run on several threads at once.
    template <typename Visit>
    void VisitInArrival(std::size_t first, std::size_t last, Visit&& visit) const
    {
        RoundedPad pad;
        store_.WalkInArrival(first, last, [&](const unsigned char* packed) {
            Unpack(packed, pad);
            visit(static_cast<const RoundedPad&>(pad));
        });
    }

private:
    PadStore store_;
    PadOrder order_;
    FirstWideRecords firstWide_;
    std::size_t kindCounts_[static_cast<std::size_t>(PadKind::Through) + 1] = {}; // by PadKind
    // A cache of CountNets' pass over the order, emptied by every change of
    // the set: filled by a const call, hence mutable.
    mutable std::optional<Nets> netCountCache_;
};
