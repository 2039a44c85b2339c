// The order of the pads: keys made as they come, sorted in place, two sorted runs kept apart until walked.
#include "pads/pad_order.hpp"

#include "pads/key_radix_sort.hpp"

#include <cstring>
#include <new>

namespace {

constexpr std::size_t kKeyBytes = 24;

// Appends text and its zero byte to the key as far as it has room; gives the
// length of the whole run so far.
std::size_t AppendKeyText(unsigned char* key, std::size_t used, std::string_view text)
{
    if (used < kKeyBytes) {
        std::size_t take = std::min(text.size(), kKeyBytes - used);
        std::memcpy(key + used, text.data(), take); // the zero byte is already in the key
    }
    return used + text.size() + 1;
}

std::uint64_t BigEndianWord(const unsigned char* bytes)
{
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = word << 8 | bytes[i];
    return word;
}

} // namespace

void PadOrder::Grow(std::size_t entries)
{
    if (std::size_t capacity = order_.Bytes() / sizeof(Entry); entries > capacity)
        order_.Resize(std::max(entries, 2 * capacity) * sizeof(Entry));
}

void PadOrder::MakeRoom()
{
    if (laterCount_ != 0)
        JoinRuns();
    if (std::size_t capacity = order_.Bytes() / sizeof(Entry); count_ == capacity) {
        const std::size_t least = manyRecords_ ? PageMapping::kHugePageBytes / sizeof(Entry) : 1024;
        order_.Resize(std::max(2 * capacity, least) * sizeof(Entry));
    }
}

void PadOrder::Add(std::string_view net, std::string_view reference, std::string_view pin, std::uint64_t place)
{
    assert(laterCount_ == 0 && count_ < order_.Bytes() / sizeof(Entry) && "MakeRoom first");
    // net, reference and pin run together: a zero byte is smaller than every
    // other byte, so these bytes compare exactly as the three texts one by one.
    static_assert(kKeyBytes == kKeyWords * 8);
    unsigned char key[kKeyBytes] = {};
    std::size_t length = AppendKeyText(key, 0, net);
    length = AppendKeyText(key, length, reference);
    length = AppendKeyText(key, length, pin);
    Entry& entry = Order()[count_];
    for (std::size_t i = 0; i < kKeyWords; ++i)
        entry.key[i] = BigEndianWord(key + 8 * i);
    entry.place = place | (length > kKeyBytes ? kCutShort : 0);
    ++count_;
    sorted_ = false;
}

bool PadOrder::Precedes(const Entry& a, const Entry& b, const PadStore& store)
{
    for (std::size_t i = 0; i < kKeyWords; ++i) {
        if (a.key[i] != b.key[i])
            return a.key[i] < b.key[i];
    }
    // Equal keys are both whole or both cut short: a key holds its three
    // zero bytes exactly when it is whole.
    if (a.place & kCutShort) {
        if (int c = CompareTexts(store.Packed(PlaceOf(a)), store.Packed(PlaceOf(b))))
            return c < 0;
    }
    return a.place < b.place;
}

void PadOrder::Sort(const PadStore& store, std::stop_token stop)
{
    if (sorted_)
        return;
    inAddedOrder_ = count_ < 2;
    sorted_ = key_radix_sort::Sort(
        Order(), count_, 0, [&store](const Entry& a, const Entry& b) { return Precedes(a, b, store); }, stop);
}

void PadOrder::MakeRoomFor(PadOrder& later)
{
    // An order of two runs takes no third: each becomes one run again.
    if (laterCount_ != 0)
        JoinRuns();
    if (later.laterCount_ != 0)
        later.JoinRuns();
    if (!(sorted_ && later.sorted_ && count_ != 0))
        Grow(count_ + later.count_);
}

void PadOrder::TakeOver(PadOrder&& later, std::uint64_t shift)
{
    assert(laterCount_ == 0 && later.laterCount_ == 0 && "MakeRoomFor first");
    const bool bothSorted = sorted_ && later.sorted_ && count_ != 0;
    if (bothSorted) {
        laterRun_ = std::move(later.order_);
        laterCount_ = later.count_;
        laterShift_ = shift;
    } else {
        CopyFrom(later, shift);
    }
    count_ += later.count_;
    sorted_ = sorted_ && later.sorted_;
    inAddedOrder_ = !bothSorted && inAddedOrder_ && later.inAddedOrder_;
    later.order_ = PageMapping();
    later.count_ = 0;
    later.sorted_ = true;
    later.inAddedOrder_ = true;
}

void PadOrder::CopyFrom(PadOrder& later, std::uint64_t shift)
{
    Entry* to = Order() + count_;
    for (std::size_t end = later.count_; end > 0;) {
        const std::size_t begin = (end - 1) / kChunk * kChunk;
        const Entry* from = later.Order();
        for (std::size_t i = begin; i < end; ++i) {
            to[i] = from[i];
            to[i].place += shift;
        }
        end = begin;
        if (end > 0)
            later.ReleaseFrom(end);
    }
}

std::size_t PadOrder::RunSplit(std::size_t place, const PadStore& store) const
{
    // The first place entries take split of the first run's and place - split of the later's.
    const Entry* order = Order();
    const Entry* later = LaterRun();
    std::size_t split = place > laterCount_ ? place - laterCount_ : 0;
    for (std::size_t high = std::min(place, count_ - laterCount_); split < high;) {
        const std::size_t middle = split + (high - split) / 2;
        if (Precedes(order[middle], Shifted(later[place - middle - 1]), store))
            split = middle + 1;
        else
            high = middle;
    }
    return split;
}

void PadOrder::JoinRuns()
{
    const std::size_t first = count_ - laterCount_;
    Grow(count_);
    Entry* to = Order() + first;
    const Entry* from = LaterRun();
    for (std::size_t i = 0; i < laterCount_; ++i)
        to[i] = Shifted(from[i]);
    laterRun_ = PageMapping();
    laterCount_ = 0;
    laterShift_ = 0;
    sorted_ = false;
}

void PadOrder::ReleaseFrom(std::size_t entry)
{
    try {
        order_.Resize(entry * sizeof(Entry));
    } catch (const std::bad_alloc&) {
        // Only shrinking, which gives memory back; kept as it is where it cannot.
    }
}

void PadOrder::LoadBatch(const PadStore& store, const Entry* entries, std::size_t from, std::size_t to,
                         std::uint64_t shift)
{
    unsigned char sink = 0;
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char* packed = store.Packed(PlaceOf(entries[i]) + shift);
        sink ^= packed[0];
        __builtin_prefetch(packed + 63);
    }
    asm volatile("" : : "r"(sink));
}
