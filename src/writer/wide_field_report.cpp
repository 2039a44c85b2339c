// Counting the records with wide fields and keeping the first of each field.
#include "writer/wide_field_report.hpp"

#include "pads/pad_set.hpp"

#include <bit>
#include <cstring>

// Each set bit of wideFields is the index of a field that is wide in this record; that field's
// count goes up by one, and only the record that takes a count from 0 to 1 is copied into first,
// so record must fit in kMaxTestRecord bytes.
void NoteWideFields(WideFieldReport& wide, unsigned wideFields, std::string_view record)
{
    // Clearing the lowest set bit each turn visits the fields from low to high: 0b1010 gives field
    // 1, then field 3.
    for (; wideFields != 0; wideFields &= wideFields - 1) {
        auto field = static_cast<std::size_t>(std::countr_zero(wideFields));
        if (wide.records[field]++ == 0) {
            std::memcpy(wide.first[field], record.data(), record.size());
            wide.firstLength[field] = record.size();
        }
    }
}

namespace {

// Whether a field of these is wide in no record noted before.
bool FirstOfAField(const WideFieldReport& wide, unsigned wideFields)
{
    for (; wideFields != 0; wideFields &= wideFields - 1) {
        // One field whose count is still 0 is enough to make this record the first of that field.
        if (wide.records[std::countr_zero(wideFields)] == 0)
            return true;
    }
    return false;
}

} // namespace

void GatherWideFields(const PadSet& pads, WideFieldReport& wide)
{
    char record[kMaxTestRecord];
    pads.VisitInOrder([&](const RoundedPad& pad) {
        if (pad.wideFields == 0) [[likely]]
            return;
        // Every field of this record already has a record kept, so NoteWideFields only raises the
        // counts and its copy never runs.
        if (!FirstOfAField(wide, pad.wideFields)) {
            NoteWideFields(wide, pad.wideFields, {}); // counted, none kept
            return;
        }
        // Formatting is paid only for a record that will be kept; length - 1 leaves out the line
        // feed, as first stores it.
        const std::size_t length = FormatTestRecord(pad, record);
        NoteWideFields(wide, pad.wideFields, {record, length - 1});
    });
}

void AddWideFields(WideFieldReport& total, const WideFieldReport& later)
{
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if (later.records[field] == 0)
            continue;
        // total's records come first, so its kept record stays whenever it has one; later's first
        // is taken only for a field that total has none of.
        if (total.records[field] == 0) {
            std::memcpy(total.first[field], later.first[field], later.firstLength[field]);
            total.firstLength[field] = later.firstLength[field];
        }
        total.records[field] += later.records[field];
    }
}
