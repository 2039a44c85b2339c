// A console control handler that removes the file being written before the process ends.
#include "platform/windows/interrupt_cleanup.hpp"

#include <iterator>
#include <mutex>
#include <string>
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

// One path for each output of a conversion, and room to spare; empty: free.
// Whole paths are at most 32767 characters.
std::wstring armed[4];
constexpr std::size_t kLongestPath = 32767;
bool handlerInstalled = false;

BOOL WINAPI RemoveAndEnd(DWORD)
{
    std::lock_guard lock(Guard());
    for (std::wstring& path : armed) {
        if (!path.empty())
            ::DeleteFileW(path.c_str());
        path.clear();
    }
    // Not handled: the system's own handler ends the process as the user asked.
    return FALSE;
}

} // namespace

int RemoveOnInterrupt(std::wstring_view systemPath)
{
    std::lock_guard lock(Guard());
    if (systemPath.empty() || systemPath.size() > kLongestPath)
        return -1;
    for (int slot = 0; slot < static_cast<int>(std::size(armed)); ++slot) {
        if (!armed[slot].empty())
            continue;
        if (!handlerInstalled)
            handlerInstalled = ::SetConsoleCtrlHandler(RemoveAndEnd, TRUE) != 0;
        armed[slot].assign(systemPath);
        return slot;
    }
    return -1;
}

void KeepOnInterrupt(int slot)
{
    std::lock_guard lock(Guard());
    if (slot >= 0)
        armed[slot].clear();
}

InterruptsHeld::InterruptsHeld()
{
    Guard().lock();
}

InterruptsHeld::~InterruptsHeld()
{
    Guard().unlock();
}
