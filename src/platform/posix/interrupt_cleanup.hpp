// Removes a half-written file when the run is interrupted, then ends by the same signal.
#pragma once

#include "platform/interrupts_held.hpp"

// Arms the removal of the file name in the open folder folderFd on SIGINT,
// SIGTERM, SIGHUP, SIGXCPU and SIGXFSZ. The name is kept in a fixed buffer and
// the folder stays open, so the handler needs nothing but unlinkat; false when
// the name does not fit. A signal the caller set to be ignored stays ignored.
bool RemoveOnInterrupt(int folderFd, const char* name);
// Disarms it: the file is ours no longer (it has been put in place or removed).
void KeepOnInterrupt();
