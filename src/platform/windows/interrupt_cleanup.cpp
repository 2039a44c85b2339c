// A console control handler that removes the file being written before the process ends.
#include "platform/windows/interrupt_cleanup.hpp"

#include <mutex>
#include <windows.h>

namespace {

// The system runs the handler on a thread of its own, so the armed file is
// guarded by a lock, which InterruptsHeld takes: the handler never acts while
// a file is being created or put in place.
std::recursive_mutex& Guard()
{
    static std::recursive_mutex guard;
    return guard;
}

// The longest whole path Windows takes, and its terminator.
wchar_t armedPath[32768];
bool armed = false;
bool handlerInstalled = false;

BOOL WINAPI RemoveAndEnd(DWORD)
{
    std::lock_guard lock(Guard());
    if (armed)
        ::DeleteFileW(armedPath);
    armed = false;
    // Not handled: the system's own handler ends the process as the user asked.
    return FALSE;
}

} // namespace

bool RemoveOnInterrupt(std::wstring_view systemPath)
{
    std::lock_guard lock(Guard());
    if (systemPath.size() >= std::size(armedPath))
        return false;
    if (!handlerInstalled)
        handlerInstalled = ::SetConsoleCtrlHandler(RemoveAndEnd, TRUE) != 0;
    systemPath.copy(armedPath, systemPath.size());
    armedPath[systemPath.size()] = L'\0';
    armed = true;
    return true;
}

void KeepOnInterrupt()
{
    std::lock_guard lock(Guard());
    armed = false;
}

InterruptsHeld::InterruptsHeld()
{
    Guard().lock();
}

InterruptsHeld::~InterruptsHeld()
{
    Guard().unlock();
}
