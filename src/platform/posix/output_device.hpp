// Outputs that are written as they are, never replaced: open descriptors, standard streams, devices, FIFOs.
#pragma once

#include "platform/file_descriptor.hpp"
#include "platform/file_error.hpp"
#include "platform/output_naming.hpp"
#include "platform/posix/output_place.hpp"

// The descriptor of this process that path names ("/dev/fd/N",
// "/proc/self/fd/N", or standard output or error under any name that leads to
// it, where naming allows), duplicated; none when path names no descriptor.
FileResult<FileDescriptor> DescriptorAt(const char* path, OutputNaming naming);

// An existing file that is not a regular one: a character device or a FIFO,
// written as it is; any other kind is refused. A FIFO nobody reads is refused
// instead of hanging the run.
FileResult<FileDescriptor> OpenDevice(const char* path, const Place& place);
