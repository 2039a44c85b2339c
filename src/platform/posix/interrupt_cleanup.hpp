// Removes a half-written file when the run is interrupted, then ends by the same signal.
#pragma once

#include "platform/interrupts_held.hpp"

// Arms the removal of the file name in the open folder folderFd on every
// signal sent from outside that ends the process by default (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1 and the like), beside the others armed (every output
// of a file waits written until all are put in place). The name is kept in a
// fixed buffer and the folder stays open, so the handler needs nothing but
// unlinkat. Gives the slot to disarm, or -1 when the name does not fit or
// every slot is taken. A signal the caller set to be ignored stays ignored.
int RemoveOnInterrupt(int folderFd, const char* name);
// Disarms a slot: the file is ours no longer (it has been put in place or
// removed). Nothing for -1.
void KeepOnInterrupt(int slot);
