// Making the file an output is written to, unnamed where the file system allows, and naming it.
#include "platform/posix/temporary_file.hpp"

#include "platform/posix/create_error.hpp"
#include "platform/posix/interrupt_cleanup.hpp"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <utility>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTemporaryPrefix = ".circad2ipc-";
constexpr std::size_t kTemporaryLetters = 10;
constexpr int kNameAttempts = 100;

// ".circad2ipc-" and random letters: hidden, plainly ours, unguessable, and
// short enough for any folder. False, with errno set, when no randomness is
// to be had.
bool NewTemporaryName(std::string& name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kTemporaryLetters];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return false;
    name = kTemporaryPrefix;
    for (unsigned char byte : random)
        name += kLetters[byte % (sizeof kLetters - 1)];
    return true;
}

FileError NoTemporaryFile(const char* path, const Place& place, int errorNumber)
{
    return CreateError(path, FileError::Kind::NoTemporaryFile, place.folderPath, {}, errorNumber);
}

mode_t CreateMode(const Place& place)
{
    return place.exists ? 0600 : 0666;
}

// The unnamed file's name under /proc, which lets a user without the
// privilege to link a descriptor itself link the file it stands for.
std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed file in the folder; none where the file system makes no such
// file (older kernels say so with EISDIR or EINVAL), or where it could not
// be named at the commit for want of /proc.
FileResult<FileDescriptor> CreateUnnamed(const char* path, const Place& place)
{
    int fd = ::openat(place.folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, CreateMode(place));
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return FileDescriptor();
        return NoTemporaryFile(path, place, errno);
    }
    FileDescriptor file(fd);
    if (::faccessat(AT_FDCWD, DescriptorPath(fd).c_str(), F_OK, 0) != 0)
        return FileDescriptor();
    return file;
}

// A hidden file of a fresh name, armed for removal before it exists, with
// interrupts held, so that an interrupt can never leave it behind.
FileResult<TemporaryFile> CreateNamed(const char* path, const Place& place)
{
    TemporaryFile file;
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        if (!NewTemporaryName(file.name))
            return NoTemporaryFile(path, place, errno);
        InterruptsHeld held;
        file.armed = RemoveOnInterrupt(place.folder.Get(), file.name.c_str());
        int fd = ::openat(place.folder.Get(), file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          CreateMode(place));
        if (fd >= 0) {
            file.fd = FileDescriptor(fd);
            return file;
        }
        error = errno;
        KeepOnInterrupt(file.armed);
    }
    return NoTemporaryFile(path, place, error);
}

} // namespace

FileResult<TemporaryFile> CreateTemporary(const char* path, const Place& place)
{
    FileResult<FileDescriptor> unnamed = CreateUnnamed(path, place);
    if (!unnamed)
        return unnamed.Error();
    if (!unnamed->IsOpen())
        return CreateNamed(path, place);
    TemporaryFile file;
    file.fd = std::move(*unnamed);
    return file;
}

int LinkTemporary(int fd, int folder, std::string& name)
{
    std::string fresh;
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        if (!NewTemporaryName(fresh))
            return errno;
        // By the descriptor itself where this user has the privilege, else by its name under /proc.
        if (::linkat(fd, "", folder, fresh.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), folder, fresh.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = std::move(fresh);
            return 0;
        }
        error = errno;
    }
    return error;
}

std::string OldTemporaryFile(const Place& place)
{
    constexpr time_t kDay = 24 * 60 * 60;
    int fd = ::openat(place.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!folder) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    const time_t dayAgo = ::time(nullptr) - kDay;
    std::string found;
    while (const dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        struct stat status;
        if (name.size() == kTemporaryPrefix.size() + kTemporaryLetters && name.starts_with(kTemporaryPrefix) &&
            ::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            status.st_mtime < dayAgo) {
            found = JoinPath(place.folderPath, name);
            break;
        }
    }
    ::closedir(folder);
    return found;
}

