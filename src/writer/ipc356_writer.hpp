// The IPC-D-356A netlist: header block, one 317 or 327 record per pad in pad order, "999".
#pragma once

#include "pads/pad_set.hpp"
#include "pads/record_field.hpp"
#include "platform/text_output.hpp"
#include "writer/number_field.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// How many records had each field wider than its columns, and the first of them.
struct WideFieldReport {
    std::uint64_t records[kRecordFields] = {};
    char first[kRecordFields][kMaxTestRecord]; // as written, without the line feed
    std::size_t firstLength[kRecordFields] = {};
};

// Counts the wide fields of one record, keeping it if it is the first of a field.
void NoteWideFields(WideFieldReport& wide, unsigned wideFields, std::string_view record);
// Adds the counts of records that come after those of total.
void AddWideFields(WideFieldReport& total, const WideFieldReport& later);

// Formats one test record with its line feed into out (kMaxTestRecord bytes);
// returns its length. The fields pad.wideFields names are the ones written
// wider than their columns.
std::size_t FormatTestRecord(const RoundedPad& pad, char* out);

// fileName is the output file name; each character up to U+00FF is written as
// its byte, any other, and a control character (below U+0020, U+007F), as "?".
void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads, WideFieldReport& wide);
void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads);
