// Writing and reading back the generated pin names of both layouts.
#include "pads/generated_pin_name.hpp"

namespace {

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Pad numbers below 1000 take three digits. From 1000 on, the form with a letter and two base-36
// digits begins.
constexpr std::uint32_t kFirstLettered = 1000;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 0-9 and A-Z as 0 to 35; 36 for any other byte.
std::uint32_t Base36Value(char c)
{
    if (IsDigit(c))
        return static_cast<std::uint32_t>(c - '0');
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A') + 10;
    return 36;
}

} // namespace

std::uint32_t DefaultGeneratedPinNumber(std::string_view pin)
{
    // ".#" digits: three, or more without a leading zero; at most ten.
    if (pin.size() < 5 || pin.size() > 12 || pin[0] != '.' || pin[1] != '#')
        return 0;
    std::string_view digits = pin.substr(2);
    // "%.3u" pads to three digits only, so ".#042" is accepted and ".#0042" is not.
    if (digits.size() > 3 && digits[0] == '0')
        return 0;
    std::uint64_t k = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return 0;
        k = k * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can exceed 32 bits. ".#9999999999" gives 0.
    return k > UINT32_MAX ? 0 : static_cast<std::uint32_t>(k);
}

bool FormatStrictGeneratedPin(std::uint32_t k, char* out)
{
    if (k == 0 || k > kMostStrictGeneratedPins)
        return false;
    out[0] = '.';
    if (k < kFirstLettered) {
        // For example, k of 7 gives ".007".
        out[1] = static_cast<char>('0' + k / 100);
        out[2] = static_cast<char>('0' + k / 10 % 10);
        out[3] = static_cast<char>('0' + k % 10);
        return true;
    }
    // Each letter covers 36 * 36 = 1296 numbers. k of 1000 gives ".A00", 2295 gives ".AZZ", and
    // 2296 gives ".B00".
    std::uint32_t v = k - kFirstLettered;
    out[1] = static_cast<char>('A' + v / 1296);
    out[2] = kBase36[v % 1296 / 36];
    out[3] = kBase36[v % 36];
    return true;
}

std::uint32_t StrictGeneratedPinNumber(std::string_view pin)
{
    if (pin.size() != 4 || pin[0] != '.')
        return 0;
    // ".000" gives 0, which reads as no generated name, matching FormatStrictGeneratedPin's
    // refusal of k of 0.
    if (IsDigit(pin[1]) && IsDigit(pin[2]) && IsDigit(pin[3]))
        return static_cast<std::uint32_t>((pin[1] - '0') * 100 + (pin[2] - '0') * 10 + (pin[3] - '0'));
    std::uint32_t high = Base36Value(pin[2]);
    std::uint32_t low = Base36Value(pin[3]);
    // A leading digit with non-digits after it, as in ".0A0", fails here because pin[1] is below
    // 'A'.
    if (pin[1] < 'A' || pin[1] > 'Z' || high == 36 || low == 36)
        return 0;
    std::uint32_t k = kFirstLettered + static_cast<std::uint32_t>(pin[1] - 'A') * 1296 + high * 36 + low;
    // ".ZZZ" is 1000 + 25 * 1296 + 35 * 36 + 35 = 34695, which is exactly
    // kMostStrictGeneratedPins.
    return k <= kMostStrictGeneratedPins ? k : 0;
}
