// Signal handlers that remove the file being written before the process ends.
#include "platform/interrupt_cleanup.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

char armedPath[PATH_MAX];
volatile std::sig_atomic_t armed = 0;
bool handlersInstalled = false;

extern "C" void RemoveAndEnd(int signal)
{
    int savedErrno = errno;
    if (armed)
        ::unlink(armedPath);
    errno = savedErrno;
    // The handler was reset to the default on entry, so the signal, delivered
    // again once this handler returns, ends the process the way the caller expects.
    ::raise(signal);
}

void InstallHandlers()
{
    for (int signal : kInterrupts) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue; // e.g. nohup: the caller asked for the run to go on
        struct sigaction handler {};
        handler.sa_handler = RemoveAndEnd;
        sigemptyset(&handler.sa_mask);
        for (int other : kInterrupts)
            sigaddset(&handler.sa_mask, other);
        handler.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &handler, nullptr);
    }
    handlersInstalled = true;
}

sigset_t InterruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterrupts)
        sigaddset(&set, signal);
    return set;
}

} // namespace

bool RemoveOnInterrupt(const char* path)
{
    std::size_t length = std::strlen(path);
    if (length >= sizeof armedPath)
        return false;
    if (!handlersInstalled)
        InstallHandlers();
    armed = 0;
    std::memcpy(armedPath, path, length + 1);
    armed = 1;
    return true;
}

void KeepOnInterrupt()
{
    armed = 0;
}

InterruptsHeld::InterruptsHeld()
{
    sigset_t interrupts = InterruptSet();
    ::sigprocmask(SIG_BLOCK, &interrupts, &previous_);
}

InterruptsHeld::~InterruptsHeld()
{
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}
