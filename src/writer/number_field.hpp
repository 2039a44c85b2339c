// Whole-number fields of a test record: rounded half away from zero, zero-filled to a width.
#pragma once

#include "pads/rounded_pad.hpp"

#include <cstddef>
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
