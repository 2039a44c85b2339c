// Escaping board texts and file names for XML: entities, \xNN for controls, UTF-8 for Latin-1.
#include "writer/xml_text.hpp"

#include <gtest/gtest.h>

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

} // namespace
