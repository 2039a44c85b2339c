// Escaping board texts and file names for XML: entities, \xNN for controls, UTF-8 as it is, Latin-1 otherwise.
#include "writer/xml_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string Escape(std::string_view bytes)
{
    FixedText<1024> text;
    AppendXmlBytes(text, bytes);
    EXPECT_FALSE(text.Cut());
    return std::string(text.View());
}

std::string Escape(std::u32string_view chars)
{
    FixedText<1024> text;
    AppendXmlChars(text, chars);
    EXPECT_FALSE(text.Cut());
    return std::string(text.View());
}

TEST(XmlText, BytesBecomeTextThatCannotBeMarkup)
{
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"GND", "GND"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
        {"</title><script>x</script>", "&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;"},
        {"]]>", "]]&gt;"},
        {std::string_view("\x00\x01\t\n\x1f\x7f", 6), "\\x00\\x01\\x09\\x0A\\x1F\\x7F"},
        {"\x80\x9f", "\\x80\\x9F"},            // C1 controls
        {"\xa0\xe9\xff", "\xc2\xa0\xc3\xa9\xc3\xbf"}, // Latin-1 letters as UTF-8
        {"Gr\xc3\xb6\xc3\x9f<", "Gr\xc3\xb6\xc3\x9f&lt;"},   // valid UTF-8 stays as it is
        {"\xe2\x82\xac\xc2\x85", "\xe2\x82\xac\\x85"},     // a C1 control in UTF-8 is still shown
        {"\xc3\xb6\xf6", "\xc3\x83\xc2\xb6\xc3\xb6"},     // one stray byte: all of it Latin-1
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\\x80"},       // a surrogate is no UTF-8
        {"\xb0", "\xc2\xb0"},                   // the degree sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(Escape(c.in), c.out);
    }
}

TEST(XmlText, CharsOutsideXmlBecomeTheReplacementCharacter)
{
    EXPECT_EQ(Escape(U"b\u00e9<.ipc"), "b\xc3\xa9&lt;.ipc");
    EXPECT_EQ(Escape(U"\u20ac\U0001F600"), "\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(Escape(std::u32string{0xD800, 0xFFFE, 0x110000, 0x07}), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\\x07");
}

// Each side of every change in the length of the UTF-8 form and of the ranges
// XML allows: a byte too few or too many there is a file no XML parser reads.
TEST(XmlText, CharsAtTheBoundsOfTheirUtf8Lengths)
{
    const struct {
        char32_t in;
        std::string_view out;
    } cases[] = {
        {0x7E, "~"},
        {0x7F, "\\x7F"},
        {0x80, "\\x80"},
        {0x9F, "\\x9F"},
        {0xA0, "\xc2\xa0"},
        {0xFF, "\xc3\xbf"},
        {0x100, "\xc4\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xD7FF, "\xed\x9f\xbf"},
        {0xDFFF, "\xef\xbf\xbd"},
        {0xE000, "\xee\x80\x80"},
        {0xFFFD, "\xef\xbf\xbd"},
        {0xFFFF, "\xef\xbf\xbd"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
        {0x110000, "\xef\xbf\xbd"},
        {0xFFFFFFFF, "\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.in));
        EXPECT_EQ(Escape(std::u32string_view(&c.in, 1)), c.out);
    }
}

} // namespace
