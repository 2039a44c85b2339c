// Whole-number fields: rounding and zero-filled digits.
#include "writer/number_field.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// 10^0 to 10^18: the powers a number below 10^18 is counted against.
constexpr auto kPowersOfTen = [] {
    std::array<std::uint64_t, 19> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The digits of whole (below 10^18), 1 for 0: the power of two it reaches
// gives the power of ten within one (1233 / 4096 is just over log10(2)), a
// compare the rest.
std::size_t DecimalPlaces(std::uint64_t whole)
{
    const std::uint64_t atLeastOne = whole | 1;
    const std::size_t guess = static_cast<std::size_t>(std::bit_width(atLeastOne)) * 1233 >> 12;
    return guess + (atLeastOne >= kPowersOfTen[guess] ? 1 : 0);
}

} // namespace

std::size_t FormatWholeNumber(char* out, double value, int width, bool alwaysSigned)
{
    double rounded = RoundHalfAwayFromZero(value);
    double magnitude = std::fabs(rounded);
    if (!std::isfinite(rounded)) {
        // Blank-filled, as the format's own conversion does it, and the sign
        // kept also on nan, which not every C library's printf does.
        char letters[4];
        std::size_t count = 0;
        if (std::signbit(rounded))
            letters[count++] = '-';
        else if (alwaysSigned)
            letters[count++] = '+';
        std::memcpy(letters + count, std::isnan(rounded) ? "nan" : "inf", 3);
        count += 3;
        std::size_t length = 0;
        while (length + count < static_cast<std::size_t>(width))
            out[length++] = ' ';
        std::memcpy(out + length, letters, count);
        return length + count;
    }
    if (!(magnitude < 1e18)) {
        // printf writes these exactly: the value is whole.
        const char* format = alwaysSigned ? "%+0*.0f" : "%0*.0f";
        int length = std::snprintf(out, kMaxNumberField, format, width, rounded);
        return static_cast<std::size_t>(length);
    }
    // Signed conversions are the cheaper ones, and 1e18 is well inside them.
    auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude));

    // A negative value keeps its sign even when it rounds to zero, as printf does.
    std::size_t length = 0;
    if (std::signbit(value))
        out[length++] = '-';
    else if (alwaysSigned)
        out[length++] = '+';
    // The digits go straight to their place behind the zeros, counted first.
    const std::size_t places = DecimalPlaces(whole);
    while (length + places < static_cast<std::size_t>(width))
        out[length++] = '0';
    WriteDecimalDigits(whole, out + length + places);
    return length + places;
}
