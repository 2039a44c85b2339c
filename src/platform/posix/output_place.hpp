// Where an output path ends: its folder, held open, and the name in it, links followed safely.
#pragma once

#include "platform/file_descriptor.hpp"
#include "platform/file_error.hpp"

#include <string>
#include <string_view>
#include <sys/stat.h>

struct Place {
    FileDescriptor folder;
    std::string folderPath; // as the path names it, for messages
    std::string name;
    bool exists = false;
    struct stat status {}; // of the name itself, not of what a link points at
};

// Opens the folder of path and finds the name in it, following symbolic links
// one at a time as the kernel's protected-link rules allow, on the way as at
// the end.
FileResult<Place> Resolve(const char* path);

// Another user's regular file or FIFO in a sticky folder that everyone may
// write is not opened or replaced: it may have been planted to take the output
// over (a file its planter can change, a FIFO its planter reads).
FileResult<void> RefusePlanted(const char* path, const Place& place);

// folder and name as one path; "." is left out.
std::string JoinPath(std::string_view folder, std::string_view name);
