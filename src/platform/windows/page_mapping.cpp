// Reserving and releasing pages of memory with VirtualAlloc.
#include "platform/page_mapping.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <windows.h>

// Large pages need a privilege that ordinary users lack, so ordinary pages
// are taken: the results are the same, only filling them is slower.
PageMapping::PageMapping(std::size_t bytes)
{
    void* memory = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr)
        throw std::bad_alloc();
    memory_ = memory;
    bytes_ = bytes;
}

void PageMapping::Resize(std::size_t bytes)
{
    // Windows cannot move pages to a larger place, so they are copied there.
    PageMapping resized(bytes);
    if (memory_ != nullptr)
        std::memcpy(resized.memory_, memory_, std::min(bytes, bytes_));
    *this = std::move(resized);
}

void PageMapping::Unmap() noexcept
{
    if (memory_ != nullptr)
        ::VirtualFree(memory_, 0, MEM_RELEASE);
    memory_ = nullptr;
    bytes_ = 0;
}
