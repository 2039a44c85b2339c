// Removes a half-written file when the run is interrupted, then ends by the same signal.
#pragma once

#include <csignal>

// Arms the removal of path on SIGINT, SIGTERM and SIGHUP. The path is kept in a
// fixed buffer so the handler needs nothing but unlink; false when it does not
// fit. A signal the caller set to be ignored stays ignored.
bool RemoveOnInterrupt(const char* path);
// Disarms it: the file is ours no longer (it has been put in place or removed).
void KeepOnInterrupt();

// Holds SIGINT, SIGTERM and SIGHUP back for its lifetime, so that a file is
// created and armed, or renamed and disarmed, as one step. A signal that comes
// meanwhile is delivered when the object goes.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};
