// Setting up a Windows process for a run.
#include "platform/process_setup.hpp"

#include "platform/descriptor_io.hpp"
#include "text/shown_bytes.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

void SetUpProcess()
{
    // The reader and the writer make their own line ends: the standard
    // streams carry bytes as they are, so "-o -" writes CR LF once.
    for (int fd : {kStandardInput, kStandardOutput, kStandardError})
        ::_setmode(fd, _O_BINARY);
    // A console is written in wide characters and a file or pipe in UTF-8, so
    // valid UTF-8 of the input shows as it is either way.
    ShowUtf8AsItIs(true);
    // A drive without a disk is a failed open, not a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The progress line erases itself with the terminal sequences, which a
    // console of Windows 10 and later takes once asked to.
    for (DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE console = ::GetStdHandle(stream);
        DWORD mode = 0;
        if (console != INVALID_HANDLE_VALUE && console != nullptr && ::GetConsoleMode(console, &mode))
            ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}
