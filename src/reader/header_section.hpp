// The lines behind the first one, up to where the file type and the default unit are known.
#pragma once

#include "reader/board_failure.hpp"
#include "reader/input_reader.hpp"

#include <cstdint>
#include <string_view>

struct HeaderSection {
    double defaultUnitScale = 0.0; // millimetres per default unit
    // Where the Default that set it begins: line 1-based, column 1-based.
    std::uint64_t defaultUnitLine = 0;
    std::uint64_t defaultUnitColumn = 0;
    BoardFailure failure = BoardFailure::None; // None, WrongFileType or NoDefaultUnit
    // On a failure, where its line in the line buffer shows it: the file type's
    // word, or the start of the Units:: line.
    const char* failureAt = nullptr;
    // Still waited for when the input ended: the header never completed.
    bool fileTypeMissing = false;
    bool defaultUnitMissing = false;
    // Component:: and Pad:: lines passed over before the header completed.
    std::uint64_t componentsPassedOver = 0;
    std::uint64_t padsPassedOver = 0;
    std::uint64_t firstPadLine = 0; // 0: none
};

// Ends after the line that supplies the second fact, or at the end of the input.
HeaderSection ReadHeaderSection(InputReader& reader);

// What a header that lacks these facts still waits for, in words.
std::string_view HeaderWaitsFor(bool fileTypeMissing, bool defaultUnitMissing);
