// The replaced global operator new behind AllocationWatch. The aligned memory
// and the thread count come from the system's part, allocation_watch_<system>.cpp.
#include "support/allocation_watch.hpp"
#include "support/allocation_watch_system.hpp"

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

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

// The aligned forms, as memory resources use them; their memory goes back
// through the aligned deletes alone.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    if (watching && made++ >= succeeding) {
        if (threadsAtFirstFailure == 0)
            threadsAtFirstFailure = ThreadCount();
        return nullptr;
    }
    return AllocateAlignedMemory(size, static_cast<std::size_t>(alignment));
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
    FreeAlignedMemory(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    FreeAlignedMemory(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    FreeAlignedMemory(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    FreeAlignedMemory(memory);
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

int ThreadCountOnceSettled(int count)
{
    int now = ThreadCount();
    for (int tries = 0; tries < 5000 && now != count; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = ThreadCount();
    }
    return now;
}
