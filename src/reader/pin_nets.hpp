// One pin recorded twice, on one net or on two: a reference and pin met again, in one component or in any two of one reference.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/page_mapping.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The size of the reference and pin fields of a PadRecord.
inline constexpr std::size_t kPinFieldSize = sizeof(PadRecord::pin);
static_assert(sizeof(PadRecord::reference) == kPinFieldSize && kPinFieldSize % 8 == 0);

// A hash of a text of known length held in a field, a whole word at a time:
// the field has room for every word read, and the bytes behind the text are
// masked off. Never 0, which marks an empty slot.
inline std::uint64_t HashPinField(const char (&field)[kPinFieldSize], std::size_t length)
{
    std::uint64_t hash = length;
    for (std::size_t i = 0; i < length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, field + i, 8);
        if (length - i < 8)
            word &= (std::uint64_t{1} << (8 * (length - i))) - 1;
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return hash | 1;
}

// Follows the records as the component section inserts them. A pin is looked up
// by a hash of its name; only a pin seen before has its earlier record read back
// from the pad set and compared, so most pads cost one lookup.
//
// The pins of a component whose reference is new are forgotten when the next
// component opens: with distinct references, the memory kept is one entry per
// reference. When a reference comes a second time, the pins of its first
// component are read back once into a table that then keeps the pins of all
// its components, so every component of a reference is checked against all
// those before it, and each record is read back at most once. That table holds
// one entry for each pin name of each such reference.
//
// Every table grows as it fills, and memory that cannot be had throws
// std::bad_alloc. Only components with records enter the references' table.
class PinNets {
public:
    struct Conflict {
        bool found = false;
        bool sameNet = false; // the pin is written twice on one net; else it is on two nets
        std::string_view otherNet;
        std::uint64_t otherLine = 0;  // of the earlier pad, or of the earlier component's line
        bool otherComponent = false; // the earlier record is another component's of the same reference
    };

    // A component with this reference opens on line; its records are the next ones inserted into pads.
    void OpenComponent(const char (&reference)[kPinFieldSize], std::size_t referenceLength, std::uint64_t line,
                       const PadSet& pads);
    // Joins the index of the part read behind this one's: what later found
    // while following laterRecords records that pads now holds behind this
    // one's insertionOffset records, read lineOffset lines further on than
    // later counted, as if this one had followed them in turn. False, leaving
    // this as it was, when a reference of later's components came before, in
    // this one's or in later's own: only following them in turn compares
    // their pins. Where no record is to follow (recordsFollow false), only
    // that is found out.
    bool Join(const PinNets& later, std::uint64_t laterRecords, std::uint64_t insertionOffset,
              std::uint64_t lineOffset, bool recordsFollow);

    // Told before the first component that many are to come, the table of
    // references starts at a huge page instead of growing through small ones,
    // each filled a small page at a time (see PadSet::PlanForManyRecords).
    void PlanForManyReferences() { firstReferenceSlots_ = std::max(firstReferenceSlots_, kManyReferenceSlots); }

    // The line of the component that holds the record of that insertion, the
    // open component or an earlier one of its reference.
    std::uint64_t ComponentLineOf(std::uint64_t insertion, const PadSet& pads);

    // The record just inserted into pads, of the open component, read on line:
    // the earlier record of its reference and pin, when there is one on a net.
    Conflict Recorded(const char (&pin)[kPinFieldSize], std::size_t pinLength, std::string_view net,
                      std::uint64_t line, const PadSet& pads);

private:
    // The first record of a pin on a net. Its pin and net are read back from the
    // pad set, its line from the component it falls in.
    struct Pin {
        std::uint64_t hash;
        std::uint64_t number; // the record's insertion plus 1: 0 marks a slot never filled
    };

    // Pins by hash and name, doubling when three quarters full. A slot whose
    // record comes before since_ is empty, so raising since_ forgets every pin
    // at once without touching them.
    class PinTable {
    public:
        void ForgetBefore(std::uint64_t insertion)
        {
            since_ = insertion + 1;
            used_ = 0;
        }
        // The earlier pin of this hash and name, or nullptr when the pin is new
        // and now added with this record.
        const Pin* FindOrAdd(std::uint64_t hash, std::uint64_t insertion, std::string_view name, const PadSet& pads);

    private:
        void Grow();

        PageMapping slots_;
        std::size_t slotCount_ = 0; // 0 or a power of 2
        std::size_t used_ = 0;
        std::uint64_t since_ = 1;
    };

    // A reference is known by its hash: the pad set gives back no reference text.
    struct Reference {
        std::uint64_t hash;           // 0 marks an empty slot
        std::uint64_t line;           // of its first component's Component:: line
        std::uint64_t firstInsertion; // the first component's records not yet in repeatedPins_: [first, end)
        std::uint64_t endInsertion;   // and the end of the first component's records
    };

    // A component of a reference that came before, by the first of its records.
    struct LaterComponent {
        std::uint64_t firstInsertion;
        std::uint64_t line;
    };

    // At the open component's first record: registers its reference, or, when an
    // earlier component had it, switches to the pins of all its components.
    void LookUpReference(const PadSet& pads);
    void GrowReferences();
    // The slot of a reference's hash: its entry, or the empty slot it would take.
    Reference& ReferenceSlot(std::uint64_t hash);
    // The open component, of a reference that came before.
    void AddLaterComponent();
    // The Component:: line of an earlier component of the open one's reference, by one of its records.
    std::uint64_t EarlierComponentLine(std::uint64_t insertion) const;

    // Where a hash starts looking in a table of slotCount slots, a power of 2:
    // the lowest bit of a name's hash is always set.
    static std::size_t FirstSlot(std::uint64_t hash, std::size_t slotCount) { return (hash >> 1) & (slotCount - 1); }

    // A pin's hash in the table of repeated references: for one pin hash,
    // distinct references give distinct hashes, so a hash and a name match
    // only a pin of the same reference.
    static std::uint64_t WithReference(std::uint64_t pinHash, std::uint64_t referenceHash)
    {
        std::uint64_t hash = pinHash ^ (referenceHash * 0x9E3779B97F4A7C15ull);
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ull;
        return hash ^ (hash >> 32);
    }

    PinTable componentPins_; // of the open component, when its reference is new
    PinTable repeatedPins_;  // of every component of the references that came more than once
    // Tables start small, for small boards in little memory.
    static constexpr std::size_t kFirstSlotCount = 256;
    static constexpr std::size_t kManyReferenceSlots = PageMapping::kHugePageBytes / sizeof(Reference);
    PageMapping references_;
    std::size_t referenceSlots_ = 0; // 0 or a power of 2
    std::size_t firstReferenceSlots_ = kFirstSlotCount;
    std::size_t referencesUsed_ = 0;
    PageMapping laterComponents_; // in file order, so in the order of their records
    std::size_t laterComponentCount_ = 0;
    std::vector<std::uint64_t> padLines_; // of the open component's records, in order
    Reference* reference_ = nullptr;      // the open component's, once looked up
    bool repeated_ = false;               // the open component's reference came before
    bool pending_ = false;                // the open component's reference is still to be looked up
    std::uint64_t referenceHash_ = 0;
    std::uint64_t componentLine_ = 0;
    std::uint64_t componentFirst_ = 0; // the insertion of the open component's first record
};

inline PinNets::Conflict PinNets::Recorded(const char (&pin)[kPinFieldSize], std::size_t pinLength, std::string_view net,
                                    std::uint64_t line, const PadSet& pads)
{
    if (pending_)
        LookUpReference(pads);
    padLines_.push_back(line);
    // A pad without a net connects nothing, so it cannot contradict another.
    if (net.empty())
        return {};
    std::uint64_t hash = HashPinField(pin, pinLength);
    PinTable& table = repeated_ ? repeatedPins_ : componentPins_;
    if (repeated_)
        hash = WithReference(hash, referenceHash_);
    const Pin* earlier = table.FindOrAdd(hash, pads.Size() - 1, std::string_view(pin, pinLength), pads);
    if (!earlier)
        return {};
    std::uint64_t insertion = earlier->number - 1;
    std::string_view earlierNet = pads.InsertedPinAndNet(insertion).net;
    const bool sameNet = earlierNet == net;
    if (insertion >= componentFirst_)
        return {true, sameNet, earlierNet, padLines_[insertion - componentFirst_], false};
    return {true, sameNet, earlierNet, EarlierComponentLine(insertion), true};
}

inline const PinNets::Pin* PinNets::PinTable::FindOrAdd(std::uint64_t hash, std::uint64_t insertion,
                                                        std::string_view name, const PadSet& pads)
{
    if (used_ >= slotCount_ / 4 * 3)
        Grow();
    auto* slots = static_cast<Pin*>(slots_.Data());
    std::size_t mask = slotCount_ - 1;
    for (std::size_t i = FirstSlot(hash, slotCount_);; i = (i + 1) & mask) {
        Pin& slot = slots[i];
        if (slot.number < since_) {
            slot = {hash, insertion + 1};
            ++used_;
            return nullptr;
        }
        if (slot.hash == hash && pads.InsertedPinAndNet(slot.number - 1).pin == name)
            return &slot;
    }
}
