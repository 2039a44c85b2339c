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
    if (referencesUsed_ == kMaxReferences)
        return;
    if (!references_.Data())
        references_ = PageMapping(kReferences * sizeof(Reference));
    auto* table = static_cast<Reference*>(references_.Data());
    std::uint64_t hash = HashPinField(reference, referenceLength);
    for (std::size_t i = hash % kReferences;; i = (i + 1) % kReferences) {
        Reference& entry = table[i];
        if (entry.hash == 0) {
            entry = {hash, line, pads.Size(), pads.Size()};
            ++referencesUsed_;
            first_ = &entry;
            return;
        }
        if (entry.hash != hash)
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
