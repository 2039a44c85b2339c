// Telling files apart by device and inode.
#include "platform/file_identity.hpp"

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <string_view>
#include <sys/stat.h>

namespace {

// As the kernel allows when it follows links itself.
constexpr int kMaxLinkHops = 40;

FileIdentity IdentityOf(const struct stat& status, std::string name = {})
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), std::move(name)};
}

// Where the dangling link at path leads, read relative to the link's folder;
// nothing when path is no link.
std::optional<std::string> LinkTarget(const std::string& path)
{
    char target[PATH_MAX];
    ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return std::nullopt;
    std::string next(target, static_cast<std::size_t>(length));
    std::size_t slash = path.rfind('/');
    if (next.front() != '/' && slash != std::string::npos)
        next.insert(0, path, 0, slash + 1);
    return next;
}

} // namespace

std::optional<FileIdentity> IdentifyPath(const char* path)
{
    struct stat status;
    std::string whole(path);
    // A name still to be made is keyed by where its links lead: a dangling
    // link is the file it will create.
    for (int hop = 0;; ++hop) {
        if (::stat(whole.c_str(), &status) == 0)
            return IdentityOf(status);
        if (errno != ENOENT)
            return std::nullopt;
        std::optional<std::string> next = hop < kMaxLinkHops ? LinkTarget(whole) : std::nullopt;
        if (!next)
            break;
        whole = std::move(*next);
    }
    std::size_t slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (name.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return IdentityOf(status, std::move(name));
}

std::optional<FileIdentity> IdentifyDescriptor(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return IdentityOf(status);
}
