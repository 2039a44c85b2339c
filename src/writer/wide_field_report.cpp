// Counting the records with wide fields and keeping the first of each field.
#include "writer/wide_field_report.hpp"

#include <bit>
#include <cstring>

void NoteWideFields(WideFieldReport& wide, unsigned wideFields, std::string_view record)
{
    for (; wideFields != 0; wideFields &= wideFields - 1) {
        auto field = static_cast<std::size_t>(std::countr_zero(wideFields));
        if (wide.records[field]++ == 0) {
            std::memcpy(wide.first[field], record.data(), record.size());
            wide.firstLength[field] = record.size();
        }
    }
}

void AddWideFields(WideFieldReport& total, const WideFieldReport& later)
{
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if (later.records[field] == 0)
            continue;
        if (total.records[field] == 0) {
            std::memcpy(total.first[field], later.first[field], later.firstLength[field]);
            total.firstLength[field] = later.firstLength[field];
        }
        total.records[field] += later.records[field];
    }
}
