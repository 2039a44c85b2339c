// Writing beside the target and renaming over it, so no reader ever sees a torn file.
#include "platform/output_file.hpp"

#include "platform/interrupt_cleanup.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// As the kernel allows when it follows links itself.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at; it need not exist yet. Nothing
// when the chain is too long or a link cannot be read.
std::optional<std::string> FollowLinks(const char* path)
{
    std::string target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status;
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return target;
        char link[PATH_MAX];
        ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof link)
            return std::nullopt;
        std::string next(link, static_cast<std::size_t>(length));
        if (next.empty() || next.front() != '/')
            next = FolderOf(target) + "/" + next;
        target = std::move(next);
    }
    return std::nullopt;
}

// ".NAME.XXXXXX" beside the target: hidden, plainly ours, and unguessable.
int CreateTemporaryBeside(const std::string& target, std::string& temporary)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::size_t slash = target.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        temporary.assign(target, 0, nameStart);
        temporary += '.';
        temporary.append(target, nameStart);
        temporary += '.';
        for (unsigned char byte : random)
            temporary += kLetters[byte % (sizeof kLetters - 1)];
        // Armed before the file exists, with interrupts held, so an interrupt
        // can never leave it behind.
        InterruptsHeld held;
        if (!RemoveOnInterrupt(temporary.c_str()))
            return -1; // longer than any path the system takes
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        KeepOnInterrupt();
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

int OpenForWriting(const char* path, int extraFlags)
{
    int fd;
    do
        fd = ::open(path, O_WRONLY | O_CLOEXEC | extraFlags, 0666);
    while (fd < 0 && errno == EINTR); // a FIFO waits for its reader
    return fd;
}

// The cached pages of a file about to be replaced are of no more use. Dropped
// now, they are taken again for the new file as it is written, which on a
// large board is much cheaper than fresh memory. Only clean pages go, and the
// file stays as it is.
void DropCachedPages(const char* path)
{
    int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

} // namespace

OutputFile::OutputFile(FileDescriptor fd, Placement placement, std::string target, std::string temporary)
    : fd_(std::move(fd)), placement_(placement), target_(std::move(target)), temporary_(std::move(temporary))
{
    if (placement_ != Placement::Device)
        backgroundSync_ = std::make_unique<BackgroundSync>(fd_.Get());
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      backgroundSync_(std::move(other.backgroundSync_)),
      placement_(other.placement_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      settled_(std::exchange(other.settled_, true))
{
}

OutputFile::~OutputFile()
{
    if (!settled_)
        Abandon();
}

std::optional<OutputFile> OutputFile::Create(const char* path)
{
    std::optional<std::string> target = FollowLinks(path);
    if (!target) {
        errno = ELOOP;
        return std::nullopt;
    }

    struct stat existing;
    bool exists = ::stat(target->c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        int fd = OpenForWriting(target->c_str(), O_TRUNC);
        if (fd < 0)
            return std::nullopt;
        return OutputFile(FileDescriptor(fd), Placement::Device, *target, *target);
    }

    std::string temporary;
    int fd = CreateTemporaryBeside(*target, temporary);
    int temporaryError = errno;
    if (fd >= 0) {
        if (exists) {
            // A replaced netlist keeps its mode and, where we may, its owner.
            ::fchmod(fd, existing.st_mode & 07777);
            if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
                // Only a privileged user may give a file away; ours is fine too.
            }
            DropCachedPages(target->c_str());
        }
        return OutputFile(FileDescriptor(fd), Placement::Replace, std::move(*target), std::move(temporary));
    }
    if (!exists) {
        errno = temporaryError;
        return std::nullopt;
    }

    // The folder takes no new file, but the file itself may still be writable.
    {
        InterruptsHeld held;
        if (!RemoveOnInterrupt(target->c_str()))
            return std::nullopt;
        fd = OpenForWriting(target->c_str(), O_TRUNC);
        if (fd < 0) {
            KeepOnInterrupt();
            return std::nullopt;
        }
    }
    return OutputFile(FileDescriptor(fd), Placement::InPlace, *target, *target);
}

bool OutputFile::Commit()
{
    settled_ = true;
    if (placement_ == Placement::Device) {
        if (fd_.Close())
            return true;
        error_ = errno;
        return false;
    }
    backgroundSync_.reset();

    bool written = ::fsync(fd_.Get()) == 0;
    if (!written)
        error_ = errno;
    if (!fd_.Close() && written) {
        error_ = errno;
        written = false;
    }
    if (!written) {
        settled_ = false;
        Abandon();
        return false;
    }
    if (placement_ == Placement::InPlace) {
        KeepOnInterrupt();
        return true;
    }

    {
        InterruptsHeld held;
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error_ = errno;
            ::unlink(temporary_.c_str());
            KeepOnInterrupt();
            return false;
        }
        KeepOnInterrupt();
    }
    // The rename itself lasts through a power cut only once the folder is on disk.
    // Best effort: some file systems cannot sync a folder, and the netlist is in place.
    int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void OutputFile::Abandon()
{
    if (settled_)
        return;
    settled_ = true;
    backgroundSync_.reset();
    fd_.Close();
    if (placement_ == Placement::Device)
        return;
    // Written in place, the earlier file is already gone: better no file than a
    // cut-short one. Where it cannot be removed, it is at least emptied.
    if (::unlink(temporary_.c_str()) != 0 && placement_ == Placement::InPlace)
        ::truncate(temporary_.c_str(), 0);
    KeepOnInterrupt();
}
