// Rounding a pad's numbers to the netlist's whole units.
#include "pads/rounded_pad.hpp"

#include <cstring>

namespace {

double RoundedThousandths(double millimetres)
{
    return RoundHalfAwayFromZero(millimetres * 1000.0);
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
    rounded.centerX = RoundedThousandths(pad.centerX);
    rounded.centerY = RoundedThousandths(pad.centerY);
    rounded.sizeX = RoundedThousandths(pad.sizeX);
    rounded.sizeY = RoundedThousandths(pad.sizeY);
    rounded.holeDiameter = RoundedThousandths(pad.holeDiameter);
    rounded.rotation = RoundHalfAwayFromZero(pad.rotation);
    rounded.reference = TextOf(pad.reference);
    rounded.pin = TextOf(pad.pin);
    rounded.net = TextOf(pad.net);
    return rounded;
}
