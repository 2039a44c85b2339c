// The names a pad without Pin is given: the default layout's ".#001" and the strict columns' ".001" and ".A00".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The highest pad number a strict generated name holds: ".ZZZ".
inline constexpr std::uint32_t kMostStrictGeneratedPins = 34695;

// The pad number k behind a default generated name, ".#" and k in three digits
// or more without a leading zero beyond them (as "%.3u" writes it); 0 when pin
// is not one.
std::uint32_t DefaultGeneratedPinNumber(std::string_view pin);

// The strict name of pad number k, 4 bytes into out: ".001" to ".999", then
// "." and a letter and two base-36 digits (0-9, A-Z) of k - 1000. Returns
// false, writing nothing, for k of 0 or above kMostStrictGeneratedPins.
bool FormatStrictGeneratedPin(std::uint32_t k, char* out);

// The pad number k whose strict generated name pin is; 0 when it is none.
std::uint32_t StrictGeneratedPinNumber(std::string_view pin);
