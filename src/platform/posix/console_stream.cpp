// Messages on a POSIX stream: the bytes as they stand.
#include "platform/console_stream.hpp"

#include <unistd.h>

void WriteToStream(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

bool StreamIsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}
