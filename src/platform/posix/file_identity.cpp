// Telling files apart by device and inode.
#include "platform/file_identity.hpp"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>

std::optional<FileIdentity> IdentifyPath(const char* path)
{
    struct stat status;
    if (::stat(path, &status) == 0)
        return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), {}};
    if (errno != ENOENT)
        return std::nullopt;
    std::string_view whole(path);
    std::size_t slash = whole.rfind('/');
    std::string folder = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(whole.substr(0, slash));
    std::string name(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
    if (name.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), std::move(name)};
}

std::optional<FileIdentity> IdentifyDescriptor(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), {}};
}
