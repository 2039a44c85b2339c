// Removes a half-written file when the run is interrupted, then ends by the same signal.
#pragma once

#include <csignal>

// Arms the removal of the file name in the open folder folderFd on SIGINT,
// SIGTERM, SIGHUP, SIGXCPU and SIGXFSZ. The name is kept in a fixed buffer and
// the folder stays open, so the handler needs nothing but unlinkat; false when
// the name does not fit. A signal the caller set to be ignored stays ignored.
bool RemoveOnInterrupt(int folderFd, const char* name);
// Disarms it: the file is ours no longer (it has been put in place or removed).
void KeepOnInterrupt();

// Holds those signals back on this thread for its lifetime, so that a file is
// created and armed, or renamed and disarmed, as one step. A signal that comes
// meanwhile is delivered when the object goes. A thread started meanwhile
// keeps them held for good, so they are always handled on the main thread.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};
