// Escaping texts for XML: entities for the markup characters, \xNN for controls, UTF-8 for the rest.
#include "writer/xml_text.hpp"

#include "text/utf8_sequence.hpp"

namespace {

// Markup and control characters; false when the character goes through as it is.
bool AppendSpecial(TextBuilder& text, char32_t c)
{
    switch (c) {
    case '&':
        text << "&amp;";
        return true;
    case '<':
        text << "&lt;";
        return true;
    case '>':
        text << "&gt;";
        return true;
    case '"':
        text << "&quot;";
        return true;
    case '\'':
        text << "&#39;";
        return true;
    default:
        break;
    }
    // Shown, never acted on: a tab or line feed in a name would be lost in a title.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        text.EscapedByte(static_cast<unsigned char>(c));
        return true;
    }
    return false;
}

void AppendUtf8(TextBuilder& text, char32_t c)
{
    char bytes[4] = {};
    std::size_t length;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        length = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        length = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        length = 4;
    }
    text << std::string_view(bytes, length);
}

bool AllowedInXml(char32_t c)
{
    return (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

void AppendXmlBytes(TextBuilder& text, std::string_view bytes)
{
    // Most names are printable ASCII without markup: whole runs go as they are.
    auto asIs = [](unsigned char c) {
        return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    };
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (asIs(c))
            continue;
        text << bytes.substr(run, i - run);
        run = i;
        if (c >= 0x80)
            break;
        if (!AppendSpecial(text, c))
            AppendUtf8(text, c);
        run = i + 1;
    }
    if (run == bytes.size() || static_cast<unsigned char>(bytes[run]) < 0x80) {
        text << bytes.substr(run);
        return;
    }
    // A byte from 0x80 on: the rest is UTF-8 if all of it is, else Latin-1.
    const std::string_view rest = bytes.substr(run);
    bool utf8 = true;
    for (std::size_t i = 0, length; i < rest.size() && utf8; i += length) {
        char32_t c;
        length = DecodeUtf8(rest.substr(i), c);
        utf8 = length != 0;
    }
    for (std::size_t i = 0, length = 1; i < rest.size(); i += length) {
        char32_t c = static_cast<unsigned char>(rest[i]);
        length = utf8 ? DecodeUtf8(rest.substr(i), c) : 1;
        if (!AppendSpecial(text, c))
            AppendUtf8(text, c);
    }
}

void AppendXmlChars(TextBuilder& text, std::u32string_view chars)
{
    for (char32_t c : chars) {
        if (!AppendSpecial(text, c))
            AppendUtf8(text, AllowedInXml(c) ? c : U'\uFFFD');
    }
}
