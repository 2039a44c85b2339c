// The file an output is written to before it is put in place, and the ones killed runs left.
#pragma once

#include "platform/file_descriptor.hpp"
#include "platform/file_error.hpp"
#include "platform/posix/output_place.hpp"

#include <string>

struct TemporaryFile {
    FileDescriptor fd;
    std::string name; // in the target's folder; empty while the file has none
    int armed = -1;   // its slot for removal on an interrupt; -1: none
};

// A file in the target's folder for the new output. Unnamed where the file
// system makes one (nothing is left behind, whatever ends the run), to be
// given a name by LinkTemporary just before it is put in place; elsewhere a
// hidden ".circad2ipc-" file, removed on any interrupt that ends the run. A
// file that replaces another is created for this user alone and gets its
// final mode before a byte is written; a new one is created as any program
// creates a file, so that the umask or the folder's default ACL gives it what
// a plain create would.
FileResult<TemporaryFile> CreateTemporary(const char* path, const Place& place);

// Gives the unnamed file fd a hidden name of its own in folder. 0, with the
// name set, or the errno of the failure.
int LinkTemporary(int fd, int folder, std::string& name);

// A temporary file of ours by its name, more than a day old: one that a run
// killed or cut off left behind, by the folder as the path names it. Empty
// when there is none.
std::string OldTemporaryFile(const Place& place);
