// Messages on a Windows stream: wide characters on a console, UTF-8 with CR LF elsewhere.
#include "platform/console_stream.hpp"

#include "platform/windows/wide_text.hpp"

#include <cerrno>
#include <io.h>
#include <string>
#include <windows.h>

namespace {

// The console behind stream, or none where it goes to a file or a pipe.
HANDLE ConsoleOf(std::FILE* stream)
{
    auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

} // namespace

bool WriteToStream(std::FILE* stream, std::string_view text)
{
    if (HANDLE console = ConsoleOf(stream)) {
        // The console shows every character this way, whatever its code page.
        std::wstring wide = WideFromUtf8(text);
        const wchar_t* from = wide.data();
        std::size_t left = wide.size();
        while (left > 0) {
            DWORD written = 0;
            DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
            // A surrogate pair goes to the console whole.
            if (chunk < left && from[chunk - 1] >= 0xD800 && from[chunk - 1] <= 0xDBFF)
                --chunk;
            if (!::WriteConsoleW(console, from, chunk, &written, nullptr) || written == 0) {
                errno = EIO;
                return false;
            }
            from += written;
            left -= written;
        }
        return true;
    }
    // A file or a pipe gets lines as Windows programs write them.
    std::string stored;
    stored.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            stored += '\r';
        stored += text[i];
    }
    bool whole = std::fwrite(stored.data(), 1, stored.size(), stream) == stored.size();
    return std::fflush(stream) == 0 && whole;
}

bool StreamIsTerminal(std::FILE* stream)
{
    // Only a console that takes the erase sequences of a progress line counts:
    // SetUpProcess turns them on where the console has them.
    HANDLE console = ConsoleOf(stream);
    DWORD mode = 0;
    return console != nullptr && ::GetConsoleMode(console, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
