// One file's conversion: open the input, read the board, write each output, put them in place.
#pragma once

#include "app/failure.hpp"
#include "app/output_writer.hpp"
#include "app/run_plan.hpp"
#include "diagnostics/diagnostics.hpp"
#include "platform/console.hpp"
#include "platform/file_system.hpp"

#include <cstdint>
#include <string_view>

// What one conversion works with, and where it tells what became of it: its
// success line goes to console, every diagnostic to diagnostics.
struct ConversionRun {
    PlannedConversion& conversion;
    Console& console;
    Diagnostics& diagnostics;
    FileSystem& files;
    bool conventional = false; // the conventional form: a header never completed fails the file
    bool fatalWarnings = false; // --fatal-warnings: a warning fails the file before anything is written
    std::uint64_t maxErrors = 1; // parse errors told before reading stops; 1: the first one stops it
};

// The steps in turn, the first that fails ending it, memory running out on
// the way included. A failure is told on diagnostics as far as they tell it;
// its outcome line is the caller's to print (TellOutcome).
Result<void> Convert(ConversionRun& run);

// Every output written and flushed first, then put in place one after
// another: a failure before the first rename leaves every earlier file.
Result<void> WriteOutputs(ConversionRun& run, const BoardToWrite& board);

// A file that could not be opened, created or written ends its conversion,
// whichever step it failed in: the warnings not shown so far, then the reason.
// elsewhere: the option that writes the output elsewhere.
Failure FileFailed(ConversionRun& run, const FileError& error, std::string_view elsewhere = "-o");
