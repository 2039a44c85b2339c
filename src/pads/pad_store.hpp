// The packed pads, kept in large blocks that never move, in the order they came.
#pragma once

#include "pads/packed_pad.hpp"
#include "platform/page_mapping.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

// Each pad is packed (packed_pad.hpp) and appended to the last block. Blocks
// start small, for small boards in little memory, and double up to a whole
// number of huge pages. A pad's place is its block number times 2^32 plus its
// offset in the block: places grow with arrival.
class PadStore {
public:
    PadStore() = default;
    PadStore(const PadStore&) = delete;
    PadStore& operator=(const PadStore&) = delete;

    // Told before the first pad that many are to come, the store takes its
    // blocks in huge pages from the start. Small first ones would be filled a
    // small page at a time, and a page fault costs nearly as much for 4 KiB as
    // for 2 MiB, above all on a virtual machine. A small board keeps its small
    // first blocks.
    void PlanForManyRecords() { manyRecords_ = true; }
    bool PlannedForManyRecords() const { return manyRecords_; }
    std::size_t Size() const { return count_; }

    // Makes room for bytes more in the last block. Throws std::bad_alloc,
    // and then the store holds what it held.
    void MakeRoom(std::size_t bytes);
    // Packs pad where MakeRoom made room for PackedSize(pad) bytes; gives its place.
    std::uint64_t Add(const RoundedPad& pad);

    const unsigned char* Packed(std::uint64_t place) const
    {
        return BlockStart(static_cast<std::size_t>(place >> 32)) + (place & 0xFFFFFFFF);
    }

    // Room for later's blocks behind this store's. Throws std::bad_alloc, and
    // then both are as they were.
    void MakeRoomFor(const PadStore& later);
    // Takes later's blocks behind this store's, as if their pads were added
    // now; later is left empty. Gives what later's places grow by. Only after
    // MakeRoomFor(later).
    std::uint64_t TakeOver(PadStore& later);

    // Calls take with each packed pad from the first-th to the last-th (not
    // included) in the order of arrival: the walk starts in the block that
    // holds the first, and only within it passes pads by. Walks may run on
    // several threads at once.
    template <typename Take>
    void WalkInArrival(std::size_t first, std::size_t last, Take&& take) const
    {
        assert(first <= last && last <= count_);
        if (first == last)
            return;
        // The last block that starts at or before the first: a block left
        // empty by a failed insertion starts where the next one does.
        std::size_t block = static_cast<std::size_t>(
            std::upper_bound(blockFirsts_.begin(), blockFirsts_.end(), first) - blockFirsts_.begin() - 1);
        const unsigned char* packed = BlockStart(block);
        for (std::size_t passed = blockFirsts_[block]; passed < first; ++passed)
            packed += PackedBytes(packed);
        for (std::size_t left = last - first;;) {
            const unsigned char* end = BlockStart(block) + (block + 1 < blocks_.size() ? blockEnds_[block] : used_);
            for (; packed < end; packed += PackedBytes(packed)) {
                take(packed);
                if (--left == 0)
                    return;
            }
            packed = BlockStart(++block);
        }
    }

private:
    static constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
    static constexpr std::size_t kLargestBlockBytes = std::size_t{4} << 20;

    const unsigned char* BlockStart(std::size_t block) const
    {
        return static_cast<const unsigned char*>(blocks_[block].Data());
    }
    std::size_t BlockBytes(std::size_t block) const;

    std::vector<PageMapping> blocks_;
    std::size_t used_ = 0; // bytes taken in the last block
    std::vector<std::size_t> blockEnds_; // bytes taken in each block before the last
    std::vector<std::size_t> blockFirsts_; // the pads before each block
    std::size_t count_ = 0;
    bool manyRecords_ = false;
};
