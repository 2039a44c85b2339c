// Line and column of a byte of the line buffer, counted in physical lines, and the excerpt shown under a diagnostic.
#include "reader/byte_location.hpp"
#include "text/shown_bytes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Found {
    std::uint64_t line;
    std::uint64_t column;
    std::string excerpt;
    std::size_t caret;
};

// Reads text line by line up to the line that holds marker, and locates the
// marker's first byte there.
Found LocateMarker(const std::string& text, const std::string& marker)
{
    TextInput input = TextInput::FromBytes(text);
    InputReader reader(input);
    while (reader.NextLine()) {
        std::string_view line(reader.line, reader.length);
        if (std::size_t at = line.find(marker); at != std::string_view::npos) {
            SourceLocation found = Locate(reader, reader.line + at);
            return {found.line, found.column, std::string(found.Excerpt()), found.caret};
        }
    }
    ADD_FAILURE() << "no line holds " << marker;
    return {};
}

TEST(SourceLocation, PhysicalLinesWhateverTheLineEnds)
{
    const std::string piece(4095, 'p'); // a line of 4095 bytes comes back in one piece without its LF
    struct Case {
        const char* what;
        std::string text;
        std::uint64_t line;
        std::uint64_t column;
    } const cases[] = {
        {"first line, first byte", "@x\n", 1, 1},
        {"LF", "a\nb\nc @\n", 3, 3},
        {"CR LF", "a\r\nb\r\nc @\r\n", 3, 3},
        {"lone CRs inside a line", "a\rb\rc @\n", 3, 3},
        {"lone CRs in an earlier line", "a\rb\rc\nd @\n", 4, 3},
        {"a lone CR before CR LF", "a\r\r\nb @\n", 3, 3},
        {"blank lines", "\n\n\r\n\n@\n", 5, 1},
        {"the second piece of a cut line", piece + "ab@\nc\n", 1, 4098},
        {"the third piece of a cut line", piece + piece + "ab@\n", 1, 8193},
        {"the second piece, the first holding a lone CR", "a\r" + std::string(4093, 'p') + "bc@\n", 2, 4096},
        {"the line behind a cut line", piece + "ab\nc @\n", 2, 3},
        {"a lone CR in the second piece", piece + "a\rbc@\n", 2, 3},
        {"a cut line of exactly two pieces", piece + piece + "\n@\n", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Found found = LocateMarker(c.text, "@");
        EXPECT_EQ(found.line, c.line);
        EXPECT_EQ(found.column, c.column);
    }
}

TEST(SourceLocation, ExcerptIsThePhysicalLineWithTheCaretUnderTheByte)
{
    const std::string piece(4095, 'p');
    const std::string longLine = "Pad:: " + std::string(200, 'a') + "@" + std::string(200, 'b') + "\n";
    struct Case {
        const char* what;
        std::string text;
        std::string excerpt;
        std::size_t caret;
    } const cases[] = {
        {"a short line, without its line feed", "Pad:: Size: 1@\n", "Pad:: Size: 1@", 13},
        {"only the physical line between lone CRs", "A: 1\rB: @2\rC: 3\n", "B: @2", 3},
        {"bytes outside printable ASCII escaped", "\tx\xB0@\x7F\n", "\\x09x\\xB0@\\x7F", 9},
        {"clipped around the caret", longLine,
         "..." + std::string(50, 'a') + "@" + std::string(49, 'b') + "...", 53},
        {"a later piece begins with dots", piece + "Pad:: @\n", "...Pad:: @", 9},
        // The physical line behind a lone CR begins in this piece: nothing of it is cut off.
        {"a lone CR in a later piece, the line behind it whole", piece + "Pad:: 1\rSize: @\n", "Size: @", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Found found = LocateMarker(c.text, "@");
        EXPECT_EQ(found.excerpt, c.excerpt);
        EXPECT_EQ(found.caret, c.caret);
    }
}

// Where the locale shows UTF-8, a valid character is shown as it is and takes
// one column; the caret and the window count columns, not bytes.
TEST(SourceLocation, Utf8AsItIsCountsOneColumnACharacter)
{
    const std::string e = "\xC3\xA9"; // U+00E9
    std::string repeated;
    for (int i = 0; i < 200; ++i)
        repeated += e;
    struct Case {
        const char* what;
        std::string text;
        std::string excerpt;
        std::size_t caret;
    } const cases[] = {
        {"characters in front of the caret", "N" + e + "me: " + e + " @\n", "N" + e + "me: " + e + " @", 8},
        {"a caret inside a character shows it byte by byte", "Rotation: 45\xC2@\n", "Rotation: 45\\xC2@", 16},
        {"controls and invalid bytes escaped", "\xC2\x9B\xC3(\x01" + e + "@\n",
         "\\xC2\\x9B\\xC3(\\x01" + e + "@", 18},
        {"clipped in columns", "Pad:: " + repeated + "@" + repeated + "\n",
         "..." + repeated.substr(0, 100) + "@" + repeated.substr(0, 98) + "...", 53},
    };
    ShowUtf8AsItIs(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Found found = LocateMarker(c.text, "@");
        EXPECT_EQ(found.excerpt, c.excerpt);
        EXPECT_EQ(found.caret, c.caret);
    }
    ShowUtf8AsItIs(false);
}

// A fault found at the end of the text stands behind the last byte of its line.
TEST(SourceLocation, EndOfTheText)
{
    for (const std::string text : {"Pin:\n", "Pin:"}) {
        SCOPED_TRACE(text);
        TextInput input = TextInput::FromBytes(text);
        InputReader reader(input);
        ASSERT_TRUE(reader.NextLine());
        SourceLocation at = Locate(reader, reader.line + reader.length);
        EXPECT_EQ(at.column, 5u);
        EXPECT_EQ(at.Excerpt(), "Pin:");
        EXPECT_EQ(at.caret, 4u);
    }
}

// The reader goes on from where the first-line check stopped.
TEST(SourceLocation, StartsWhereTheFirstLineCheckStopped)
{
    TextInput input = TextInput::FromBytes("Units:: @\n");
    InputReader reader(input);
    reader.StartAt(1, 40);
    ASSERT_TRUE(reader.NextLine());
    SourceLocation at = Locate(reader, reader.line + 8);
    EXPECT_EQ(at.line, 1u);
    EXPECT_EQ(at.column, 49u);
    EXPECT_EQ(at.Excerpt(), "...Units:: @");
}

} // namespace
