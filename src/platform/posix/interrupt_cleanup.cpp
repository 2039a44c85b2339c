// Signal handlers that remove the file being written before the process ends.
#include "platform/posix/interrupt_cleanup.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <unistd.h>

namespace {

// The signals another process or the system may send that end a run by
// default: the user's, the terminal's, the resource limits', the timers', a
// closed pipe's, and those with no meaning of their own (the real-time ones
// among them, below). SIGXFSZ is usually ignored by the program, so that a
// write past the limit fails like any other. Faults of the program itself
// (SIGSEGV, SIGABRT) are left alone: nothing is sure to work after one.
constexpr int kInterrupts[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGXCPU, SIGXFSZ, SIGALRM,
                               SIGUSR1, SIGUSR2, SIGPIPE,   SIGVTALRM, SIGPROF, SIGIO,  SIGPWR};

template <typename Act>
void ForEachInterrupt(Act act)
{
    for (int signal : kInterrupts)
        act(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        act(signal);
}

// One file for each output of a conversion, and room to spare.
struct Armed {
    volatile std::sig_atomic_t folder = -1; // -1: free
    char name[256];                         // a file name never exceeds 255 bytes
};
Armed armed[4];
bool handlersInstalled = false;

extern "C" void RemoveAndEnd(int signal)
{
    int savedErrno = errno;
    for (const Armed& slot : armed) {
        int folder = slot.folder;
        if (folder >= 0)
            ::unlinkat(folder, slot.name, 0);
    }
    errno = savedErrno;
    // The handler was reset to the default on entry, so the signal, delivered
    // again once this handler returns, ends the process the way the caller expects.
    ::raise(signal);
}

sigset_t InterruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    ForEachInterrupt([&](int signal) { sigaddset(&set, signal); });
    return set;
}

void InstallHandlers()
{
    const sigset_t all = InterruptSet();
    ForEachInterrupt([&](int signal) {
        struct sigaction current {};
        // Ignored (nohup: the caller asked for the run to go on), or handled
        // already by whoever set up the process.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            return;
        struct sigaction handler {};
        handler.sa_handler = RemoveAndEnd;
        handler.sa_mask = all;
        handler.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &handler, nullptr);
    });
    handlersInstalled = true;
}

} // namespace

int RemoveOnInterrupt(int folderFd, const char* name)
{
    std::size_t length = std::strlen(name);
    if (length >= sizeof armed[0].name || folderFd < 0)
        return -1;
    for (int slot = 0; slot < static_cast<int>(std::size(armed)); ++slot) {
        if (armed[slot].folder >= 0)
            continue;
        if (!handlersInstalled)
            InstallHandlers();
        std::memcpy(armed[slot].name, name, length + 1);
        armed[slot].folder = folderFd;
        return slot;
    }
    return -1;
}

void KeepOnInterrupt(int slot)
{
    if (slot >= 0)
        armed[slot].folder = -1;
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
