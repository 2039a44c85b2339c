// Whole-number fields: rounding and zero-filled digits.
#include "writer/number_field.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

std::size_t FormatWholeNumber(char* out, double value, int width, bool alwaysSigned)
{
    double rounded = RoundHalfAwayFromZero(value);
    double magnitude = std::fabs(rounded);
    if (!(magnitude < 1e18)) {
        // printf writes these exactly: the value is whole, and inf or nan is
        // blank-filled the way the format's own conversion does it.
        const char* format = alwaysSigned ? "%+0*.0f" : "%0*.0f";
        int length = std::snprintf(out, kMaxNumberField, format, width, rounded);
        return static_cast<std::size_t>(length);
    }
    // Signed conversions are the cheaper ones, and 1e18 is well inside them.
    auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude));

    char digits[20];
    char* first = WriteDecimalDigits(whole, digits + sizeof digits);
    auto digitCount = static_cast<std::size_t>(digits + sizeof digits - first);

    // A negative value keeps its sign even when it rounds to zero, as printf does.
    std::size_t length = 0;
    if (std::signbit(value))
        out[length++] = '-';
    else if (alwaysSigned)
        out[length++] = '+';
    while (length + digitCount < static_cast<std::size_t>(width))
        out[length++] = '0';
    std::memcpy(out + length, first, digitCount);
    return length + digitCount;
}
