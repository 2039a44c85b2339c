// What a path names, so that two paths that name one file can be told apart from two files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A file is its volume and its number there: device and inode on POSIX,
// volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    // Empty for a file that exists; else its name in the folder (volume, file),
    // as the system compares names (on Windows, in one case).
    std::string name;

    bool operator==(const FileIdentity&) const = default;
};

// Links followed: the file's identity where it exists; where it does not yet,
// its folder's and its name in it. Nothing where the folder cannot be found
// either.
std::optional<FileIdentity> IdentifyPath(const char* path);
// The file open on fd, when it is a regular file.
std::optional<FileIdentity> IdentifyDescriptor(int fd);
