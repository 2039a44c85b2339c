// A recorded pad packed into the few bytes it needs, and read back.
#pragma once

#include "pads/rounded_pad.hpp"

#include <cstddef>
#include <string_view>

// Layer, kind, the lengths of reference, pin and net, the fields wider than
// their columns, the numbers, then the bytes of the three texts without zero
// bytes. The numbers are the rounded ones, in one of two forms: most pads fit
// the short one, two 32-bit centres and four 16-bit sizes, hole and rotation,
// with a bit each for a zero that keeps its minus sign; any other pad keeps
// six doubles. A typical pad takes about a thirteenth of the fixed-size record.

// The bytes pad takes packed.
std::size_t PackedSize(const RoundedPad& pad);
// Writes pad's PackedSize bytes at to.
void Pack(const RoundedPad& pad, unsigned char* to);
// The pad packed at packed; its texts view the packed bytes.
void Unpack(const unsigned char* packed, RoundedPad& pad);
// The bytes of the pad packed at packed, so the next one starts behind them.
std::size_t PackedBytes(const unsigned char* packed);

struct PackedPinAndNet {
    std::string_view pin;
    std::string_view net;
};
PackedPinAndNet PinAndNetOf(const unsigned char* packed);

// Net, then reference, then pin of two packed pads, each compared as unsigned
// bytes, a text that is the beginning of the other first: below, at or above 0.
int CompareTexts(const unsigned char* a, const unsigned char* b);
