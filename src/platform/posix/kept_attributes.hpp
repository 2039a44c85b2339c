// What a new output keeps of the file it replaces: mode, owner, extended attributes and ACL.
#pragma once

#include "platform/file_descriptor.hpp"
#include "platform/file_error.hpp"
#include "platform/posix/output_place.hpp"

#include <sys/stat.h>

// The file about to be replaced, opened to be read from; refused when it is
// no longer the file seen at place.
FileResult<FileDescriptor> OpenReplaced(const char* path, int folder, const Place& place);

// A replaced file keeps its mode, owner and attributes where this user may
// keep them (a new one has what its create gave it). Where the owner or
// group cannot be kept, the bits that would now grant them to this user's
// group are dropped: the mode is never widened. The replaced file is read
// through old, all through open descriptors; 0, or why its access could not
// be kept.
int TakeAttributes(int old, const struct stat& status, int fd);
