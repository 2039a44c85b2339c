// An output file that appears whole or not at all.
#pragma once

#include "platform/file_descriptor.hpp"
#include "platform/file_error.hpp"
#include "platform/output_naming.hpp"

#include <string>

// A regular file is written to a temporary file in its folder and put in
// place of the target only once every byte is on disk: a failed or
// interrupted run leaves the earlier file as it was. On POSIX the temporary
// file is unnamed where the file system allows, so that even a killed run
// leaves nothing behind; it gets a hidden name (".circad2ipc-" and ten random
// letters, which fits whatever the target's name) just before that name is
// renamed over the target. Elsewhere it has that name from the start and is
// removed on any interrupt that ends the run. Where no
// temporary file can be made, nothing is written. The new file takes the
// replaced one's mode, owner and attributes (on Windows, its attributes and
// access control list) where the system lets this user keep them.
//
// On POSIX, a symbolic link is followed only where the kernel itself would follow it
// (not one that another user planted in a sticky folder that everyone may
// write); the link stays, and the file it ends at is the one replaced.
// Character devices and FIFOs with a reader are written directly and never
// removed; other kinds of file are refused. "/dev/fd/N" and "/proc/self/fd/N"
// are the open descriptor itself, written as it is; so is standard output or
// error under any name that leads to it (see OutputNaming).
//
// On Windows, paths are UTF-8 and reach the system as whole UTF-16 paths, so
// that no length limit of the classic kind applies. Devices ("NUL", "CON")
// are written as they are. A read-only file, or one that another program has
// open without letting it be replaced, is not replaced.
class OutputFile {
public:
    enum class Placement {
        Replace, // a temporary file renamed over the target
        Device,  // not a regular file: written as it is, never removed
    };

    // Why not, when no file can be written there.
    static FileResult<OutputFile> Create(const char* path, OutputNaming naming = OutputNaming::Given);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    // Abandons a file that was not committed.
    ~OutputFile();

    int Descriptor() const { return fd_.Get(); }
    // A temporary file more than a day old that an earlier run left in the
    // folder (killed, or cut off by a power cut), by the folder as the path
    // names it; empty when there is none. Never removed: it may not be ours.
    const std::string& LeftBehind() const { return leftBehind_; }
    Placement Where() const { return placement_; }

    // Ends the writing: a device closed; a regular file flushed to disk and
    // closed, to be put in place by Commit. Why not when either fails (a write
    // of the path); the written file is then given up.
    FileResult<void> Finish();
    // Puts the written file in place: finished if it is not yet, and renamed.
    // Why not when any step fails (a write of the path); the target is then as
    // it was before the run.
    FileResult<void> Commit();
    // Gives the written file up: the temporary file is removed.
    void Abandon();

private:
    OutputFile(std::string path, FileDescriptor fd, Placement placement, FileDescriptor folder, std::string name,
               std::string temporary);
    FileResult<void> WriteFailed(int errorNumber) const;
    int RenameOverTarget(); // POSIX: 0 or an errno, interrupts held
    void RemoveTemporary(); // POSIX

    std::string path_;      // as the caller named it, for its errors

    FileDescriptor fd_;
    Placement placement_;
    // The target's folder, where the temporary file is too: none where files
    // are named by whole paths (Windows), and then the names are whole paths.
    FileDescriptor folder_;
    std::string name_;      // the target's name in it, links followed
    std::string temporary_; // the temporary file's name in it; empty while it has none
    bool unnamed_ = false;  // named only when put in place, so closed then (POSIX)
    std::string leftBehind_;
    int armed_ = -1;        // the temporary file's slot for removal on an interrupt; -1: none
    bool finished_ = false; // written whole and closed
    bool settled_ = false;  // committed or abandoned
};
