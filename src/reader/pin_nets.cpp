// Looking up pins of a component, and of the earlier components of its reference, by hash.
#include "reader/pin_nets.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace {

// The same hash of a text read back from the pad set, which may end where its block does.
std::uint64_t HashText(std::string_view text)
{
    char field[kPinFieldSize] = {};
    std::memcpy(field, text.data(), text.size());
    return HashPinField(field, text.size());
}

} // namespace

void PinNets::OpenComponent(const char (&reference)[kPinFieldSize], std::size_t referenceLength, std::uint64_t line,
                            const PadSet& pads)
{
    // Records come component by component: the one before ends here.
    if (reference_ && !repeated_)
        reference_->endInsertion = pads.Size();
    reference_ = nullptr;
    // A component without records is never looked up: it can contradict nothing.
    pending_ = true;
    referenceHash_ = HashPinField(reference, referenceLength);
    componentLine_ = line;
    componentFirst_ = pads.Size();
    padLines_.clear();
}

PinNets::Reference& PinNets::ReferenceSlot(std::uint64_t hash)
{
    auto* table = static_cast<Reference*>(references_.Data());
    std::size_t mask = referenceSlots_ - 1;
    for (std::size_t i = FirstSlot(hash, referenceSlots_);; i = (i + 1) & mask) {
        if (table[i].hash == 0 || table[i].hash == hash)
            return table[i];
    }
}

bool PinNets::Join(const PinNets& later, std::uint64_t laterRecords, std::uint64_t insertionOffset,
                   std::uint64_t lineOffset, bool recordsFollow)
{
    if (later.laterComponentCount_ != 0)
        return false;
    const auto* entries = static_cast<const Reference*>(later.references_.Data());
    for (std::size_t slot = 0; slot < later.referenceSlots_; ++slot) {
        if (entries[slot].hash != 0 && referenceSlots_ != 0 && ReferenceSlot(entries[slot].hash).hash != 0)
            return false;
    }
    if (!recordsFollow)
        return true;
    // This one's last component ends where later's records begin.
    if (reference_ && !repeated_)
        reference_->endInsertion = insertionOffset;
    for (std::size_t slot = 0; slot < later.referenceSlots_; ++slot) {
        Reference entry = entries[slot];
        if (entry.hash == 0)
            continue;
        // Later's last component ended with its records.
        if (&entries[slot] == later.reference_)
            entry.endInsertion = laterRecords;
        if (referencesUsed_ >= referenceSlots_ / 4 * 3)
            GrowReferences();
        ReferenceSlot(entry.hash) = {entry.hash, entry.line + lineOffset, entry.firstInsertion + insertionOffset,
                                     entry.endInsertion + insertionOffset};
        ++referencesUsed_;
    }
    reference_ = nullptr;
    repeated_ = false;
    pending_ = false;
    return true;
}

void PinNets::LookUpReference(const PadSet& pads)
{
    pending_ = false;
    if (referencesUsed_ >= referenceSlots_ / 4 * 3)
        GrowReferences();
    Reference& entry = ReferenceSlot(referenceHash_);
    if (entry.hash == 0) {
        entry = {referenceHash_, componentLine_, componentFirst_, componentFirst_};
        ++referencesUsed_;
        reference_ = &entry;
        repeated_ = false;
        componentPins_.ForgetBefore(componentFirst_);
        return;
    }
    reference_ = &entry;
    repeated_ = true;
    // The second component of a reference brings in the pins of the first, once;
    // from then on its components add their own pins as they come.
    for (std::uint64_t insertion = entry.firstInsertion; insertion < entry.endInsertion; ++insertion) {
        PadSet::PinAndNet earlier = pads.InsertedPinAndNet(insertion);
        if (!earlier.net.empty())
            repeatedPins_.FindOrAdd(WithReference(HashText(earlier.pin), referenceHash_), insertion, earlier.pin,
                                    pads);
    }
    entry.firstInsertion = entry.endInsertion;
    AddLaterComponent();
}

std::uint64_t PinNets::ComponentLineOf(std::uint64_t insertion, const PadSet& pads)
{
    if (insertion >= componentFirst_)
        return componentLine_;
    // Looked up ahead of the component's first record, which may not come.
    if (pending_)
        LookUpReference(pads);
    return EarlierComponentLine(insertion);
}

void PinNets::AddLaterComponent()
{
    if ((laterComponentCount_ + 1) * sizeof(LaterComponent) > laterComponents_.Bytes())
        laterComponents_.Resize(std::max(kFirstSlotCount * sizeof(LaterComponent), laterComponents_.Bytes() * 2));
    static_cast<LaterComponent*>(laterComponents_.Data())[laterComponentCount_++] = {componentFirst_, componentLine_};
}

std::uint64_t PinNets::EarlierComponentLine(std::uint64_t insertion) const
{
    if (insertion < reference_->endInsertion)
        return reference_->line;
    // The last component that begins at or before the record: components never overlap.
    auto* components = static_cast<const LaterComponent*>(laterComponents_.Data());
    auto startsAfter = [](std::uint64_t at, const LaterComponent& component) { return at < component.firstInsertion; };
    const LaterComponent* after =
        std::upper_bound(components, components + laterComponentCount_, insertion, startsAfter);
    assert(after != components);
    return after[-1].line;
}

void PinNets::GrowReferences()
{
    std::size_t slotCount = std::max(firstReferenceSlots_, referenceSlots_ * 2);
    PageMapping grown(slotCount * sizeof(Reference));
    auto* from = static_cast<const Reference*>(references_.Data());
    auto* to = static_cast<Reference*>(grown.Data());
    for (std::size_t slot = 0; slot < referenceSlots_; ++slot) {
        if (from[slot].hash == 0)
            continue;
        std::size_t i = FirstSlot(from[slot].hash, slotCount);
        while (to[i].hash != 0)
            i = (i + 1) & (slotCount - 1);
        to[i] = from[slot];
    }
    references_ = std::move(grown);
    referenceSlots_ = slotCount;
}

void PinNets::PinTable::Grow()
{
    std::size_t slotCount = std::max(kFirstSlotCount, slotCount_ * 2);
    PageMapping grown(slotCount * sizeof(Pin));
    auto* from = static_cast<const Pin*>(slots_.Data());
    auto* to = static_cast<Pin*>(grown.Data());
    for (std::size_t slot = 0; slot < slotCount_; ++slot) {
        if (from[slot].number < since_)
            continue;
        std::size_t i = FirstSlot(from[slot].hash, slotCount);
        while (to[i].number != 0)
            i = (i + 1) & (slotCount - 1);
        to[i] = from[slot];
    }
    slots_ = std::move(grown);
    slotCount_ = slotCount;
}
