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
