// The data file's first line, the "Contents:" line with the file version.
#pragma once

#include "platform/text_input.hpp"

#include <cstdint>

struct FileVersion {
    bool complete = false; // both numbers were read
    std::uint32_t major = 0;
    std::uint32_t minor = 0; // read and never used
    // Where the scan stopped: the physical line, 1-based, and the bytes of that
    // line in front of the stop.
    std::uint64_t line = 1;
    std::uint64_t column = 0;
    // Where the major version begins, its sign included, once it is read.
    std::uint64_t majorLine = 1;
    std::uint64_t majorColumn = 0;
};

// first-line := " Contents: CIRCAD Version %u.%u Data File. ", scanned with the
// rules of a formatted scan: a blank matches any run of white space, none
// included; %u skips white space and reads an unsigned decimal number. The scan
// stops at the first byte that does not match and leaves that byte unread, so
// the header section goes on from there.
FileVersion ScanFileVersion(TextInput& input);
