// Finding where an output path ends, following links only where the kernel's own rules would.
#include "platform/posix/output_place.hpp"

#include "platform/posix/create_error.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// As the kernel allows when it follows links itself.
constexpr int kMaxLinkHops = 40;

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

} // namespace

std::string JoinPath(std::string_view folder, std::string_view name)
{
    if (folder == ".")
        return std::string(name);
    std::string path(folder);
    if (!path.ends_with('/'))
        path += '/';
    return path += name;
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

