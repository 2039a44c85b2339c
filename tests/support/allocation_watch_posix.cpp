// Aligned memory and the process's thread count on Linux: std::aligned_alloc and /proc.
#include "support/allocation_watch.hpp"
#include "support/allocation_watch_system.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void* AllocateAlignedMemory(std::size_t size, std::size_t alignment) noexcept
{
    // std::aligned_alloc takes only whole multiples of the alignment.
    return std::aligned_alloc(alignment, (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment);
}

void FreeAlignedMemory(void* memory) noexcept
{
    std::free(memory);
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
