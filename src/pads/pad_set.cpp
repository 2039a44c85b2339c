// The pad set: packed copies of the records and their order by net, reference and pin.
#include "pads/pad_set.hpp"

#include "platform/helper_thread.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <stop_token>

namespace {

// Packed record: layer, kind, the lengths of reference, pin and net, the
// fields wider than their columns, the numbers, then the bytes of the three
// texts without zero bytes. The numbers
// are the rounded ones, in one of two forms: most pads fit the short one, two
// 32-bit centres and four 16-bit sizes, hole and rotation, with a bit each for
// a zero that keeps its minus sign; any other pad keeps six doubles.
constexpr std::size_t kLayer = 0;
constexpr std::size_t kForm = 1; // the kind, and kWideNumbers
constexpr std::size_t kNegativeZeros = 2;
constexpr std::size_t kReferenceLength = 3;
constexpr std::size_t kPinLength = 4;
constexpr std::size_t kNetLength = 5;
constexpr std::size_t kWideFields = 6;
constexpr std::size_t kHeaderBytes = 7; // the numbers follow
constexpr std::size_t kShortNumbersBytes = 2 * 4 + 4 * 2;
constexpr std::size_t kWideNumbersBytes = 6 * 8;
constexpr unsigned char kWideNumbers = 0x80;

std::size_t TextsOffset(const unsigned char* packed)
{
    return kHeaderBytes + (packed[kForm] & kWideNumbers ? kWideNumbersBytes : kShortNumbersBytes);
}

std::string_view NetOf(const unsigned char* packed)
{
    const char* texts = reinterpret_cast<const char*>(packed + TextsOffset(packed));
    return {texts + packed[kReferenceLength] + packed[kPinLength], packed[kNetLength]};
}

template <typename Number>
void Put(unsigned char* at, Number value)
{
    std::memcpy(at, &value, sizeof value);
}

template <typename Number>
Number Get(const unsigned char* at)
{
    Number value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Whether value, whole already, is kept exactly as a Number.
template <typename Number>
bool Fits(double value)
{
    return value >= std::numeric_limits<Number>::min() && value <= std::numeric_limits<Number>::max();
}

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

// Texts compare as unsigned bytes; one that is the beginning of the other comes first.
int CompareText(const unsigned char* a, std::size_t aLength, const unsigned char* b, std::size_t bLength)
{
    if (int c = std::memcmp(a, b, std::min(aLength, bLength)))
        return c;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// net, then reference, then pin of two packed records.
int CompareTexts(const unsigned char* a, const unsigned char* b)
{
    const unsigned char* aReference = a + TextsOffset(a);
    const unsigned char* bReference = b + TextsOffset(b);
    const unsigned char* aPin = aReference + a[kReferenceLength];
    const unsigned char* bPin = bReference + b[kReferenceLength];
    const unsigned char* aNet = aPin + a[kPinLength];
    const unsigned char* bNet = bPin + b[kPinLength];
    if (int c = CompareText(aNet, a[kNetLength], bNet, b[kNetLength]))
        return c;
    if (int c = CompareText(aReference, a[kReferenceLength], bReference, b[kReferenceLength]))
        return c;
    return CompareText(aPin, a[kPinLength], bPin, b[kPinLength]);
}

// Radix sort of the order entries on their key bytes, most significant first,
// in place (American flag sort): no second array of entries, which at this
// size would be a third of the set's memory again. Ranges that are small, or
// equal in every key byte, go to the full comparison, which also decides
// between equal keys; it is a total order, so the result is the one a
// comparison sort gives.
constexpr std::size_t kSmallRange = 64;

// Parts the range by its key byte at depth into buckets, in place; bytes that
// every entry shares are skipped first, a word at a time, and depth is moved
// to the byte that was used. Bucket b is [starts[b], starts[b + 1]). False
// when the range is equal in every key byte from depth on, and nothing moved.
template <typename Entry>
bool PartByKeyByte(Entry* first, std::size_t count, std::size_t& depth, std::size_t (&starts)[257])
{
    for (;;) {
        if (depth == kKeyBytes)
            return false;
        std::size_t word = depth / 8;
        std::uint64_t differing = 0;
        const std::uint64_t leading = first->key[word];
        for (std::size_t i = 1; i < count; ++i)
            differing |= first[i].key[word] ^ leading;
        // Bytes in front of depth are equal already: the range is one bucket of them.
        if (differing == 0) {
            depth = (word + 1) * 8;
            continue;
        }
        depth = word * 8 + static_cast<std::size_t>(std::countl_zero(differing)) / 8;
        break;
    }

    const unsigned shift = 56 - 8 * static_cast<unsigned>(depth % 8);
    const std::size_t word = depth / 8;
    auto digit = [&](const Entry& entry) { return static_cast<std::size_t>(entry.key[word] >> shift & 0xFF); };

    std::fill(std::begin(starts), std::end(starts), 0);
    for (std::size_t i = 0; i < count; ++i)
        ++starts[digit(first[i]) + 1];
    for (std::size_t b = 0; b < 256; ++b)
        starts[b + 1] += starts[b];
    std::size_t next[256];
    std::copy(starts, starts + 256, next);
    for (std::size_t b = 0; b < 256; ++b) {
        while (next[b] < starts[b + 1]) {
            Entry moving = first[next[b]];
            for (std::size_t d = digit(moving); d != b; d = digit(moving))
                std::swap(moving, first[next[d]++]);
            first[next[b]++] = moving;
        }
    }
    return true;
}

template <typename Entry, typename Less>
void RadixSort(Entry* first, std::size_t count, std::size_t depth, const Less& less)
{
    std::size_t starts[257];
    if (count < kSmallRange || !PartByKeyByte(first, count, depth, starts)) {
        std::sort(first, first + count, less);
        return;
    }
    for (std::size_t b = 0; b < 256; ++b) {
        if (std::size_t size = starts[b + 1] - starts[b]; size > 1)
            RadixSort(first + starts[b], size, depth + 1, less);
    }
}

// The same, but given up between the buckets of the first byte once stop is
// asked for; true when the whole range is sorted.
template <typename Entry, typename Less>
bool RadixSortUnlessStopped(Entry* first, std::size_t count, const Less& less, const std::stop_token& stop)
{
    std::size_t starts[257];
    std::size_t depth = 0;
    if (count < kSmallRange || !PartByKeyByte(first, count, depth, starts)) {
        std::sort(first, first + count, less);
        return true;
    }
    for (std::size_t b = 0; b < 256; ++b) {
        if (stop.stop_requested())
            return false;
        if (std::size_t size = starts[b + 1] - starts[b]; size > 1)
            RadixSort(first + starts[b], size, depth + 1, less);
    }
    return true;
}

// A range left to sort from its key byte at depth on.
template <typename Entry>
struct SortTask {
    Entry* first;
    std::size_t count;
    std::size_t depth;
};

// Parts the range until each piece holds at most largest entries, or can be
// parted no further; the pieces are the tasks.
template <typename Entry>
void PartIntoTasks(Entry* first, std::size_t count, std::size_t depth, std::size_t largest,
                   std::vector<SortTask<Entry>>& tasks)
{
    std::size_t starts[257];
    if (count <= largest || !PartByKeyByte(first, count, depth, starts)) {
        tasks.push_back({first, count, depth});
        return;
    }
    for (std::size_t b = 0; b < 256; ++b) {
        if (std::size_t size = starts[b + 1] - starts[b]; size > 1)
            PartIntoTasks(first + starts[b], size, depth + 1, largest, tasks);
    }
}

// A large range is parted here into pieces of at most a sixteenth, which a
// second thread and this one then sort, the largest first, each taking the
// next piece left. Pieces that small keep this thread's wait short when the
// other gets less of a core. Without a thread or memory for the list, all of
// it is sorted here.
template <typename Entry, typename Less>
void RadixSortOnTwoThreads(Entry* first, std::size_t count, const Less& less)
{
    constexpr std::size_t kLeastForTwo = std::size_t{1} << 16;
    if (count < kLeastForTwo) {
        RadixSort(first, count, 0, less);
        return;
    }
    std::vector<SortTask<Entry>> tasks;
    try {
        PartIntoTasks(first, count, 0, count / 16, tasks);
    } catch (const std::bad_alloc&) {
        // Parting moved entries only within their buckets: sorting the whole still gives the order.
        RadixSort(first, count, 0, less);
        return;
    }
    std::sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < tasks.size();)
            RadixSort(tasks[i].first, tasks[i].count, tasks[i].depth, less);
    };
    // Joined when it goes, once this thread has run out of pieces too.
    HelperThread helper(work);
    work();
}

} // namespace

std::size_t PadSet::BlockBytes(std::size_t block) const
{
    constexpr std::size_t kDoublings = 6;
    static_assert(kFirstBlockBytes << kDoublings == kLargestBlockBytes);
    // Many records start at a huge page.
    constexpr std::size_t kDoublingsToHugePage = 5;
    static_assert(kFirstBlockBytes << kDoublingsToHugePage == PageMapping::kHugePageBytes);
    return kFirstBlockBytes << std::min(block + (manyRecords_ ? kDoublingsToHugePage : 0), kDoublings);
}

unsigned PadSet::Insert(const PadRecord& record)
{
    if (laterCount_ != 0)
        JoinRuns();
    const RoundedPad pad = RoundPad(record);
    const double numbers[] = {pad.centerXThou, pad.centerYThou,      pad.sizeXThou,
                              pad.sizeYThou,   pad.holeDiameterThou, pad.rotationDegrees};
    bool wide = !Fits<std::int32_t>(pad.centerXThou) || !Fits<std::int32_t>(pad.centerYThou);
    for (std::size_t i = 2; i < std::size(numbers); ++i)
        wide = wide || !Fits<std::int16_t>(numbers[i]);
    std::size_t size = kHeaderBytes + (wide ? kWideNumbersBytes : kShortNumbersBytes) + pad.reference.size() +
                       pad.pin.size() + pad.net.size();

    // Room first, in the blocks and in the order, so a failure leaves the set as it was.
    if (blocks_.empty() || blocks_.back().Bytes() - used_ < size) {
        blockEnds_.reserve(blocks_.size());
        blockFirsts_.reserve(blocks_.size() + 1);
        blocks_.emplace_back(BlockBytes(blocks_.size()));
        if (blocks_.size() > 1)
            blockEnds_.push_back(used_);
        blockFirsts_.push_back(count_);
        used_ = 0;
    }
    if (std::size_t capacity = order_.Bytes() / sizeof(OrderEntry); count_ == capacity) {
        const std::size_t least = manyRecords_ ? PageMapping::kHugePageBytes / sizeof(OrderEntry) : 1024;
        order_.Resize(std::max(2 * capacity, least) * sizeof(OrderEntry));
    }

    unsigned char* packed = static_cast<unsigned char*>(blocks_.back().Data()) + used_;
    packed[kLayer] = static_cast<unsigned char>(pad.layer);
    packed[kForm] = static_cast<unsigned char>(static_cast<unsigned>(pad.kind) | (wide ? kWideNumbers : 0u));
    packed[kReferenceLength] = static_cast<unsigned char>(pad.reference.size());
    packed[kPinLength] = static_cast<unsigned char>(pad.pin.size());
    packed[kNetLength] = static_cast<unsigned char>(pad.net.size());
    packed[kWideFields] = pad.wideFields;
    unsigned char* at = packed + kHeaderBytes;
    unsigned negativeZeros = 0;
    if (wide) {
        for (double number : numbers) {
            Put(at, number);
            at += sizeof number;
        }
    } else {
        for (std::size_t i = 0; i < std::size(numbers); ++i) {
            if (numbers[i] == 0 && std::signbit(numbers[i]))
                negativeZeros |= 1u << i;
        }
        Put(at, static_cast<std::int32_t>(pad.centerXThou));
        Put(at + 4, static_cast<std::int32_t>(pad.centerYThou));
        Put(at + 8, static_cast<std::int16_t>(pad.sizeXThou));
        Put(at + 10, static_cast<std::int16_t>(pad.sizeYThou));
        Put(at + 12, static_cast<std::int16_t>(pad.holeDiameterThou));
        Put(at + 14, static_cast<std::int16_t>(pad.rotationDegrees));
        at += kShortNumbersBytes;
    }
    packed[kNegativeZeros] = static_cast<unsigned char>(negativeZeros);
    std::memcpy(at, pad.reference.data(), pad.reference.size());
    at += pad.reference.size();
    std::memcpy(at, pad.pin.data(), pad.pin.size());
    at += pad.pin.size();
    std::memcpy(at, pad.net.data(), pad.net.size());

    // net, reference and pin run together: a zero byte is smaller than every
    // other byte, so these bytes compare exactly as the three texts one by one.
    static_assert(kKeyBytes == kKeyWords * 8);
    unsigned char key[kKeyBytes] = {};
    std::size_t length = AppendKeyText(key, 0, pad.net);
    length = AppendKeyText(key, length, pad.reference);
    length = AppendKeyText(key, length, pad.pin);
    OrderEntry& entry = Order()[count_];
    for (std::size_t i = 0; i < kKeyWords; ++i)
        entry.key[i] = BigEndianWord(key + 8 * i);
    const std::uint64_t place = (blocks_.size() - 1) << 32 | used_;
    entry.place = place;
    if (length > kKeyBytes)
        entry.place |= kCutShort;
    ++count_;
    ++kindCounts_[static_cast<std::size_t>(pad.kind)];
    used_ += size;
    sorted_ = false;
    netsCounted_ = false;
    return pad.wideFields != 0 ? FirstWideInPadOrder(place, pad.wideFields) : 0;
}

unsigned PadSet::Append(PadSet&& later)
{
    if (later.count_ == 0)
        return 0;
    unsigned laterFirst = 0;
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        const unsigned bit = BitOf(static_cast<RecordField>(field));
        if ((later.wideFieldsSeen_ & bit) == 0)
            continue;
        // On equal texts the earlier record, this set's, stays first.
        if ((wideFieldsSeen_ & bit) == 0 ||
            CompareTexts(later.Packed(later.firstWidePlaces_[field]), Packed(firstWidePlaces_[field])) < 0)
            laterFirst |= bit;
    }
    // A set of two runs takes no third: each becomes one run again.
    if (laterCount_ != 0)
        JoinRuns();
    if (later.laterCount_ != 0)
        later.JoinRuns();
    // Room first, so a failure leaves both sets as they were.
    const std::size_t count = count_ + later.count_;
    const bool bothSorted = sorted_ && later.sorted_ && count_ != 0;
    if (!bothSorted) {
        if (std::size_t capacity = order_.Bytes() / sizeof(OrderEntry); count > capacity)
            order_.Resize(std::max(count, 2 * capacity) * sizeof(OrderEntry));
    }
    blocks_.reserve(blocks_.size() + later.blocks_.size());
    blockEnds_.reserve(blocks_.size() + later.blocks_.size());
    blockFirsts_.reserve(blocks_.size() + later.blocks_.size());

    // Later's blocks come behind this set's, so its places rank after every one here.
    const std::uint64_t shift = static_cast<std::uint64_t>(blocks_.size()) << 32;
    // This set's last block is one before the last now: its end is kept, as Insert keeps it.
    if (!blocks_.empty())
        blockEnds_.push_back(used_);
    blockEnds_.insert(blockEnds_.end(), later.blockEnds_.begin(), later.blockEnds_.end());
    for (std::size_t before : later.blockFirsts_)
        blockFirsts_.push_back(count_ + before);
    for (PageMapping& block : later.blocks_)
        blocks_.push_back(std::move(block));
    if (bothSorted) {
        laterRun_ = std::move(later.order_);
        laterCount_ = later.count_;
        laterShift_ = shift;
    } else {
        CopyOrder(later, shift);
    }
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if ((laterFirst & BitOf(static_cast<RecordField>(field))) != 0)
            firstWidePlaces_[field] = later.firstWidePlaces_[field] + shift;
    }
    wideFieldsSeen_ |= later.wideFieldsSeen_;
    for (std::size_t kind = 0; kind < std::size(kindCounts_); ++kind)
        kindCounts_[kind] += later.kindCounts_[kind];
    count_ = count;
    used_ = later.used_;
    sorted_ = sorted_ && later.sorted_;
    inInsertionOrder_ = !bothSorted && inInsertionOrder_ && later.inInsertionOrder_;
    netsCounted_ = false;

    later.blocks_.clear();
    later.blockEnds_.clear();
    later.blockFirsts_.clear();
    later.order_ = PageMapping();
    later.count_ = 0;
    later.used_ = 0;
    std::fill(std::begin(later.kindCounts_), std::end(later.kindCounts_), 0);
    later.wideFieldsSeen_ = 0;
    later.sorted_ = true;
    later.inInsertionOrder_ = true;
    later.netsCounted_ = false;
    return laterFirst;
}

void PadSet::CopyOrder(PadSet& later, std::uint64_t shift)
{
    OrderEntry* to = Order() + count_;
    for (std::size_t end = later.count_; end > 0;) {
        const std::size_t begin = (end - 1) / kOrderChunk * kOrderChunk;
        const OrderEntry* from = later.Order();
        for (std::size_t i = begin; i < end; ++i) {
            to[i] = from[i];
            to[i].place += shift;
        }
        end = begin;
        if (end > 0)
            later.ReleaseOrderFrom(end);
    }
}

std::size_t PadSet::RunSplit(std::size_t place) const
{
    // The first place entries take split of the first run's and place - split of the later's.
    const OrderEntry* order = Order();
    const OrderEntry* later = LaterRun();
    std::size_t split = place > laterCount_ ? place - laterCount_ : 0;
    for (std::size_t high = std::min(place, count_ - laterCount_); split < high;) {
        const std::size_t middle = split + (high - split) / 2;
        if (Precedes(order[middle], Shifted(later[place - middle - 1])))
            split = middle + 1;
        else
            high = middle;
    }
    return split;
}

void PadSet::JoinRuns()
{
    const std::size_t first = count_ - laterCount_;
    if (std::size_t capacity = order_.Bytes() / sizeof(OrderEntry); count_ > capacity)
        order_.Resize(std::max(count_, 2 * capacity) * sizeof(OrderEntry));
    OrderEntry* to = Order() + first;
    const OrderEntry* from = LaterRun();
    for (std::size_t i = 0; i < laterCount_; ++i)
        to[i] = Shifted(from[i]);
    laterRun_ = PageMapping();
    laterCount_ = 0;
    laterShift_ = 0;
    sorted_ = false;
}

void PadSet::ReleaseOrderFrom(std::size_t entry)
{
    try {
        order_.Resize(entry * sizeof(OrderEntry));
    } catch (const std::bad_alloc&) {
        // Only shrinking, which gives memory back; kept as it is where it cannot.
    }
}

// Rare: only a record with a wide field comes here. A record equal in net,
// reference and pin to an earlier one comes after it, as the sort keeps them.
unsigned PadSet::FirstWideInPadOrder(std::uint64_t place, unsigned wideFields)
{
    unsigned first = 0;
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        const unsigned bit = BitOf(static_cast<RecordField>(field));
        if ((wideFields & bit) == 0)
            continue;
        if ((wideFieldsSeen_ & bit) != 0 && CompareTexts(Packed(place), Packed(firstWidePlaces_[field])) >= 0)
            continue;
        wideFieldsSeen_ |= bit;
        firstWidePlaces_[field] = place;
        first |= bit;
    }
    return first;
}

PadSet::PinAndNet PadSet::InsertedPinAndNet(std::size_t insertion) const
{
    assert(inInsertionOrder_ && insertion < count_);
    const unsigned char* packed = Packed(Order()[insertion].place);
    const char* pin = reinterpret_cast<const char*>(packed + TextsOffset(packed) + packed[kReferenceLength]);
    return {{pin, packed[kPinLength]}, {pin + packed[kPinLength], packed[kNetLength]}};
}

PadSet::Nets PadSet::CountNets() const
{
    assert(sorted_ && "Sort after the last Insert");
    if (netsCounted_)
        return nets_;
    // The records come by net: a new net is one unlike the record's before it.
    // Only the nets are read.
    Nets nets;
    std::string_view previous;
    WalkOrder(0, count_, [&](const unsigned char* packed) {
        std::string_view net = NetOf(packed);
        if (net.empty()) {
            ++nets.withoutNet;
        } else if (net != previous) {
            ++nets.named;
            previous = net;
        }
    });
    nets_ = nets;
    netsCounted_ = true;
    return nets;
}

std::size_t PadSet::PackedBytes(const unsigned char* packed)
{
    return TextsOffset(packed) + packed[kReferenceLength] + packed[kPinLength] + packed[kNetLength];
}

void PadSet::Unpack(const unsigned char* packed, RoundedPad& pad)
{
    pad.layer = static_cast<std::int8_t>(packed[kLayer]);
    pad.kind = static_cast<PadKind>(packed[kForm] & ~kWideNumbers);
    pad.wideFields = packed[kWideFields];
    double* const numbers[] = {&pad.centerXThou, &pad.centerYThou,      &pad.sizeXThou,
                               &pad.sizeYThou,   &pad.holeDiameterThou, &pad.rotationDegrees};
    const unsigned char* at = packed + kHeaderBytes;
    if (packed[kForm] & kWideNumbers) {
        for (double* number : numbers) {
            *number = Get<double>(at);
            at += sizeof(double);
        }
    } else {
        pad.centerXThou = Get<std::int32_t>(at);
        pad.centerYThou = Get<std::int32_t>(at + 4);
        pad.sizeXThou = Get<std::int16_t>(at + 8);
        pad.sizeYThou = Get<std::int16_t>(at + 10);
        pad.holeDiameterThou = Get<std::int16_t>(at + 12);
        pad.rotationDegrees = Get<std::int16_t>(at + 14);
        at += kShortNumbersBytes;
        for (unsigned zeros = packed[kNegativeZeros]; zeros != 0; zeros &= zeros - 1)
            *numbers[std::countr_zero(zeros)] = -0.0;
    }
    const char* text = reinterpret_cast<const char*>(at);
    pad.reference = {text, packed[kReferenceLength]};
    pad.pin = {text + packed[kReferenceLength], packed[kPinLength]};
    pad.net = {text + packed[kReferenceLength] + packed[kPinLength], packed[kNetLength]};
}

bool PadSet::Precedes(const OrderEntry& a, const OrderEntry& b) const
{
    for (std::size_t i = 0; i < kKeyWords; ++i) {
        if (a.key[i] != b.key[i])
            return a.key[i] < b.key[i];
    }
    // Equal keys are both whole or both cut short: a key holds its three
    // zero bytes exactly when it is whole.
    if (a.place & kCutShort) {
        if (int c = CompareTexts(Packed(a.place), Packed(b.place)))
            return c < 0;
    }
    return a.place < b.place;
}

void PadSet::Sort()
{
    if (sorted_)
        return;
    RadixSortOnTwoThreads(Order(), count_, [this](const OrderEntry& a, const OrderEntry& b) { return Precedes(a, b); });
    sorted_ = true;
    inInsertionOrder_ = count_ < 2;
}

void PadSet::Sort(std::stop_token stop)
{
    if (sorted_)
        return;
    inInsertionOrder_ = count_ < 2;
    sorted_ = RadixSortUnlessStopped(
        Order(), count_, [this](const OrderEntry& a, const OrderEntry& b) { return Precedes(a, b); }, stop);
}
