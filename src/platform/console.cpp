// Printing the run's messages.
#include "platform/console.hpp"

#include "platform/console_stream.hpp"
#include "platform/progress_line.hpp"

#include <cerrno>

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
    if (!WriteToStream(stream_, text) && writeError_ == 0)
        writeError_ = errno != 0 ? errno : EIO;
}

bool Console::IsTerminal() const
{
    return stream_ != nullptr && StreamIsTerminal(stream_);
}
