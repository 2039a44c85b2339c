// Carrying a replaced file's access over to the file that replaces it, by descriptor alone.
#include "platform/posix/kept_attributes.hpp"

#include "platform/posix/create_error.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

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

} // namespace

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

