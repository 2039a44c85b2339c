// Printing the run's messages.
#include "platform/console.hpp"

#include "platform/progress_line.hpp"

#include <unistd.h>

void Console::Print(std::string_view text)
{
    if (progress_ != nullptr && !capture_)
        progress_->WhileErased([&] { PrintAsItIs(text); });
    else
        PrintAsItIs(text);
}

void Console::PrintAsItIs(std::string_view text)
{
    if (capture_) {
        capture_->append(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
}

bool Console::IsTerminal() const
{
    return stream_ != nullptr && ::isatty(::fileno(stream_)) == 1;
}
