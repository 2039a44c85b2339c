// Letting go of the file an output replaced, on a thread of its own.
#pragma once

#include "platform/file_descriptor.hpp"
#include "platform/helper_thread.hpp"

#include <optional>

// Once the rename has put an output in place, the file it replaced has no
// name left, and its last descriptor going frees its blocks: on a file system
// that discards freed blocks that is a wait on the disk of some 30 ms for a
// netlist of 76 MB. The run goes on meanwhile; one release is under way at a
// time, and the last is waited for when this goes.
class ReplacedFileRelease {
public:
    ReplacedFileRelease() = default;
    ReplacedFileRelease(const ReplacedFileRelease&) = delete;
    ReplacedFileRelease& operator=(const ReplacedFileRelease&) = delete;

    // Takes the replaced file's last descriptor, or none, and lets it go.
    void LetGo(FileDescriptor replaced);

private:
    std::optional<HelperThread> closing_;
};
