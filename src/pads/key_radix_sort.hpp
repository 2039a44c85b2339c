// Radix sort in place of entries that carry a big-endian key, with a comparison for the ties.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stop_token>

// An entry holds key, an array of std::uint64_t words whose bytes, most
// significant first, rank the entries. The sort works on those bytes, most
// significant first, in place (American flag sort): no second array of
// entries, which for a large set would be a third of its memory again. Ranges
// that are small, or equal in every key byte, go to less, which must be a total
// order that agrees with the keys: the result is the one a comparison sort gives.
namespace key_radix_sort {

template <typename Entry>
constexpr std::size_t kKeyBytes = sizeof(Entry::key);
constexpr std::size_t kSmallRange = 64;

// Where each key byte value's bucket starts: bucket b is [starts[b], starts[b + 1]).
using BucketStarts = std::size_t[257];

// The first key byte from depth on where the range's entries differ, or kKeyBytes
// where they differ in none: bytes that every entry shares are skipped a word at a time.
template <typename Entry>
std::size_t FirstDifferingByte(const Entry* first, std::size_t count, std::size_t depth)
{
    for (std::size_t word = depth / 8; word < kKeyBytes<Entry> / 8; ++word) {
        std::uint64_t differing = 0;
        const std::uint64_t leading = first->key[word];
        for (std::size_t i = 1; i < count; ++i)
            differing |= first[i].key[word] ^ leading;
        // Bytes in front of depth are equal already: the range is one bucket of them.
        if (differing != 0)
            return word * 8 + static_cast<std::size_t>(std::countl_zero(differing)) / 8;
    }
    return kKeyBytes<Entry>;
}

// Parts the range by its first key byte from depth on where the entries differ
// into buckets, in place, and moves depth to that byte. False when the range
// is equal in every key byte from depth on, and nothing moved.
template <typename Entry>
bool PartByKeyByte(Entry* first, std::size_t count, std::size_t& depth, BucketStarts& starts)
{
    depth = FirstDifferingByte(first, count, depth);
    if (depth == kKeyBytes<Entry>)
        return false;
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

// Sorts the range, whose entries are equal in their key bytes before depth.
// Gives up between the buckets of the first byte it parts by once stop is
// asked for; true when the whole range is sorted.
template <typename Entry, typename Less>
bool Sort(Entry* first, std::size_t count, std::size_t depth, const Less& less,
          const std::stop_token& stop = std::stop_token())
{
    BucketStarts starts;
    if (count < kSmallRange || !PartByKeyByte(first, count, depth, starts)) {
        std::sort(first, first + count, less);
        return true;
    }
    for (std::size_t b = 0; b < 256; ++b) {
        if (stop.stop_requested())
            return false;
        if (std::size_t size = starts[b + 1] - starts[b]; size > 1)
            Sort(first + starts[b], size, depth + 1, less);
    }
    return true;
}

} // namespace key_radix_sort
