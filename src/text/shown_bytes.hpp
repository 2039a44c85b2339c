// How bytes of the input are shown in a diagnostic: as they are where a terminal shows them right, else as \xNN.
#pragma once

#include "text/utf8_sequence.hpp"

#include <atomic>
#include <cstddef>
#include <string_view>

// Whether valid UTF-8 is shown as it is: set once at the start, from the
// locale's character set. Off, only printable ASCII is.
inline std::atomic<bool> g_showUtf8{false};

inline void ShowUtf8AsItIs(bool show)
{
    g_showUtf8.store(show, std::memory_order_relaxed);
}

inline bool ShowsUtf8AsItIs()
{
    return g_showUtf8.load(std::memory_order_relaxed);
}

// The piece at the front of bytes (not empty): one printable character, shown
// as it is in one column, or one byte shown as \xNN in four.
struct ShownPiece {
    std::size_t length; // bytes of the input it takes
    bool asItIs;

    std::size_t Columns() const { return asItIs ? 1 : 4; }
};

// Characters that would make the line's characters show out of place or
// order: controls, the marks that turn the direction of text, and the
// invisible ones that take no column (a byte-order mark among them).
inline bool IsShownAsItIs(char32_t c)
{
    if (c < 0x80)
        return c >= 0x20 && c < 0x7F;
    return c >= 0xA0 && c != 0x061C && c != 0x200E && c != 0x200F && c != 0x2028 && c != 0x2029 &&
           !(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069) && !(c >= 0x200B && c <= 0x200D) &&
           c != 0xFEFF;
}

inline ShownPiece FrontPiece(std::string_view bytes, bool utf8)
{
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80 || !utf8)
        return {1, lead >= 0x20 && lead < 0x7F};
    char32_t c;
    std::size_t length = DecodeUtf8(bytes, c);
    if (length == 0 || !IsShownAsItIs(c))
        return {1, false};
    return {length, true};
}
