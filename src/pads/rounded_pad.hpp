// A recorded pad as the writers take it: numbers rounded to the whole units the netlist writes.
#pragma once

#include "pads/pad_record.hpp"
#include "pads/record_field.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

// Rounds on the exact double: 952.5 gives 953, 952.4999999999999 gives 952, -0.5 gives -1.
// A value that rounds to 0 keeps its sign; inf and nan stay as they are.
inline double RoundHalfAwayFromZero(double value)
{
    double magnitude = std::fabs(value);
    // From 2^52 on every double is whole already (and inf and nan stay).
    if (!(magnitude < 0x1p52))
        return value;
    // std::round without the call: the whole part is exact, and so is the
    // fraction left after it.
    auto whole = static_cast<double>(static_cast<std::int64_t>(magnitude));
    if (magnitude - whole >= 0.5)
        whole += 1;
    return std::copysign(whole, value);
}

// Lengths in whole thousandths of a millimetre (the netlist's "UNITS CUST 1"),
// the rotation in whole degrees as read (not reduced to a turn), each rounded
// half away from zero once, from the value read: a sign or a zero's sign is
// the one the netlist writes. Whole numbers held as doubles, since a record
// writes inf, nan and numbers far beyond any integer's range as they are. The
// texts are views without their zero bytes, valid as long as what they view.
// wideFields holds a bit (BitOf) for each field the test record writes wider
// than its columns.
struct RoundedPad {
    std::int8_t layer = kNoCopperLayer;
    PadKind kind = PadKind::None;
    double centerXThou = 0;
    double centerYThou = 0;
    double sizeXThou = 0;
    double sizeYThou = 0;
    double holeDiameterThou = 0;
    double rotationDegrees = 0;
    std::string_view reference;
    std::string_view pin;
    std::string_view net;
    std::uint8_t wideFields = 0;
};

// Whole degrees as the turn counterclockwise they make, from 0 to 359 (a -0
// gives 0); inf and nan give nan. The one reduction of a rotation.
inline double TurnOf(double wholeDegrees)
{
    double turn = wholeDegrees;
    if (!(turn >= 0 && turn < 360)) [[unlikely]] {
        turn = std::fmod(turn, 360.0);
        turn = turn < 0 ? turn + 360.0 : turn;
    }
    return turn + 0.0;
}

// The texts view pad's fields.
RoundedPad RoundPad(const PadRecord& pad);

// Whether a whole number's digits, and its sign where it is negative or
// alwaysSigned, keep to the field's columns. False for inf and nan, whose
// three letters WideFieldsOf weighs apart.
inline bool KeepsToColumns(double whole, RecordField field, bool alwaysSigned = false)
{
    static constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
    static_assert(std::ranges::max(kRecordFieldWidths) <= std::size(kPowersOfTen));
    const double besideSign = kPowersOfTen[WidthOf(field) - 1];
    return -besideSign < whole && whole < (alwaysSigned ? besideSign : 10 * besideSign);
}

// The fields of the rounded pad's test record wider than their columns: a text
// longer than its field, a number whose digits and sign do not fit its width
// (inf and nan take three letters), a hole only on a through-hole pad.
std::uint8_t WideFieldsOf(const RoundedPad& pad);
