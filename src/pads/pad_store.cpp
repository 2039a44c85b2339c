// The blocks of packed pads: room made before each pad, a later store's blocks taken over whole.
#include "pads/pad_store.hpp"

#include <utility>

std::size_t PadStore::BlockBytes(std::size_t block) const
{
    constexpr std::size_t kDoublings = 6;
    static_assert(kFirstBlockBytes << kDoublings == kLargestBlockBytes);
    // Many pads start at a huge page.
    constexpr std::size_t kDoublingsToHugePage = 5;
    static_assert(kFirstBlockBytes << kDoublingsToHugePage == PageMapping::kHugePageBytes);
    return kFirstBlockBytes << std::min(block + (manyRecords_ ? kDoublingsToHugePage : 0), kDoublings);
}

void PadStore::MakeRoom(std::size_t bytes)
{
    if (!blocks_.empty() && blocks_.back().Bytes() - used_ >= bytes)
        return;
    blockEnds_.reserve(blocks_.size());
    blockFirsts_.reserve(blocks_.size() + 1);
    blocks_.emplace_back(BlockBytes(blocks_.size()));
    if (blocks_.size() > 1)
        blockEnds_.push_back(used_);
    blockFirsts_.push_back(count_);
    used_ = 0;
}

std::uint64_t PadStore::Add(const RoundedPad& pad)
{
    const std::uint64_t place = static_cast<std::uint64_t>(blocks_.size() - 1) << 32 | used_;
    Pack(pad, static_cast<unsigned char*>(blocks_.back().Data()) + used_);
    used_ += PackedSize(pad);
    ++count_;
    return place;
}

void PadStore::MakeRoomFor(const PadStore& later)
{
    const std::size_t blocks = blocks_.size() + later.blocks_.size();
    blocks_.reserve(blocks);
    blockEnds_.reserve(blocks);
    blockFirsts_.reserve(blocks);
}

std::uint64_t PadStore::TakeOver(PadStore& later)
{
    // Later's blocks come behind this store's, so its places rank after every one here.
    const std::uint64_t shift = static_cast<std::uint64_t>(blocks_.size()) << 32;
    // This store's last block is one before the last now: its end is kept, as MakeRoom keeps it.
    if (!blocks_.empty())
        blockEnds_.push_back(used_);
    blockEnds_.insert(blockEnds_.end(), later.blockEnds_.begin(), later.blockEnds_.end());
    for (std::size_t before : later.blockFirsts_)
        blockFirsts_.push_back(count_ + before);
    for (PageMapping& block : later.blocks_)
        blocks_.push_back(std::move(block));
    count_ += later.count_;
    used_ = later.used_;

    later.blocks_.clear();
    later.blockEnds_.clear();
    later.blockFirsts_.clear();
    later.count_ = 0;
    later.used_ = 0;
    return shift;
}
