// The names the strict columns write as they are, the aliases of the others, and the escaped text that declares them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t kStrictNetWidth = 14;
inline constexpr std::size_t kStrictReferenceWidth = 6;
inline constexpr std::size_t kStrictPinWidth = 4;

// A net written as it is: 1 to 14 printable bytes without a blank (0x21 to
// 0x7E), neither "N/C" nor "NNAME" and digits, which name no net and a net's
// alias.
bool IsStrictNet(std::string_view net);

// A reference or pin written as it is: 1 to width letters, digits and $ * . : _.
bool IsStrictName(std::string_view name, std::size_t width);

// The alias of a reference that is not written as it is: its leading letters
// (at most 2, fewer where the number needs their room), "$" and the sequence
// number, 6 bytes at most, into out. Returns its length; 0 when sequence has
// more than 5 digits.
std::size_t FormatReferenceAlias(std::string_view original, std::uint32_t sequence, char* out);

// "$001" to "$999", 4 bytes into out; false above 999.
bool FormatPinAlias(std::uint32_t sequence, char* out);

// A name as an alias line carries it: a byte outside 0x20 to 0x7E as \xNN,
// the backslash as \\, and with escapeBlank the blank as \x20. Calls
// piece(std::string_view) for each byte's text in turn, so a caller can cut
// the lines between them.
template <typename Piece>
void ForEachEscaped(std::string_view name, bool escapeBlank, Piece&& piece)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            piece(std::string_view("\\\\", 2));
        } else if (byte < 0x20 || byte > 0x7E || (escapeBlank && byte == ' ')) {
            const char escape[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
            piece(std::string_view(escape, sizeof escape));
        } else {
            piece(std::string_view(&c, 1));
        }
    }
}
