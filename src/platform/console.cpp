// Printing the run's messages.
#include "platform/console.hpp"

#include "platform/console_stream.hpp"
#include "platform/progress_line.hpp"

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
    WriteToStream(stream_, text);
}

bool Console::IsTerminal() const
{
    return stream_ != nullptr && StreamIsTerminal(stream_);
}
