// Windows' reasons for a failed call, told as the errno values the run reports.
#pragma once

// The errno value nearest to a Windows error code; EIO for one without a match.
int ErrnoFromWindowsError(unsigned long error);
// The same for GetLastError's code, which it also leaves in errno.
int ErrnoFromLastError();
