// Holding back the interrupts that end a run, while a file is created or put in place.
#pragma once

#include <cstddef>

// Holds those interrupts back on this thread for its lifetime, so that a file
// is created and armed for removal, or renamed and disarmed, as one step. An
// interrupt that comes meanwhile is acted on when the object goes. A thread
// started meanwhile keeps them held for good, so they are always handled on
// the main thread (or, where the system handles them on a thread of its own,
// never while a holder is alive).
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    // What the system needs to put back what was held before: a signal mask
    // on POSIX. Kept as bytes so that the header names no system type.
    static constexpr std::size_t kSavedBytes = 128;
    alignas(8) unsigned char saved_[kSavedBytes];
};
