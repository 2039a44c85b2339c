// The netlist with every field in its IPC-D-356A columns: aliases for the names that do not fit.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/text_output.hpp"
#include "writer/strict_aliases.hpp"
#include "writer/test_records.hpp"

#include <string_view>

// A record in the default layout's columns, each name as aliases writes it,
// a size or hole its four columns do not hold as 9999, the rotation in 0 to
// 359 degrees, ending in a line feed (which the output writes as CR LF).
class StrictRecordLayout final : public RecordLayout {
public:
    explicit StrictRecordLayout(const StrictAliases& aliases) : aliases_(aliases) {}
    std::size_t Format(const RoundedPad& pad, char* out) const override;

private:
    const StrictAliases& aliases_;
};

// The header (P  JOB, UNITS, TITLE with fileName without its folders, cut to
// fit, VER, IMAGE), the alias lines, one record per pad in the set's order,
// "999". aliases are those Build gave for pads without a refusal.
void WriteStrictColumns(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                        const StrictAliases& aliases);
