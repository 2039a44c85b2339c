// Messages on a POSIX stream: the bytes as they stand.
#include "platform/console_stream.hpp"

#include <unistd.h>

bool WriteToStream(std::FILE* stream, std::string_view text)
{
    bool whole = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && whole;
}

bool StreamIsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}
