// Handing pages over from one owner to the next, on every system alike.
#include "platform/page_mapping.hpp"

#include <utility>

PageMapping::PageMapping(PageMapping&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), bytes_(std::exchange(other.bytes_, 0))
{
}

PageMapping& PageMapping::operator=(PageMapping&& other) noexcept
{
    if (this != &other) {
        Unmap();
        memory_ = std::exchange(other.memory_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

PageMapping::~PageMapping()
{
    Unmap();
}
