// Writing the run's messages to a standard stream as the system shows text.
#pragma once

#include <cstdio>
#include <string_view>

// Writes UTF-8 text with line feeds at once: as it stands on POSIX; on
// Windows wide characters on a console, whatever its code page, and UTF-8
// with CR LF line ends into a file or pipe. False, with errno set, when the
// text could not be written whole.
bool WriteToStream(std::FILE* stream, std::string_view text);
// True for a stream on a terminal (a console) that a person reads, and where
// a line can be erased and drawn again.
bool StreamIsTerminal(std::FILE* stream);
