// Aligned memory and the process's thread count on Windows: _aligned_malloc and the system's process list.
#include "support/allocation_watch.hpp"
#include "support/allocation_watch_system.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <malloc.h>
#include <winternl.h>

// The C runtime has no std::aligned_alloc: its aligned blocks carry their own
// header, so they must go back through _aligned_free, never std::free.
void* AllocateAlignedMemory(std::size_t size, std::size_t alignment) noexcept
{
    return _aligned_malloc(size ? size : 1, alignment);
}

void FreeAlignedMemory(void* memory) noexcept
{
    _aligned_free(memory);
}

namespace {

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

} // namespace

// Every process with its thread count comes in one call, this one's picked
// out: a tenth of the time of a Toolhelp snapshot under Wine, where the fuzz
// replay counts once for each input. The buffer is the process heap's, as
// this is called from operator new.
int ThreadCount()
{
    const HANDLE heap = GetProcessHeap();
    const auto self = static_cast<ULONG_PTR>(GetCurrentProcessId());
    ULONG size = 256 * 1024;
    for (int tries = 0; tries < 8; ++tries) {
        void* buffer = HeapAlloc(heap, 0, size);
        if (buffer == nullptr)
            return -1;
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(SystemProcessInformation, buffer, size, &needed);
        int count = -1;
        if (NT_SUCCESS(status)) {
            auto* bytes = static_cast<const unsigned char*>(buffer);
            for (;;) {
                const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(bytes);
                if (reinterpret_cast<ULONG_PTR>(process->UniqueProcessId) == self) {
                    count = static_cast<int>(process->NumberOfThreads);
                    break;
                }
                if (process->NextEntryOffset == 0)
                    break;
                bytes += process->NextEntryOffset;
            }
        }
        HeapFree(heap, 0, buffer);
        if (status != kInfoLengthMismatch)
            return count;
        // Processes come and go between two calls: some room to spare.
        size = needed > size ? needed + 64 * 1024 : size * 2;
    }
    return -1;
}
