// Pages of memory of their own for large arrays that are filled once, front to back.
#pragma once

#include <cstddef>

// Mapped in huge pages where the system allows: filling them then takes one
// page fault per 2 MiB instead of one per 4 KiB, which on a virtual machine is
// much of the cost of touching fresh memory. Pages that are never touched take
// no memory. Growing moves the pages instead of copying what they hold, and
// only the new pages are filled (on Linux; Windows copies them, and gives
// ordinary pages, as large ones need a privilege).
//
// Moves but never copies; the pages are unmapped with their last owner. An
// empty mapping holds no pages and gives a null Data().
class PageMapping {
public:
    // A huge page, and the bytes of whole ones that hold bytes: a mapping of
    // whole huge pages starts on one, so each of them can be a huge page.
    static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
    static constexpr std::size_t RoundedToHugePages(std::size_t bytes)
    {
        return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    }

    PageMapping() = default;
    // Throws std::bad_alloc.
    explicit PageMapping(std::size_t bytes);
    PageMapping(PageMapping&& other) noexcept;
    PageMapping& operator=(PageMapping&& other) noexcept;
    ~PageMapping();

    void* Data() const { return memory_; }
    std::size_t Bytes() const { return bytes_; }

    // Grows or shrinks to bytes, keeping what the kept pages hold; an empty
    // mapping is mapped afresh. Throws std::bad_alloc, and then the pages are
    // as they were.
    void Resize(std::size_t bytes);

private:
    void Unmap() noexcept;

    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
};
