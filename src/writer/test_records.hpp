// The test records of a sorted pad set, formatted and written in order.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/text_output.hpp"
#include "writer/wide_field_report.hpp"

// Writes one test record per pad, as FormatTestRecord gives it, in the order of
// the sorted set, and counts the fields wider than their columns into wide. A
// large set is formatted in chunks on a second thread too; the bytes are the same.
// What a write of output throws comes out, that thread ended.
void WriteTestRecords(TextOutput& output, const PadSet& pads, WideFieldReport& wide);

// A record layout other than the default one: Format writes one record ending
// in its line feed, its only one, into out (kMaxTestRecord bytes) and returns
// its length. It is called from two threads at once.
class RecordLayout {
public:
    virtual std::size_t Format(const RoundedPad& pad, char* out) const = 0;

protected:
    ~RecordLayout() = default;
};

// The same, each record as layout gives it; no field is counted as wide.
void WriteTestRecords(TextOutput& output, const PadSet& pads, const RecordLayout& layout);
