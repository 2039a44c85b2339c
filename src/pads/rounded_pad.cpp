// Rounding a pad's numbers to the netlist's whole units.
#include "pads/rounded_pad.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

double RoundedThousandths(double millimetres)
{
    return RoundHalfAwayFromZero(millimetres * 1000.0);
}

// Whether the whole number, written in its field's places with a sign when it
// is negative or alwaysSigned, takes more: its digits go beyond the places
// the sign leaves, or, for inf and nan, its three letters do.
bool WiderThan(double whole, RecordField field, bool alwaysSigned = false)
{
    if (std::isfinite(whole)) [[likely]]
        return !KeepsToColumns(whole, field, alwaysSigned);
    const std::size_t places = WidthOf(field) - (alwaysSigned || std::signbit(whole) ? 1 : 0);
    return places < 3;
}

// A text field holds its zero byte; one that lacks it is taken up to its last byte.
template <std::size_t Size>
std::string_view TextOf(const char (&field)[Size])
{
    return {field, strnlen(field, Size - 1)};
}

} // namespace

RoundedPad RoundPad(const PadRecord& pad)
{
    RoundedPad rounded;
    rounded.layer = pad.layer;
    rounded.kind = pad.kind;
    rounded.centerXThou = RoundedThousandths(pad.centerX);
    rounded.centerYThou = RoundedThousandths(pad.centerY);
    rounded.sizeXThou = RoundedThousandths(pad.sizeX);
    rounded.sizeYThou = RoundedThousandths(pad.sizeY);
    rounded.holeDiameterThou = RoundedThousandths(pad.holeDiameter);
    rounded.rotationDegrees = RoundHalfAwayFromZero(pad.rotation);
    rounded.reference = TextOf(pad.reference);
    rounded.pin = TextOf(pad.pin);
    rounded.net = TextOf(pad.net);
    rounded.wideFields = WideFieldsOf(rounded);
    return rounded;
}

std::uint8_t WideFieldsOf(const RoundedPad& pad)
{
    unsigned fields = 0;
    auto note = [&](RecordField field, bool wide) { fields |= wide ? BitOf(field) : 0u; };
    note(RecordField::Net, pad.net.size() > WidthOf(RecordField::Net));
    note(RecordField::Reference, pad.reference.size() > WidthOf(RecordField::Reference));
    note(RecordField::Pin, pad.pin.size() > WidthOf(RecordField::Pin));
    note(RecordField::Hole, pad.kind == PadKind::Through && WiderThan(pad.holeDiameterThou, RecordField::Hole));
    note(RecordField::Coordinate, WiderThan(pad.centerXThou, RecordField::Coordinate, true) ||
                                      WiderThan(pad.centerYThou, RecordField::Coordinate, true));
    note(RecordField::Size, WiderThan(pad.sizeXThou, RecordField::Size) || WiderThan(pad.sizeYThou, RecordField::Size));
    note(RecordField::Rotation, WiderThan(pad.rotationDegrees, RecordField::Rotation));
    return static_cast<std::uint8_t>(fields);
}
