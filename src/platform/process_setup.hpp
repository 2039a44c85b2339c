// What the process sets up before a run: how it meets interrupts, limits and the user's character set.
#pragma once

// Once, at the start of main, before anything is read or written.
void SetUpProcess();
