// Escaping texts for XML: entities for the markup characters, \xNN for controls, UTF-8 for the rest.
#include "writer/xml_text.hpp"

#include <cstring>

namespace {

std::size_t Put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

// Markup and control characters; 0 when the character goes through as it is.
std::size_t PutSpecial(char32_t c, char* out)
{
    switch (c) {
    case '&':
        return Put(out, "&amp;");
    case '<':
        return Put(out, "&lt;");
    case '>':
        return Put(out, "&gt;");
    case '"':
        return Put(out, "&quot;");
    case '\'':
        return Put(out, "&#39;");
    default:
        break;
    }
    // Shown, never acted on: a tab or line feed in a name would be lost in a title.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out[0] = '\\';
        out[1] = 'x';
        out[2] = kHex[c >> 4];
        out[3] = kHex[c & 0xF];
        return 4;
    }
    return 0;
}

std::size_t PutUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

bool AllowedInXml(char32_t c)
{
    return (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

std::size_t EscapeXmlBytes(std::string_view bytes, char* out)
{
    std::size_t length = 0;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (std::size_t special = PutSpecial(c, out + length))
            length += special;
        else
            length += PutUtf8(c, out + length);
    }
    return length;
}

std::size_t EscapeXmlChars(std::u32string_view chars, char* out)
{
    std::size_t length = 0;
    for (char32_t c : chars) {
        if (std::size_t special = PutSpecial(c, out + length))
            length += special;
        else
            length += PutUtf8(AllowedInXml(c) ? c : U'\uFFFD', out + length);
    }
    return length;
}
