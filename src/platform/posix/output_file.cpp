// Writing beside the target and renaming over it, so no reader ever sees a torn file.
#include "platform/output_file.hpp"

#include "platform/posix/interrupt_cleanup.hpp"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// As the kernel allows when it follows links itself.
constexpr int kMaxLinkHops = 40;

constexpr std::string_view kTemporaryPrefix = ".circad2ipc-";
constexpr std::size_t kTemporaryLetters = 10;

// Where a path ends: its folder, held open, and the name in it.
struct Place {
    FileDescriptor folder;
    std::string folderPath; // as the path names it, for messages
    std::string name;
    bool exists = false;
    struct stat status {}; // of the name itself, not of what a link points at
};

// "a/b" is "a" and "b", "/b" is "/" and "b", "b" is "." and "b".
void SplitPath(std::string_view path, std::string& folder, std::string& name)
{
    std::size_t slash = path.rfind('/');
    std::string_view folderPart = slash == std::string_view::npos ? std::string_view(".")
                                  : slash == 0                    ? path.substr(0, 1)
                                                                  : path.substr(0, slash);
    folder.assign(folderPart.data(), folderPart.size());
    std::string_view namePart = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name.assign(namePart.data(), namePart.size());
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    if (folder == ".")
        return std::string(name);
    std::string path(folder);
    if (!path.ends_with('/'))
        path += '/';
    return path += name;
}

// The kernel's rule for protected symbolic links: in a sticky folder that
// everyone may write, only a link of the follower's or of the folder's owner
// is followed. Anyone else's link there may have been planted.
bool MayFollow(const struct stat& link, const struct stat& folder)
{
    constexpr mode_t kSharedFolder = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & kSharedFolder) != kSharedFolder)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Why path cannot be created: a failed call's errno, or a reason of its own.
FileError CreateError(const char* path, int errorNumber)
{
    return FileError::FromErrno(FileOperation::Create, path, errorNumber);
}
FileError CreateError(const char* path, FileError::Kind kind, std::string where = {}, std::string_view fileKind = {})
{
    return {FileOperation::Create, path, kind, 0, std::move(where), fileKind};
}

// Opens the folder of path and finds the name in it, following symbolic links
// one at a time as MayFollow allows. Folders on the way are the kernel's to
// resolve, under its own rules.
FileResult<Place> Resolve(const char* path)
{
    Place place;
    std::string folder;
    SplitPath(path, folder, place.name);
    place.folderPath = folder;
    FileDescriptor linkFolder; // a relative link is read from the folder it lies in
    for (int hop = 0;; ++hop) {
        if (place.name.empty() || place.name == "." || place.name == "..")
            return CreateError(path, EISDIR);
        int from = linkFolder.IsOpen() ? linkFolder.Get() : AT_FDCWD;
        int fd = ::openat(from, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return CreateError(path, errno);
        place.folder = FileDescriptor(fd);
        if (::fstatat(fd, place.name.c_str(), &place.status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return CreateError(path, errno);
            place.exists = false;
            return place;
        }
        place.exists = true;
        if (!S_ISLNK(place.status.st_mode))
            return place;

        if (hop == kMaxLinkHops)
            return CreateError(path, ELOOP);
        struct stat folderStatus;
        if (::fstat(fd, &folderStatus) != 0)
            return CreateError(path, errno);
        if (!MayFollow(place.status, folderStatus))
            return CreateError(path, FileError::Kind::UnsafeLink, JoinPath(place.folderPath, place.name));
        char target[PATH_MAX];
        ssize_t length = ::readlinkat(fd, place.name.c_str(), target, sizeof target);
        if (length < 0)
            return CreateError(path, errno);
        if (length == 0 || static_cast<std::size_t>(length) >= sizeof target)
            return CreateError(path, ENAMETOOLONG);
        std::string_view next(target, static_cast<std::size_t>(length));
        SplitPath(next, folder, place.name);
        if (next.front() == '/')
            place.folderPath = folder;
        else if (folder != ".")
            place.folderPath = JoinPath(place.folderPath, folder);
        linkFolder = std::move(place.folder);
    }
}

// "/dev/stdout", "/dev/stderr", "/dev/fd/N" and "/proc/self/fd/N" name a
// descriptor of this process; replacing the file behind it would lose what the
// caller's redirection meant (">> log" keeps the log). -1 for any other path.
int DescriptorNamed(std::string_view path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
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

// A character device or a FIFO, written as it is. Opened without waiting, so
// a FIFO nobody reads is refused instead of hanging the run.
FileResult<FileDescriptor> OpenDevice(const char* path, const Place& place)
{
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

// ".circad2ipc-" and random letters: hidden, plainly ours, unguessable, and
// short enough for any folder. Created for this user alone; the file gets its
// final mode before a byte is written.
FileResult<FileDescriptor> CreateTemporary(const char* path, const Place& place, std::string& name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    auto noTemporaryFile = [&](int errorNumber) {
        FileError error = CreateError(path, FileError::Kind::NoTemporaryFile, place.folderPath);
        error.errorNumber = errorNumber;
        return error;
    };
    int folder = place.folder.Get();
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        unsigned char random[kTemporaryLetters];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return noTemporaryFile(errno);
        name = kTemporaryPrefix;
        for (unsigned char byte : random)
            name += kLetters[byte % (sizeof kLetters - 1)];
        // Armed before the file exists, with interrupts held, so an interrupt
        // can never leave it behind.
        InterruptsHeld held;
        RemoveOnInterrupt(folder, name.c_str());
        int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return FileDescriptor(fd);
        error = errno;
        KeepOnInterrupt();
    }
    return noTemporaryFile(error);
}

// No other thread creates files while an output is created, so the umask may
// be read by setting it and putting it back.
mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The names of a file's extended attributes, each ended by a zero byte; nothing
// when they cannot be listed.
template <typename List>
std::optional<std::vector<char>> AttributeNames(List list)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t size = list(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::vector<char> names(static_cast<std::size_t>(size));
        ssize_t got = list(names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

bool HoldsName(const std::vector<char>& names, std::string_view name)
{
    for (std::size_t at = 0; at < names.size();) {
        std::string_view held(names.data() + at);
        if (held == name)
            return true;
        at += held.size() + 1;
    }
    return false;
}

// The replaced file's extended attributes, its access ACL among them, go to
// the new file where this user may set them; what the new file took from its
// folder (a default ACL) and the old one lacked goes. Best effort: a file
// system without them, or a process without /proc, keeps the mode alone.
void CopyExtendedAttributes(int folder, const std::string& name, int fd)
{
    char source[sizeof "/proc/self/fd//" + 24 + NAME_MAX];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d/%s", folder, name.c_str());
    std::optional<std::vector<char>> old =
        AttributeNames([&](char* names, std::size_t size) { return ::llistxattr(source, names, size); });
    if (!old)
        return;
    std::vector<char> value;
    for (std::size_t at = 0; at < old->size();) {
        const char* name = old->data() + at;
        at += std::string_view(name).size() + 1;
        ssize_t size = ::lgetxattr(source, name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        size = ::lgetxattr(source, name, value.data(), value.size());
        if (size >= 0)
            ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(size), 0);
    }
    std::optional<std::vector<char>> fresh =
        AttributeNames([&](char* names, std::size_t size) { return ::flistxattr(fd, names, size); });
    if (!fresh)
        return;
    for (std::size_t at = 0; at < fresh->size();) {
        const char* name = fresh->data() + at;
        at += std::string_view(name).size() + 1;
        if (!HoldsName(*old, name))
            ::fremovexattr(fd, name);
    }
}

// A new file gets what a plain create would give it; a replaced one keeps its
// mode, owner and attributes where this user may keep them. Where the owner or
// group cannot be kept, the bits that would now grant them to this user's
// group are dropped: the mode is never widened.
void TakeAttributes(int folder, const Place& place, int fd)
{
    if (!place.exists) {
        ::fchmod(fd, 0666 & ~CurrentUmask());
        return;
    }
    const struct stat& old = place.status;
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Only a privileged user may give a file away; a member of its group may keep that.
    }
    struct stat now;
    bool known = ::fstat(fd, &now) == 0;
    if (!known || now.st_uid != old.st_uid)
        mode &= ~S_ISUID;
    if (!known || now.st_gid != old.st_gid)
        mode &= ~(S_ISGID | S_IRWXG);
    CopyExtendedAttributes(folder, place.name, fd);
    ::fchmod(fd, mode);
}

// The cached pages of a file about to be replaced are of no more use. Dropped
// now, they are taken again for the new file as it is written, which on a
// large board is much cheaper than fresh memory. Only clean pages go, and the
// file stays as it is.
void DropCachedPages(int folder, const std::string& name)
{
    int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

} // namespace

FileResult<OutputFile> OutputFile::Create(const char* path)
{
    if (int named = DescriptorNamed(path); named >= 0) {
        int fd = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return CreateError(path, errno);
        return OutputFile(path, FileDescriptor(fd), Placement::Device, FileDescriptor(), {}, {});
    }
    if (*path == '\0')
        return CreateError(path, ENOENT);

    FileResult<Place> resolved = Resolve(path);
    if (!resolved)
        return resolved.Error();
    Place& place = *resolved;
    if (place.exists) {
        mode_t mode = place.status.st_mode;
        if (S_ISDIR(mode))
            return CreateError(path, EISDIR);
        if (S_ISCHR(mode) || S_ISFIFO(mode)) {
            FileResult<FileDescriptor> device = OpenDevice(path, place);
            if (!device)
                return device.Error();
            return OutputFile(path, std::move(*device), Placement::Device, FileDescriptor(), {}, {});
        }
        if (!S_ISREG(mode))
            return CreateError(path, FileError::Kind::Unwritable, {}, KindOfFile(mode));
        // A file made read-only is kept from being replaced, as from being written.
        if (::faccessat(place.folder.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
            return CreateError(path, errno);
    }

    std::string temporary;
    FileResult<FileDescriptor> created = CreateTemporary(path, place, temporary);
    if (!created)
        return created.Error();
    int fd = created->Get();
    // Owned from here on: should anything below fail, the temporary file goes.
    OutputFile file(path, std::move(*created), Placement::Replace, std::move(place.folder), place.name,
                    std::move(temporary));
    TakeAttributes(file.folder_.Get(), place, fd);
    if (place.exists)
        DropCachedPages(file.folder_.Get(), place.name);
    return file;
}

FileResult<void> OutputFile::Commit()
{
    if (FileResult<void> written = FinishWriting(); !written || placement_ == Placement::Device)
        return written;

    // Held open through the rename, so that freeing the earlier file need not
    // hold up the run (a path alone: nothing in the file is opened).
    FileDescriptor replaced(::openat(folder_.Get(), name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    {
        InterruptsHeld held;
        if (::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
            int error = errno;
            ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
            KeepOnInterrupt();
            return WriteFailed(error);
        }
        KeepOnInterrupt();
    }
    replaced_ = std::move(replaced);
    // The rename itself lasts through a power cut only once the folder is on disk.
    // Best effort: some file systems cannot sync a folder, and the netlist is in place.
    int folder = ::openat(folder_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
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
    ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
    KeepOnInterrupt();
}
