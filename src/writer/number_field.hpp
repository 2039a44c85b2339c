// Whole-number fields of a test record: rounded half away from zero, zero-filled to a width.
#pragma once

#include "pads/rounded_pad.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>

// The longest field a finite double can give: 309 digits and a sign, with room to spare.
inline constexpr std::size_t kMaxNumberField = 320;
static_assert(kMaxNumberField >= std::numeric_limits<double>::max_exponent10 + 1 + 2,
              "the digits of the largest double, a sign and printf's zero byte");

// Writes value rounded to a whole number, as "%0<width>.0f" would (or "%+0<width>.0f"
// with alwaysSigned), but halfway values go away from zero. A negative value keeps its
// minus sign even when it rounds to zero. Returns the bytes written to out, which needs
// room for kMaxNumberField bytes.
std::size_t FormatWholeNumber(char* out, double value, int width, bool alwaysSigned);

// "00" to "99": two digits per division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of whole just in front of end; returns where they begin.
inline char* WriteDecimalDigits(std::uint64_t whole, char* end)
{
    char* first = end;
    while (whole >= 100) {
        std::size_t pair = 2 * (whole % 100);
        whole /= 100;
        *--first = kDigitPairs[pair + 1];
        *--first = kDigitPairs[pair];
    }
    if (whole >= 10) {
        *--first = kDigitPairs[2 * whole + 1];
        *--first = kDigitPairs[2 * whole];
    } else {
        *--first = static_cast<char>('0' + whole);
    }
    return first;
}

// Writes whole (below 10^Places) as exactly Places digits, zeros in front, at out.
template <std::size_t Places>
inline void WriteZeroFilledDigits(std::uint32_t whole, char* out)
{
    char* at = out + Places;
    for (std::size_t pair = 0; pair < Places / 2; ++pair) {
        const std::size_t digits = 2 * (whole % 100);
        whole /= 100;
        at -= 2;
        at[0] = kDigitPairs[digits];
        at[1] = kDigitPairs[digits + 1];
    }
    if constexpr (Places % 2 == 1)
        at[-1] = static_cast<char>('0' + whole);
}
