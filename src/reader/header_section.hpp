// The lines behind the first one, up to where the file type and the default unit are known.
#pragma once

#include "reader/board_failure.hpp"
#include "reader/input_reader.hpp"

struct HeaderSection {
    double defaultUnitScale = 0.0; // millimetres per default unit
    BoardFailure failure = BoardFailure::None; // None, WrongFileType or NoDefaultUnit
    // On a failure, where its line in the line buffer shows it: the file type's
    // word, or the start of the Units:: line.
    const char* failureAt = nullptr;
};

// Ends after the line that supplies the second fact, or at the end of the input.
HeaderSection ReadHeaderSection(InputReader& reader);
