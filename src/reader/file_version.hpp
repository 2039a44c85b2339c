// The data file's first line, the "Contents:" line with the file version.
#pragma once

#include "platform/text_input.hpp"

#include <cstdint>
#include <string>

struct LineBytes {
    std::string bytes;
    std::uint64_t from = 0;
};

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
    bool majorFound = false;
    // For the excerpt: the bytes the scan took of the line it stopped on,
    // from byte lineFrom of that line on (of a very long one, its later
    // bytes), and the whole line of the major version where the scan went
    // on past its end.
    LineBytes stopLine;
    LineBytes majorLineBytes;
};

// first-line := " Contents: CIRCAD Version %u.%u Data File. ", scanned with the
// rules of a formatted scan: a blank matches any run of white space, none
// included; %u skips white space and reads an unsigned decimal number. The scan
// stops at the first byte that does not match and leaves that byte unread, so
// the header section goes on from there.
FileVersion ScanFileVersion(TextInput& input);
