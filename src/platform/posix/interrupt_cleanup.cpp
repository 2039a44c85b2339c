// Signal handlers that remove the file being written before the process ends.
#include "platform/posix/interrupt_cleanup.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The signals that end a run by default: the user's, the terminal's, and the
// resource limits'. SIGXFSZ is usually ignored by the program, so that a write
// past the limit fails like any other.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGXCPU, SIGXFSZ};

// Temporary names are short; a file name never exceeds 255 bytes.
char armedName[256];
volatile std::sig_atomic_t armedFolder = -1;
bool handlersInstalled = false;

extern "C" void RemoveAndEnd(int signal)
{
    int savedErrno = errno;
    int folder = armedFolder;
    if (folder >= 0)
        ::unlinkat(folder, armedName, 0);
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

bool RemoveOnInterrupt(int folderFd, const char* name)
{
    std::size_t length = std::strlen(name);
    if (length >= sizeof armedName || folderFd < 0)
        return false;
    if (!handlersInstalled)
        InstallHandlers();
    armedFolder = -1;
    std::memcpy(armedName, name, length + 1);
    armedFolder = folderFd;
    return true;
}

void KeepOnInterrupt()
{
    armedFolder = -1;
}

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 8, "InterruptsHeld keeps a signal mask");

InterruptsHeld::InterruptsHeld()
{
    sigset_t interrupts = InterruptSet();
    ::pthread_sigmask(SIG_BLOCK, &interrupts, reinterpret_cast<sigset_t*>(saved_));
}

InterruptsHeld::~InterruptsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}
