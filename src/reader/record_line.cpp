// Reading one line into the line buffer.
#include "reader/record_line.hpp"

std::size_t ReadRecordLine(TextInput& input, char (&line)[kLineBufferSize])
{
    std::size_t length = input.ReadLine(line, kLineBufferSize - 1);
    if (length == 0)
        return 0;
    line[length] = '\0';
    return length;
}
