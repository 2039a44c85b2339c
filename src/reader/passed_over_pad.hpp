// A pad line passed over, outside a component or in one without P1: would it have been recorded?
#pragma once

#include "pads/pad_record.hpp"
#include "reader/pad_line.hpp"
#include "reader/param_value.hpp"

class PassedOverPad {
public:
    PassedOverPad(ParamValue& param, double defaultUnitScale) : line_(param, defaultUnitScale, pad_) {}

    // Reads the Pad:: line in the line buffer by the grammar of a pad inside a
    // component and tells whether it would have given a record there. Records
    // nothing and tells nothing; a line the reader would have stopped at is no
    // record, and stops nothing here.
    bool WouldBeRecorded(const char* line);

private:
    PadRecord pad_; // a scratch record: the component reader's stays as it is
    PadLine line_;
};
