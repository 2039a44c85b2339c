// An output file that appears whole or not at all.
#pragma once

#include "platform/background_sync.hpp"
#include "platform/file_descriptor.hpp"

#include <memory>
#include <optional>
#include <string>

// A regular file is written under a hidden temporary name beside it
// (".NAME.XXXXXX") and renamed over it only once every byte is on disk, so a
// failed or interrupted run leaves the earlier file as it was. A path that is a
// symbolic link stays a link: the file it points to is the one replaced. A
// device or FIFO is written directly and never removed. When the folder takes
// no new file but the file itself is writable, it is written in place.
class OutputFile {
public:
    enum class Placement {
        Replace, // a temporary file renamed over the target
        InPlace, // the existing file emptied and written; removed if writing fails
        Device,  // not a regular file: written as it is, never removed
    };

    // Nothing when no file can be written there (a folder in the way, a folder
    // that does not exist or takes no file); errno then says why.
    static std::optional<OutputFile> Create(const char* path);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    // Abandons a file that was not committed.
    ~OutputFile();

    int Descriptor() const { return fd_.Get(); }
    Placement Where() const { return placement_; }

    // Puts the written file in place: flushed to disk, closed and renamed. False
    // when any step fails; the target is then as it was before the run (or, when
    // written in place, gone rather than cut short).
    bool Commit();
    // Why the commit failed (an errno value).
    int Error() const { return error_; }
    // Gives the written file up: the temporary file is removed.
    void Abandon();

private:
    OutputFile(FileDescriptor fd, Placement placement, std::string target, std::string temporary);

    FileDescriptor fd_;
    std::unique_ptr<BackgroundSync> backgroundSync_; // while a regular file is written
    Placement placement_;
    std::string target_;    // the file the netlist ends up in, links followed
    std::string temporary_; // the name it is written under; the target itself unless replaced
    bool settled_ = false;  // committed or abandoned
    int error_ = 0;
};
