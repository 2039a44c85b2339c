// Closing an owned file descriptor.
#include "platform/file_descriptor.hpp"

#include <unistd.h>

bool FileDescriptor::Close() noexcept
{
    if (fd_ < 0)
        return true;
    // Not retried on EINTR: Linux has released the descriptor by then, and
    // another thread may already have been given the same number.
    return ::close(Release()) == 0;
}
