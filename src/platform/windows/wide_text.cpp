// Converting between UTF-8 and UTF-16 by hand: exact for every name, lone surrogates included.
#include "platform/windows/wide_text.hpp"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    auto byte = [&](unsigned value) { out += static_cast<char>(value); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at the front of utf8 and its length; U+FFFD and 1 for a byte
// that begins no sequence. Surrogates are taken as they come, for names that
// hold a lone one.
char32_t DecodeOne(std::string_view utf8, std::size_t& length)
{
    const auto lead = static_cast<unsigned char>(utf8[0]);
    length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t need = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (need == 0 || need > 4 || utf8.size() < need)
        return kReplacement;
    char32_t c = lead & (0x7F >> need);
    for (std::size_t i = 1; i < need; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[need] || c > 0x10FFFF)
        return kReplacement;
    length = need;
    return c;
}

} // namespace

std::string Utf8FromWide(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<std::uint16_t>(wide[i]);
        if (IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(static_cast<std::uint16_t>(wide[i + 1]))) {
            char32_t low = static_cast<std::uint16_t>(wide[++i]);
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        std::size_t length = 0;
        char32_t c = DecodeOne(utf8, length);
        utf8.remove_prefix(length);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}
