// Opening the outputs that are written in place: descriptors by name, standard streams, devices, FIFOs.
#include "platform/posix/output_device.hpp"

#include "platform/posix/create_error.hpp"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "/dev/fd/N" and "/proc/self/fd/N" name a descriptor of this process;
// replacing the file behind it would lose what the caller's redirection meant
// (">> log" keeps the log). -1 for any other path.
int DescriptorNamed(std::string_view path)
{
    for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(folder) || path.size() == folder.size())
            continue;
        int fd = -1;
        auto [end, error] = std::from_chars(path.data() + folder.size(), path.data() + path.size(), fd);
        if (error == std::errc() && end == path.data() + path.size())
            return fd;
    }
    return -1;
}

// Standard output or error, when path leads to the file open there, however
// it is spelled; -1 otherwise.
int StandardStreamAt(const char* path)
{
    struct stat target;
    if (::stat(path, &target) != 0)
        return -1;
    for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open;
        if (::fstat(stream, &open) == 0 && open.st_dev == target.st_dev && open.st_ino == target.st_ino)
            return stream;
    }
    return -1;
}

std::string_view KindOfFile(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "neither a regular file nor a character device";
    }
}

} // namespace

FileResult<FileDescriptor> DescriptorAt(const char* path, OutputNaming naming)
{
    int named = DescriptorNamed(path);
    if (named < 0 && naming == OutputNaming::Given)
        named = StandardStreamAt(path);
    if (named < 0)
        return FileDescriptor();
    int fd = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return CreateError(path, errno);
    return FileDescriptor(fd);
}

// An existing file that is not a regular one: a character device or a FIFO,
// written as it is; any other kind is refused. Opened without waiting, so a
// FIFO nobody reads is refused instead of hanging the run.
FileResult<FileDescriptor> OpenDevice(const char* path, const Place& place)
{
    const mode_t mode = place.status.st_mode;
    if (S_ISDIR(mode))
        return CreateError(path, EISDIR);
    if (!S_ISCHR(mode) && !S_ISFIFO(mode))
        return CreateError(path, FileError::Kind::Unwritable, {}, KindOfFile(mode));
    if (FileResult<void> planted = RefusePlanted(path, place); S_ISFIFO(mode) && !planted)
        return planted.Error();
    int fd = ::openat(place.folder.Get(), place.name.c_str(),
                      O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(place.status.st_mode))
            return CreateError(path, FileError::Kind::FifoWithoutReader);
        return CreateError(path, errno);
    }
    FileDescriptor device(fd);
    struct stat opened;
    if (::fstat(fd, &opened) != 0)
        return CreateError(path, errno);
    // Swapped for another kind of file between the look and the open.
    if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode))
        return CreateError(path, FileError::Kind::Unwritable, {}, KindOfFile(opened.st_mode));
    // From here on a slow reader makes the writes wait, as they should.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return CreateError(path, errno);
    return device;
}

