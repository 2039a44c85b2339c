// The outputs of one call that would overwrite one of its inputs or an earlier output.
#pragma once

#include "platform/file_system.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Paths are compared by the file they name (device and inode, or the folder's
// and the name for a file still to be made), so links, "./" and ".." hide no
// collision; by their normalised text where no file system can tell.
class FileCollisions {
public:
    explicit FileCollisions(const FileSystem& files) : files_(files) {}

    // An input of the call ("-" is standard input), noted before any is read.
    void AddInput(std::string_view path);
    // The input that path names, if it names one.
    std::optional<std::string_view> InputAt(std::string_view path) const;
    // The earlier output that path names, normalised, if one does.
    std::optional<std::string_view> OutputAt(std::string_view path) const;
    // Path is an output of the call from now on.
    void ClaimOutput(std::string_view path);
    // True when the two paths name one file.
    bool Same(std::string_view first, std::string_view second) const { return KeyOf(first) == KeyOf(second); }

private:
    std::string KeyOf(std::string_view path) const;

    const FileSystem& files_;
    std::map<std::string, std::string> inputs_;  // by key, the path as given
    std::map<std::string, std::string> outputs_; // by key, the path normalised
};
