// Writing beside the target and renaming over it, so no reader ever sees a torn file.
#include "platform/output_file.hpp"

#include "platform/posix/interrupt_cleanup.hpp"

#include <cerrno>
#include <charconv>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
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

// The kernel's rules for protected links, regular files and FIFOs, kept
// whatever the system's settings: in a sticky folder that everyone may write,
// only a file of the user's or of the folder's owner is followed or written.
// Anyone else's there may have been planted.
bool MayFollow(const struct stat& file, const struct stat& folder)
{
    constexpr mode_t kSharedFolder = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & kSharedFolder) != kSharedFolder)
        return true;
    return file.st_uid == ::geteuid() || file.st_uid == folder.st_uid;
}

// Why path cannot be created: a failed call's errno, or a reason of its own.
FileError CreateError(const char* path, int errorNumber)
{
    return FileError::FromErrno(FileOperation::Create, path, errorNumber);
}
FileError CreateError(const char* path, FileError::Kind kind, std::string where = {}, std::string_view fileKind = {},
                      int errorNumber = 0)
{
    return {FileOperation::Create, path, kind, errorNumber, std::move(where), fileKind};
}

// Opens folder (relative to from), one name at a time: a link on the way is
// followed only as MayFollow allows, as a link at the end is. What a followed
// link leads to is the kernel's to resolve, under its own rules.
FileResult<FileDescriptor> OpenFolder(const char* path, int from, const std::string& folder, std::string_view shown)
{
    auto open = [&](int at, const char* name) {
        int fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        return fd < 0 ? FileResult<FileDescriptor>(CreateError(path, errno)) : FileResult<FileDescriptor>(FileDescriptor(fd));
    };
    FileResult<FileDescriptor> current = open(from, folder.front() == '/' ? "/" : ".");
    for (std::size_t at = 0; current && at < folder.size();) {
        std::size_t end = std::min(folder.find('/', at), folder.size());
        const std::string name = folder.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".")
            continue;
        struct stat link, parent;
        if (::fstatat(current->Get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
            return CreateError(path, errno);
        if (S_ISLNK(link.st_mode) && (::fstat(current->Get(), &parent) != 0 || !MayFollow(link, parent)))
            return CreateError(path, FileError::Kind::UnsafeLink,
                               std::string(shown.ends_with(folder) ? shown.substr(0, shown.size() - folder.size() + end)
                                                                   : std::string_view(folder).substr(0, end)));
        current = open(current->Get(), name.c_str());
    }
    return current;
}

// Opens the folder of path and finds the name in it, following symbolic links
// one at a time as MayFollow allows, on the way as at the end.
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
        FileResult<FileDescriptor> opened = OpenFolder(path, from, folder, place.folderPath);
        if (!opened)
            return opened.Error();
        place.folder = std::move(*opened);
        int fd = place.folder.Get();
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

// Another user's regular file or FIFO in a sticky folder that everyone may
// write is not opened or replaced: it may have been planted to take the output
// over (a file its planter can change, a FIFO its planter reads).
FileResult<void> RefusePlanted(const char* path, const Place& place)
{
    struct stat folder;
    if (::fstat(place.folder.Get(), &folder) != 0)
        return CreateError(path, errno);
    if (MayFollow(place.status, folder))
        return {};
    return CreateError(path, FileError::Kind::PlantedFile, {},
                       S_ISFIFO(place.status.st_mode) ? "another user's FIFO" : "another user's file");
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

// ".circad2ipc-" and random letters: hidden, plainly ours, unguessable, and
// short enough for any folder. A file that replaces another is created for
// this user alone and gets its final mode before a byte is written; a new one
// is created as any program creates a file, so that the umask or the folder's
// default ACL gives it what a plain create would.
FileResult<FileDescriptor> CreateTemporary(const char* path, const Place& place, std::string& name, int& armed)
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
        armed = RemoveOnInterrupt(folder, name.c_str());
        int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          place.exists ? 0600 : 0666);
        if (fd >= 0)
            return FileDescriptor(fd);
        error = errno;
        KeepOnInterrupt(armed);
    }
    return noTemporaryFile(error);
}

// A temporary file of ours by its name, more than a day old: one that a run
// killed or cut off left behind. Empty when there is none.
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

// The names of a file's extended attributes, each ended by a zero byte; none
// on a file system without them; nothing, with errno set, when they cannot be
// listed.
std::optional<std::vector<char>> AttributeNames(int fd)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional<std::vector<char>>(std::in_place) : std::nullopt;
        std::vector<char> names(static_cast<std::size_t>(size));
        ssize_t got = ::flistxattr(fd, names.data(), names.size());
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

// The attribute that holds who besides owner, group and others may use the
// file: losing it, or keeping one the folder gave, could widen access.
constexpr std::string_view kAccessAcl = "system.posix_acl_access";

// Copies one attribute; false, with errno set, when it could not be.
bool CopyAttribute(int from, int to, const char* name, std::vector<char>& value)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return errno == ENODATA; // gone meanwhile: nothing to keep
        value.resize(static_cast<std::size_t>(size));
        size = ::fgetxattr(from, name, value.data(), value.size());
        if (size >= 0)
            return ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) == 0;
        if (errno != ERANGE)
            return errno == ENODATA;
    }
    return false;
}

// The replaced file's extended attributes, its access ACL among them, go to
// the new file, all through open descriptors; what the new file took from its
// folder (a default ACL) and the old one lacked goes. Other attributes are
// kept where this user may set them. 0, or the errno of a failure that would
// leave the new file open to more than the old one was.
int CopyExtendedAttributes(int from, int to)
{
    std::optional<std::vector<char>> old = AttributeNames(from);
    if (!old)
        return errno;
    std::vector<char> value;
    for (std::size_t at = 0; at < old->size();) {
        const char* name = old->data() + at;
        at += std::string_view(name).size() + 1;
        if (!CopyAttribute(from, to, name, value) && name == kAccessAcl)
            return errno;
    }
    std::optional<std::vector<char>> fresh = AttributeNames(to);
    if (!fresh)
        return errno;
    for (std::size_t at = 0; at < fresh->size();) {
        const char* name = fresh->data() + at;
        at += std::string_view(name).size() + 1;
        if (!HoldsName(*old, name) && ::fremovexattr(to, name) != 0 && name == kAccessAcl)
            return errno;
    }
    return 0;
}

// A replaced file keeps its mode, owner and attributes where this user may
// keep them (a new one has what its create gave it). Where the owner or
// group cannot be kept, the bits that would now grant them to this user's
// group are dropped: the mode is never widened. The replaced file is read
// through old; 0, or why its access could not be kept.
int TakeAttributes(int old, const struct stat& status, int fd)
{
    mode_t mode = status.st_mode & 07777;
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) {
        // Only a privileged user may give a file away; a member of its group may keep that.
    }
    struct stat now;
    bool known = ::fstat(fd, &now) == 0;
    if (!known || now.st_uid != status.st_uid)
        mode &= ~S_ISUID;
    if (!known || now.st_gid != status.st_gid)
        mode &= ~(S_ISGID | S_IRWXG);
    if (int error = CopyExtendedAttributes(old, fd); error != 0)
        return error;
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// The file about to be replaced, opened to be read from; its status is the
// one seen when it was found.
FileResult<FileDescriptor> OpenReplaced(const char* path, int folder, const Place& place)
{
    int fd = ::openat(folder, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return CreateError(path, FileError::Kind::AccessNotKept, {}, {}, errno);
    FileDescriptor old(fd);
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return CreateError(path, FileError::Kind::AccessNotKept, {}, {}, errno);
    // Swapped for another file since it was found.
    if (status.st_dev != place.status.st_dev || status.st_ino != place.status.st_ino)
        return CreateError(path, FileError::Kind::AccessNotKept, {}, {}, EAGAIN);
    return old;
}

// The cached pages of a file about to be replaced are of no more use. Dropped
// now, they are taken again for the new file as it is written, which on a
// large board is much cheaper than fresh memory. Only clean pages go, and the
// file stays as it is.
void DropCachedPages(int old)
{
    ::posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
}

} // namespace

FileResult<OutputFile> OutputFile::Create(const char* path, OutputNaming naming)
{
    int named = DescriptorNamed(path);
    if (named < 0 && naming == OutputNaming::Given)
        named = StandardStreamAt(path);
    if (named >= 0) {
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
    if (place.exists && !S_ISREG(place.status.st_mode)) {
        FileResult<FileDescriptor> device = OpenDevice(path, place);
        if (!device)
            return device.Error();
        return OutputFile(path, std::move(*device), Placement::Device, FileDescriptor(), {}, {});
    }
    if (place.exists) {
        if (FileResult<void> planted = RefusePlanted(path, place); !planted)
            return planted.Error();
        // A file made read-only is kept from being replaced, as from being written.
        if (::faccessat(place.folder.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
            return CreateError(path, errno);
    }

    std::string leftBehind = OldTemporaryFile(place);
    std::string temporary;
    int armed = -1;
    FileResult<FileDescriptor> created = CreateTemporary(path, place, temporary, armed);
    if (!created)
        return created.Error();
    int fd = created->Get();
    // Owned from here on: should anything below fail, the temporary file goes.
    OutputFile file(path, std::move(*created), Placement::Replace, std::move(place.folder), place.name,
                    std::move(temporary));
    file.armed_ = armed;
    file.leftBehind_ = std::move(leftBehind);
    if (place.exists) {
        FileResult<FileDescriptor> old = OpenReplaced(path, file.folder_.Get(), place);
        if (!old)
            return old.Error();
        if (int error = TakeAttributes(old->Get(), place.status, fd); error != 0)
            return CreateError(path, FileError::Kind::AccessNotKept, {}, {}, error);
        DropCachedPages(old->Get());
    }
    return file;
}

FileResult<void> OutputFile::Commit()
{
    if (FileResult<void> written = Finish(); !written || placement_ == Placement::Device)
        return written;
    settled_ = true;

    // Held open through the rename, so that freeing the earlier file need not
    // hold up the run (a path alone: nothing in the file is opened).
    FileDescriptor replaced(::openat(folder_.Get(), name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    {
        InterruptsHeld held;
        if (::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
            int error = errno;
            ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
            KeepOnInterrupt(std::exchange(armed_, -1));
            return WriteFailed(error);
        }
        KeepOnInterrupt(std::exchange(armed_, -1));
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
    InterruptsHeld held;
    ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
    KeepOnInterrupt(std::exchange(armed_, -1));
}
