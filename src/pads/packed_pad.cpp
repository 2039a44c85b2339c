// The packed form of a pad: a header of lengths and flags, the numbers in one of two widths, the texts.
#include "pads/packed_pad.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// These are the byte offsets in the header: layer, then form, then the negative-zero bits, then
// the three text lengths, then the wide-field bits.
constexpr std::size_t kLayer = 0;
constexpr std::size_t kForm = 1; // the kind, and kWideNumbers
constexpr std::size_t kNegativeZeros = 2;
constexpr std::size_t kReferenceLength = 3;
constexpr std::size_t kPinLength = 4;
constexpr std::size_t kNetLength = 5;
constexpr std::size_t kWideFields = 6;
constexpr std::size_t kHeaderBytes = 7; // the numbers follow
// The short form holds two 32-bit centres and four 16-bit values, 16 bytes in all. The wide form
// holds six doubles, 48 bytes.
constexpr std::size_t kShortNumbersBytes = 2 * 4 + 4 * 2;
constexpr std::size_t kWideNumbersBytes = 6 * 8;
// This is the top bit of the form byte, so the kind must fit in the seven bits below it.
constexpr unsigned char kWideNumbers = 0x80;

std::size_t TextsOffset(const unsigned char* packed)
{
    // The texts start at byte 23 in the short form, or byte 55 in the wide form.
    return kHeaderBytes + (packed[kForm] & kWideNumbers ? kWideNumbersBytes : kShortNumbersBytes);
}

template <typename Number>
void Put(unsigned char* at, Number value)
{
    // memcpy allows unaligned places in the packed bytes. Numbers are stored in the host's byte
    // order.
    std::memcpy(at, &value, sizeof value);
}

template <typename Number>
Number Get(const unsigned char* at)
{
    Number value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Whether value, whole already, is kept exactly as a Number.
template <typename Number>
bool Fits(double value)
{
    // A NaN fails both comparisons, so a pad holding one is stored wide, as doubles.
    return value >= std::numeric_limits<Number>::min() && value <= std::numeric_limits<Number>::max();
}

bool NeedsWideNumbers(const RoundedPad& pad)
{
    // One number out of its short range makes all six numbers wide.
    return !Fits<std::int32_t>(pad.centerXThou) || !Fits<std::int32_t>(pad.centerYThou) || !Fits<std::int16_t>(pad.sizeXThou) ||
           !Fits<std::int16_t>(pad.sizeYThou) || !Fits<std::int16_t>(pad.holeDiameterThou) || !Fits<std::int16_t>(pad.rotationDegrees);
}

// The numbers in the order they are packed.
std::array<double, 6> NumbersOf(const RoundedPad& pad)
{
    return {pad.centerXThou, pad.centerYThou, pad.sizeXThou, pad.sizeYThou, pad.holeDiameterThou, pad.rotationDegrees};
}

// The short form; gives the bits of the numbers that are zeros with a minus sign.
unsigned PackShortNumbers(const RoundedPad& pad, unsigned char* at)
{
    unsigned negativeZeros = 0;
    const std::array<double, 6> numbers = NumbersOf(pad);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The integer cast drops the sign of -0.0. Bit i records it for number i, in NumbersOf
        // order, and six bits fit in the header byte.
        if (numbers[i] == 0 && std::signbit(numbers[i]))
            negativeZeros |= 1u << i;
    }
    Put(at, static_cast<std::int32_t>(pad.centerXThou));
    Put(at + 4, static_cast<std::int32_t>(pad.centerYThou));
    Put(at + 8, static_cast<std::int16_t>(pad.sizeXThou));
    Put(at + 10, static_cast<std::int16_t>(pad.sizeYThou));
    Put(at + 12, static_cast<std::int16_t>(pad.holeDiameterThou));
    Put(at + 14, static_cast<std::int16_t>(pad.rotationDegrees));
    return negativeZeros;
}

void UnpackShortNumbers(const unsigned char* at, unsigned negativeZeros, RoundedPad& pad)
{
    pad.centerXThou = Get<std::int32_t>(at);
    pad.centerYThou = Get<std::int32_t>(at + 4);
    pad.sizeXThou = Get<std::int16_t>(at + 8);
    pad.sizeYThou = Get<std::int16_t>(at + 10);
    pad.holeDiameterThou = Get<std::int16_t>(at + 12);
    pad.rotationDegrees = Get<std::int16_t>(at + 14);
    double* const numbers[] = {&pad.centerXThou, &pad.centerYThou, &pad.sizeXThou, &pad.sizeYThou, &pad.holeDiameterThou, &pad.rotationDegrees};
    // Each pass clears the lowest set bit. For example, 0b100100 restores -0.0 to sizeXThou (bit
    // 2) and to rotationDegrees (bit 5).
    for (unsigned zeros = negativeZeros; zeros != 0; zeros &= zeros - 1)
        *numbers[std::countr_zero(zeros)] = -0.0;
}

void UnpackWideNumbers(const unsigned char* at, RoundedPad& pad)
{
    double* const numbers[] = {&pad.centerXThou, &pad.centerYThou, &pad.sizeXThou, &pad.sizeYThou, &pad.holeDiameterThou, &pad.rotationDegrees};
    for (double* number : numbers) {
        *number = Get<double>(at);
        at += sizeof(double);
    }
}

// Texts compare as unsigned bytes; one that is the beginning of the other comes first.
int CompareText(const unsigned char* a, std::size_t aLength, const unsigned char* b, std::size_t bLength)
{
    // The common prefix is compared first, so "AB" against "ABC" falls to the lengths and gives
    // -1.
    if (int c = std::memcmp(a, b, std::min(aLength, bLength)))
        return c;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

} // namespace

std::size_t PackedSize(const RoundedPad& pad)
{
    // The caller sizes the buffer for Pack by this, so it must agree with Pack's choice of form
    // and its layout.
    return kHeaderBytes + (NeedsWideNumbers(pad) ? kWideNumbersBytes : kShortNumbersBytes) + pad.reference.size() +
           pad.pin.size() + pad.net.size();
}

void Pack(const RoundedPad& pad, unsigned char* to)
{
    const bool wide = NeedsWideNumbers(pad);
    to[kLayer] = static_cast<unsigned char>(pad.layer);
    to[kForm] = static_cast<unsigned char>(static_cast<unsigned>(pad.kind) | (wide ? kWideNumbers : 0u));
    // The wide form keeps the sign in the doubles themselves, so this byte stays 0 there.
    to[kNegativeZeros] = 0;
    // Each text length is kept in one byte.
    to[kReferenceLength] = static_cast<unsigned char>(pad.reference.size());
    to[kPinLength] = static_cast<unsigned char>(pad.pin.size());
    to[kNetLength] = static_cast<unsigned char>(pad.net.size());
    to[kWideFields] = pad.wideFields;
    unsigned char* at = to + kHeaderBytes;
    if (wide) {
        for (double number : NumbersOf(pad)) {
            Put(at, number);
            at += sizeof number;
        }
    } else {
        to[kNegativeZeros] = static_cast<unsigned char>(PackShortNumbers(pad, at));
        at += kShortNumbersBytes;
    }
    // Reference, pin and net lie back to back with no separators. Only the header lengths divide
    // them.
    for (std::string_view text : {pad.reference, pad.pin, pad.net}) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
}

void Unpack(const unsigned char* packed, RoundedPad& pad)
{
    pad.layer = static_cast<std::int8_t>(packed[kLayer]);
    // The mask strips the wide flag, leaving only the kind.
    pad.kind = static_cast<PadKind>(packed[kForm] & ~kWideNumbers);
    pad.wideFields = packed[kWideFields];
    const unsigned char* at = packed + kHeaderBytes;
    if (packed[kForm] & kWideNumbers) {
        UnpackWideNumbers(at, pad);
        at += kWideNumbersBytes;
    } else {
        UnpackShortNumbers(at, packed[kNegativeZeros], pad);
        at += kShortNumbersBytes;
    }
    const char* text = reinterpret_cast<const char*>(at);
    // These views point into the packed bytes, so the pad's texts last only as long as that
    // buffer.
    pad.reference = {text, packed[kReferenceLength]};
    pad.pin = {text + packed[kReferenceLength], packed[kPinLength]};
    pad.net = {text + packed[kReferenceLength] + packed[kPinLength], packed[kNetLength]};
}

std::size_t PackedBytes(const unsigned char* packed)
{
    // This is the pad's whole length, which is what steps from one packed pad to the next.
    return TextsOffset(packed) + packed[kReferenceLength] + packed[kPinLength] + packed[kNetLength];
}

PackedPinAndNet PinAndNetOf(const unsigned char* packed)
{
    // The pin starts just past the reference, and the net just past the pin.
    const char* pin = reinterpret_cast<const char*>(packed + TextsOffset(packed) + packed[kReferenceLength]);
    return {{pin, packed[kPinLength]}, {pin + packed[kPinLength], packed[kNetLength]}};
}

int CompareTexts(const unsigned char* a, const unsigned char* b)
{
    const unsigned char* aReference = a + TextsOffset(a);
    const unsigned char* bReference = b + TextsOffset(b);
    const unsigned char* aPin = aReference + a[kReferenceLength];
    const unsigned char* bPin = bReference + b[kReferenceLength];
    const unsigned char* aNet = aPin + a[kPinLength];
    const unsigned char* bNet = bPin + b[kPinLength];
    // Pads order by net, then reference, then pin. "N1"/"U2"/"3" comes before "N1"/"U10"/"1"
    // because '2' is above '1' only at the second reference byte... no: "U1" is a prefix byte
    // match and '0' < '2', so "U10" comes first.
    if (int c = CompareText(aNet, a[kNetLength], bNet, b[kNetLength]))
        return c;
    if (int c = CompareText(aReference, a[kReferenceLength], bReference, b[kReferenceLength]))
        return c;
    return CompareText(aPin, a[kPinLength], bPin, b[kPinLength]);
}
