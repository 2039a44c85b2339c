// Mapping, resizing and unmapping pages of memory, with huge pages advised.
#include "platform/page_mapping.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {

// Only advice: without huge pages the memory works the same, just slower to
// fill. The whole mapping is advised, never a part, which would split it in
// pieces that could no longer be resized as one.
void AdviseHugePages(void* memory, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes >= PageMapping::kHugePageBytes)
        ::madvise(memory, bytes, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace

PageMapping::PageMapping(std::size_t bytes)
{
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    AdviseHugePages(memory, bytes);
    memory_ = memory;
    bytes_ = bytes;
}

void PageMapping::Resize(std::size_t bytes)
{
    if (memory_ == nullptr) {
        *this = PageMapping(bytes);
        return;
    }
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not follow mremap: pages moved away would keep
    // their old owner's accesses and be blamed on the next mapping there.
    PageMapping resizedCopy(bytes);
    std::memcpy(resizedCopy.memory_, memory_, std::min(bytes, bytes_));
    *this = std::move(resizedCopy);
#else
    void* resized = ::mremap(memory_, bytes_, bytes, MREMAP_MAYMOVE);
    if (resized == MAP_FAILED)
        throw std::bad_alloc();
    AdviseHugePages(resized, bytes);
    memory_ = resized;
    bytes_ = bytes;
#endif
}

void PageMapping::Unmap() noexcept
{
    if (memory_ != nullptr)
        ::munmap(memory_, bytes_);
    memory_ = nullptr;
    bytes_ = 0;
}
