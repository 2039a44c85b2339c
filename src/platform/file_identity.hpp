// What a path names, so that two paths that name one file can be told apart from two files.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty for a file that exists; else its name in the folder (device, inode)

    bool operator==(const FileIdentity&) const = default;
};

// Links followed: the file's device and inode where it exists; where it does
// not yet, its folder's and its name in it. Nothing where the folder cannot be
// found either.
std::optional<FileIdentity> IdentifyPath(const char* path);
// The file open on fd, when it is a regular file.
std::optional<FileIdentity> IdentifyDescriptor(int fd);
