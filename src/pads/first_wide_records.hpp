// For each field, the stored pad first in pad order that has it wider than its columns.
#pragma once

#include "pads/pad_store.hpp"
#include "pads/record_field.hpp"

#include <cstdint>

// A report of a wide field quotes the first such pad in pad order, and is
// placed at its line: the pads are told as they come whether they are it.
// Of pads equal in net, reference and pin the earlier stays first, as the
// sort keeps them.
class FirstWideRecords {
public:
    // Notes the pad at place, wide in wideFields (BitOf each); gives the
    // fields it is now the first of.
    unsigned Note(std::uint64_t place, unsigned wideFields, const PadStore& store);
    // Takes over later's firsts, whose pads are in store now, their places
    // grown by shift; later is left empty. Gives the fields whose first is
    // now one of later's.
    unsigned TakeOver(FirstWideRecords& later, std::uint64_t shift, const PadStore& store);

private:
    // By RecordField: the place of the first pad with the field wide.
    std::uint64_t places_[kRecordFields] = {};
    unsigned seen_ = 0; // the fields some pad has wide
};
