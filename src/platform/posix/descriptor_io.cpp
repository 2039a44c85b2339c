// Reading and writing descriptors with the POSIX calls.
#include "platform/descriptor_io.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenForReading(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::int64_t ReadDescriptor(int fd, char* into, std::size_t bytes, std::int64_t offset)
{
    for (;;) {
        ssize_t got = offset < 0 ? ::read(fd, into, bytes) : ::pread(fd, into, bytes, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        // A non-blocking descriptor's flags belong to every process that shares
        // it, so they are left as they are and the read waits here instead.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
                return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

std::int64_t WriteDescriptor(int fd, const char* from, std::size_t bytes)
{
    for (;;) {
        ssize_t put = ::write(fd, from, bytes);
        if (put >= 0 || errno != EINTR)
            return put;
    }
}

std::optional<std::uint64_t> RegularFileBytes(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

std::int64_t DescriptorPosition(int fd)
{
    return ::lseek(fd, 0, SEEK_CUR);
}

int DuplicateDescriptor(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

int OpenSecondReader(int fd)
{
    // pread never moves the shared position, so a plain copy serves.
    return DuplicateDescriptor(fd);
}

bool SyncFile(int fd)
{
    return ::fsync(fd) == 0;
}

bool CloseDescriptor(int fd)
{
    // Not retried on EINTR: Linux has released the descriptor by then, and
    // another thread may already have been given the same number.
    return ::close(fd) == 0;
}
