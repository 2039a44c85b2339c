// The replaced global operator new behind AllocationWatch, and the process's thread count.
#include "support/allocation_watch.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

thread_local bool watching = false;
thread_local std::size_t made = 0;
thread_local std::size_t succeeding = AllocationWatch::kNoFailure;
thread_local int threadsAtFirstFailure = 0;

void* Allocate(std::size_t size) noexcept
{
    if (watching && made++ >= succeeding) {
        if (threadsAtFirstFailure == 0)
            threadsAtFirstFailure = ThreadCount();
        return nullptr;
    }
    return std::malloc(size ? size : 1);
}

// The aligned forms, as memory resources use them.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    if (watching && made++ >= succeeding) {
        if (threadsAtFirstFailure == 0)
            threadsAtFirstFailure = ThreadCount();
        return nullptr;
    }
    const auto align = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) / align * align);
}

} // namespace

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* memory = AllocateAligned(size, alignment))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

// Every allocating form of new goes through Allocate, and each is paired with
// its own delete, so the sanitizer's own operators never see memory of these.
void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

AllocationWatch::AllocationWatch(std::size_t succeedingAllocations)
{
    made = 0;
    succeeding = succeedingAllocations;
    threadsAtFirstFailure = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch()
{
    watching = false;
}

std::size_t AllocationWatch::Made() const
{
    return made;
}

int AllocationWatch::ThreadsAtFirstFailure() const
{
    return threadsAtFirstFailure;
}

// Read with plain system calls: it is called from operator new.
int ThreadCount()
{
    char status[8192];
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t length = ::read(fd, status, sizeof status - 1);
    ::close(fd);
    if (length <= 0)
        return -1;
    status[length] = '\0';
    const char* line = std::strstr(status, "\nThreads:");
    return line ? std::atoi(line + std::strlen("\nThreads:")) : -1;
}

int ThreadCountOnceSettled(int count)
{
    int now = ThreadCount();
    for (int tries = 0; tries < 5000 && now != count; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = ThreadCount();
    }
    return now;
}
