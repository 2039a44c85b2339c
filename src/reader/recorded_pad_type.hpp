// Whether a pad line passed over unread would have been recorded, by its Type alone.
#pragma once

// True when the parameters hold "Type:" with S0 to S3, T1 or T2 behind it. A
// quick look for counting dropped pads, not a scan: a malformed line stops nothing.
bool HasRecordedPadType(const char* parameters);
