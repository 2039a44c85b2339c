// The pad set: each record stored packed, given its entry in the order, counted by kind.
#include "pads/pad_set.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

unsigned PadSet::Insert(const PadRecord& record)
{
    const RoundedPad pad = RoundPad(record);
    // Room first, in the store and in the order, so a failure leaves the set as it was.
    store_.MakeRoom(PackedSize(pad));
    order_.MakeRoom();
    const std::uint64_t place = store_.Add(pad);
    order_.Add(pad.net, pad.reference, pad.pin, place);
    ++kindCounts_[static_cast<std::size_t>(pad.kind)];
    netCountCache_.reset();
    return pad.wideFields != 0 ? firstWide_.Note(place, pad.wideFields, store_) : 0;
}

unsigned PadSet::Append(PadSet&& later)
{
    if (later.Size() == 0)
        return 0;
    // Room first, so a failure leaves both sets as they were.
    order_.MakeRoomFor(later.order_);
    store_.MakeRoomFor(later.store_);
    const std::uint64_t shift = store_.TakeOver(later.store_);
    order_.TakeOver(std::move(later.order_), shift);
    for (std::size_t kind = 0; kind < std::size(kindCounts_); ++kind)
        kindCounts_[kind] += std::exchange(later.kindCounts_[kind], 0);
    netCountCache_.reset();
    later.netCountCache_.reset();
    return firstWide_.TakeOver(later.firstWide_, shift, store_);
}

PadSet::Nets PadSet::CountNets() const
{
    if (netCountCache_)
        return *netCountCache_;
    // The records come by net: a new net is one unlike the record's before it.
    // Only the nets are read.
    Nets nets;
    std::string_view previous;
    order_.Walk(store_, 0, Size(), [&](const unsigned char* packed) {
        std::string_view net = PinAndNetOf(packed).net;
        if (net.empty()) {
            ++nets.withoutNet;
        } else if (net != previous) {
            ++nets.named;
            previous = net;
        }
    });
    netCountCache_ = nets;
    return nets;
}
