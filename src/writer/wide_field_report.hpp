// The records whose fields are wider than their columns: a count per field and the first such record.
#pragma once

#include "pads/record_field.hpp"
#include "writer/record_format.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

class PadSet;

// How many records had each field wider than its columns, and the first of them.
struct WideFieldReport {
    std::uint64_t records[kRecordFields] = {};
    char first[kRecordFields][kMaxTestRecord]; // as written, without the line feed
    std::size_t firstLength[kRecordFields] = {};
};

// Counts the wide fields of one record, keeping it if it is the first of a field.
void NoteWideFields(WideFieldReport& wide, unsigned wideFields, std::string_view record);
// The report the default layout's records give, from the set alone: each
// record's fields counted, and only the first record of a field formatted.
void GatherWideFields(const PadSet& pads, WideFieldReport& wide);
// Adds the counts of records that come after those of total.
void AddWideFields(WideFieldReport& total, const WideFieldReport& later);
