// One pin on two nets: a reference and pin recorded with two nets, in one component or in two of one reference.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/page_mapping.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
// from the pad set and compared, so most pads cost one lookup. A component whose
// reference an earlier component had starts with that component's pins.
//
// Fixed in size: a component's pins beyond 1536, and references beyond 24,576,
// go unchecked. The references' table is mapped at the first component; only
// components with records enter it.
class PinNets {
public:
    struct Conflict {
        bool found = false;
        std::string_view otherNet;
        std::uint64_t otherLine = 0;  // of the earlier pad, or of the earlier component's line
        bool otherComponent = false; // the earlier record is another component's of the same reference
    };

    // A component with this reference opens on line; its records are the next ones inserted into pads.
    void OpenComponent(const char (&reference)[kPinFieldSize], std::size_t referenceLength, std::uint64_t line,
                       const PadSet& pads);
    // The record just inserted into pads, of the open component, read on line.
    Conflict Recorded(const char (&pin)[kPinFieldSize], std::size_t pinLength, std::string_view net,
                      std::uint64_t line, const PadSet& pads);

private:
    struct Pin {
        std::uint64_t hash;
        std::uint64_t insertion; // of the record that first had it
        std::uint64_t line;
        std::uint64_t generation; // of the component it belongs to
        bool otherComponent;
    };
    struct Reference {
        std::uint64_t hash;
        std::uint64_t line;           // of its first component's Component:: line
        std::uint64_t firstInsertion; // that component's records: [first, end)
        std::uint64_t endInsertion;
    };
    static constexpr std::size_t kPins = 2048;
    static constexpr std::size_t kMaxPins = kPins * 3 / 4;
    static constexpr std::size_t kReferences = std::size_t{1} << 15;
    static constexpr std::size_t kMaxReferences = kReferences * 3 / 4;

    // At the open component's first record: registers its reference, or, when an
    // earlier component had it, starts with that component's pins.
    void LookUpReference(const PadSet& pads);
    // The entry of this pin, or a new one for it; nullptr when the table is full.
    Pin* FindPin(std::uint64_t hash, std::uint64_t insertion, std::uint64_t line, bool otherComponent, bool& isNew);

    Pin pins_[kPins] = {};
    std::uint64_t generation_ = 0;
    std::size_t pinsUsed_ = 0;
    PageMapping references_;
    std::size_t referencesUsed_ = 0;
    Reference* first_ = nullptr; // the open component's entry when it is the first of its reference
    bool pending_ = false;       // the open component's reference is still to be looked up
    std::uint64_t pendingHash_ = 0;
    std::uint64_t pendingLine_ = 0;
    std::uint64_t pendingFirst_ = 0;
};

inline PinNets::Conflict PinNets::Recorded(const char (&pin)[kPinFieldSize], std::size_t pinLength, std::string_view net,
                                    std::uint64_t line, const PadSet& pads)
{
    if (pending_)
        LookUpReference(pads);
    std::uint64_t insertion = pads.Size() - 1;
    // A pad without a net connects nothing, so it cannot contradict another.
    if (net.empty())
        return {};
    bool isNew = false;
    Pin* entry = FindPin(HashPinField(pin, pinLength), insertion, line, false, isNew);
    if (!entry || isNew)
        return {};
    PadSet::PinAndNet earlier = pads.InsertedPinAndNet(entry->insertion);
    if (earlier.pin != std::string_view(pin, pinLength) || earlier.net == net)
        return {};
    return {true, earlier.net, entry->line, entry->otherComponent};
}

inline PinNets::Pin* PinNets::FindPin(std::uint64_t hash, std::uint64_t insertion, std::uint64_t line,
                               bool otherComponent, bool& isNew)
{
    for (std::size_t i = hash % kPins;; i = (i + 1) % kPins) {
        Pin& entry = pins_[i];
        if (entry.generation != generation_) {
            if (pinsUsed_ == kMaxPins)
                return nullptr;
            entry = {hash, insertion, line, generation_, otherComponent};
            ++pinsUsed_;
            isNew = true;
            return &entry;
        }
        if (entry.hash == hash)
            return &entry;
    }
}
