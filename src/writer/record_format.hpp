// One test record, 317 or 327, in its fixed columns: the longest it can be and how it is formatted.
#pragma once

#include "pads/pad_record.hpp"
#include "pads/rounded_pad.hpp"
#include "writer/number_field.hpp"

#include <cstddef>

// Room for the longest record. A text longer than its column is written whole,
// so each counts at the longest a PadRecord holds; each number at the longest
// field a double gives.
inline constexpr std::size_t kMaxTestRecord =
    3                                           // operation code
    + (sizeof(PadRecord::net) - 1) + 3          // net, blanks
    + (sizeof(PadRecord::reference) - 1) + 1    // reference, "-"
    + (sizeof(PadRecord::pin) - 1)              // pin
    + 2 + kMaxNumberField + 4                   // " D", hole, "PA00"
    + 5 * (1 + kMaxNumberField)                 // "X", "Y", "X", "Y", "R" and their numbers
    + 4;                                        // " S0" and the line feed

// Formats one test record with its line feed into out (kMaxTestRecord bytes),
// each number as the pad holds it, whole; returns its length. The fields pad.wideFields names are the ones written
// wider than their columns.
std::size_t FormatTestRecord(const RoundedPad& pad, char* out);
