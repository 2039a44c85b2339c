// A whole board from the open input: the first line, the header section, the components and their pads.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/file_error.hpp"
#include "reader/board_failure.hpp"
#include "reader/component_section.hpp"
#include "reader/file_version.hpp"
#include "reader/input_reader.hpp"

#include <cstdint>
#include <optional>

struct BoardReading {
    BoardFailure failure = BoardFailure::None;
    std::uint32_t version = 0; // the major version found on the first line
    // NotCircadData: where the first-line check stopped; WrongVersion: where
    // the major version begins (line 1-based, column 0-based).
    std::uint64_t stopLine = 1;
    std::uint64_t stopColumn = 0;
    // NotCircadData and WrongVersion: the bytes of that line the scan took,
    // and whether its line goes on in the input's buffer.
    LineBytes stopLineBytes;
    bool stopLineGoesOn = false;
    // WrongFileType and NoDefaultUnit: where in reader.line the failure shows.
    const char* failureAt = nullptr;
    std::optional<FileError> readError; // Unreadable: why the read failed
    ComponentCounts counts;
    std::uint64_t lastLine = 0; // read to the end: the physical line the input ends on
    bool lastLineUnended = false; // that line has no line end
    // Where the Default that set the default unit stands.
    std::uint64_t defaultUnitLine = 0;
    std::uint64_t defaultUnitColumn = 0;
    // The input ended before the header had these facts; nothing behind them was read.
    bool fileTypeMissing = false;
    bool defaultUnitMissing = false;
    bool HeaderIncomplete() const { return fileTypeMissing || defaultUnitMissing; }
};

// Reads reader.input to its end and inserts every recorded pad into pads, or
// stops at the first failure. Warnings go to reader.diagnostics.
BoardReading ReadBoard(InputReader& reader, PadSet& pads);
