// Closing an owned file descriptor.
#include "platform/file_descriptor.hpp"

#include "platform/descriptor_io.hpp"

bool FileDescriptor::Close() noexcept
{
    if (fd_ < 0)
        return true;
    return CloseDescriptor(Release());
}
