// The first wide pad of each field: compared by texts only when a pad has that field wide.
#include "pads/first_wide_records.hpp"

unsigned FirstWideRecords::Note(std::uint64_t place, unsigned wideFields, const PadStore& store)
{
    unsigned first = 0;
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        const unsigned bit = BitOf(static_cast<RecordField>(field));
        if ((wideFields & bit) == 0)
            continue;
        // A later pad takes a field only when its texts compare lower. On equal net, reference and
        // pin, the pad noted first stays.
        if ((seen_ & bit) != 0 && CompareTexts(store.Packed(place), store.Packed(places_[field])) >= 0)
            continue;
        seen_ |= bit;
        places_[field] = place;
        // Only the fields this pad took over are reported back, and not every wide field it has.
        first |= bit;
    }
    return first;
}

unsigned FirstWideRecords::TakeOver(FirstWideRecords& later, std::uint64_t shift, const PadStore& store)
{
    unsigned first = 0;
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        const unsigned bit = BitOf(static_cast<RecordField>(field));
        if ((later.seen_ & bit) != 0)
            first |= Note(later.places_[field] + shift, bit, store);
    }
    // This empties later so it can be reused without carrying stale firsts.
    later = FirstWideRecords();
    return first;
}
