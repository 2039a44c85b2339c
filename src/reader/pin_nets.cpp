// Looking up pins of a component, and of the earlier component of its reference, by hash.
#include "reader/pin_nets.hpp"

#include <cstring>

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
    if (first_)
        first_->endInsertion = pads.Size();
    ++generation_;
    pinsUsed_ = 0;
    first_ = nullptr;
    // A component without records is never looked up: it can contradict nothing.
    pending_ = referencesUsed_ < kMaxReferences;
    if (!pending_)
        return;
    if (!references_.Data())
        references_ = PageMapping(kReferences * sizeof(Reference));
    pendingHash_ = HashPinField(reference, referenceLength);
    pendingLine_ = line;
    pendingFirst_ = pads.Size();
}

void PinNets::LookUpReference(const PadSet& pads)
{
    pending_ = false;
    auto* table = static_cast<Reference*>(references_.Data());
    for (std::size_t i = pendingHash_ % kReferences;; i = (i + 1) % kReferences) {
        Reference& entry = table[i];
        if (entry.hash == 0) {
            entry = {pendingHash_, pendingLine_, pendingFirst_, pendingFirst_};
            ++referencesUsed_;
            first_ = &entry;
            return;
        }
        if (entry.hash != pendingHash_)
            continue;
        // A reference seen before: this component starts with the pins of the first that had it.
        for (std::uint64_t insertion = entry.firstInsertion; insertion < entry.endInsertion; ++insertion) {
            PadSet::PinAndNet earlier = pads.InsertedPinAndNet(insertion);
            bool isNew = false;
            if (!earlier.net.empty() && !FindPin(HashText(earlier.pin), insertion, entry.line, true, isNew))
                break;
        }
        return;
    }
}
