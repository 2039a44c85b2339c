// Removes a half-written file when the console interrupts the run or goes away.
#pragma once

#include "platform/interrupts_held.hpp"

#include <string_view>

// Arms the removal of the file at systemPath (a whole path) on Ctrl-C,
// Ctrl-Break, the console window's closing, the user's logging off and the
// system's shutting down, beside the others armed (every output of a file
// waits written until all are put in place). The file must be open with delete
// sharing, so that it can be removed while it is open. Gives the slot to
// disarm, or -1 when the path does not fit or every slot is taken.
int RemoveOnInterrupt(std::wstring_view systemPath);
// Disarms a slot: the file is ours no longer (it has been put in place or
// removed). Nothing for -1.
void KeepOnInterrupt(int slot);
