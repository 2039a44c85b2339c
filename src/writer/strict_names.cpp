// Which names the strict columns take as they are, and the forms of the aliases.
#include "writer/strict_names.hpp"

#include <array>

namespace {

constexpr bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Looked up, not tested in turn: every record's reference and pin go through it twice.
constexpr auto kNameBytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        // Each of the 256 byte values is cast back to char, so bytes above 0x7F are classed too;
        // the table is built at compile time.
        const char byte = static_cast<char>(c);
        bytes[static_cast<std::size_t>(c)] = IsLetter(byte) || IsDigit(byte) || byte == '$' || byte == '*' ||
                                             byte == '.' || byte == ':' || byte == '_';
    }
    return bytes;
}();

bool IsNameByte(char c)
{
    // Indexing through unsigned char keeps a byte above 0x7F at 128 to 255 rather than a negative
    // index.
    return kNameBytes[static_cast<unsigned char>(c)];
}

} // namespace

bool IsStrictNet(std::string_view net)
{
    // "N/C" is what an empty net is written as, so a net with that name cannot be written as it
    // is.
    if (net.empty() || net.size() > kStrictNetWidth || net == "N/C")
        return false;
    for (char c : net) {
        if (c < 0x21 || c > 0x7E)
            return false;
    }
    // "NNAME" and digits is the form of an alias.
    constexpr std::string_view kAlias = "NNAME";
    // "NNAME" alone stays a plain net; "NNAME12" is refused because alias 12 is written that way.
    if (net.size() > kAlias.size() && net.starts_with(kAlias)) {
        bool digits = true;
        for (char c : net.substr(kAlias.size()))
            digits = digits && IsDigit(c);
        if (digits)
            return false;
    }
    return true;
}

bool IsStrictName(std::string_view name, std::size_t width)
{
    if (name.empty() || name.size() > width)
        return false;
    for (char c : name) {
        if (!IsNameByte(c))
            return false;
    }
    return true;
}

std::size_t FormatReferenceAlias(std::string_view original, std::uint32_t sequence, char* out)
{
    char digits[10];
    std::size_t count = 0;
    // Digits are gathered least significant first, and the count == 0 test makes sequence 0 give
    // "0"; 123 gives '3', '2', '1'.
    for (std::uint32_t rest = sequence; rest > 0 || count == 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    if (count > kStrictReferenceWidth - 1)
        return 0;
    std::size_t letters = 0;
    // Each letter taken leaves room for "$" and the digits.
    while (letters < 2 && letters + 2 + count <= kStrictReferenceWidth && letters < original.size() &&
           IsLetter(original[letters]))
        ++letters;
    std::size_t length = 0;
    for (std::size_t i = 0; i < letters; ++i)
        out[length++] = original[i];
    out[length++] = '$';
    // Copies the digits back in reverse, most significant first.
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

bool FormatPinAlias(std::uint32_t sequence, char* out)
{
    if (sequence == 0 || sequence > 999)
        return false;
    out[0] = '$';
    // Always three digits, zero-padded: 7 becomes "$007".
    out[1] = static_cast<char>('0' + sequence / 100);
    out[2] = static_cast<char>('0' + sequence / 10 % 10);
    out[3] = static_cast<char>('0' + sequence % 10);
    return true;
}
