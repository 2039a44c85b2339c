// The bounded text builder: its pieces, the cut at the end of its room, and the flushes to a sink.
#include "text/text_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextBuilder, WritesEachKindOfPiece)
{
    FixedText<256> text;
    text << "n=" << std::uint64_t{18446744073709551615u} << ' ' << std::int64_t{-42} << ' ' << 0.1 << ' ' << -2.5e-7
         << ' ' << 1e300;
    EXPECT_EQ(text.View(), "n=18446744073709551615 -42 0.1 -2.5e-07 1e+300");

    FixedText<256> fields;
    fields.LeftAligned("GND", 6) << '|';
    fields.LeftAligned("SIXSIX", 6) << '|';
    fields.LeftAligned("SEVEN_7", 6) << '|';
    fields.Repeat('0', 3) << '|';
    fields.Escaped(std::string_view("a\x01 \x7F\xE9'", 6));
    fields.InPlace(8, [](char* at) {
        at[0] = '!';
        return std::size_t{1};
    });
    EXPECT_EQ(fields.View(), "GND   |SIXSIX|SEVEN_7|000|a\\x01 \\x7F\\xE9'!");
    EXPECT_FALSE(fields.Cut());
}

// Where the locale shows UTF-8, valid printable characters are kept as they
// are; controls (C1 ones in UTF-8 too), lone and cut sequences, overlong forms,
// direction marks and characters of no width are escaped byte by byte.
TEST(TextBuilder, EscapedShowsValidUtf8WhereTheLocaleDoes)
{
    const std::string_view bytes = "Gr\xC3\xB6\xC3\x9F \xE2\x84\xA6\xF0\x9F\x94\x8C|\x01\xC2\x9B|\xC3(|\xC0\xAF|"
                                   "\xE2\x80\xAE|\xEF\xBB\xBF\xE2\x80\x8B|\xE2\x84";
    FixedText<256> shown;
    ShowUtf8AsItIs(true);
    shown.Escaped(bytes);
    ShowUtf8AsItIs(false);
    EXPECT_EQ(shown.View(), "Gr\xC3\xB6\xC3\x9F \xE2\x84\xA6\xF0\x9F\x94\x8C|\\x01\\xC2\\x9B|\\xC3(|\\xC0\\xAF|"
                            "\\xE2\\x80\\xAE|\\xEF\\xBB\\xBF\\xE2\\x80\\x8B|\\xE2\\x84");
}

// Without a sink, what fits is kept byte by byte, an escape or a number cut
// inside too, the mark follows once, and nothing is written past the room.
TEST(TextBuilder, WithoutASinkKeepsWhatFitsAndMarksTheCut)
{
    struct Case {
        const char* what;
        void (*build)(TextBuilder&);
        std::string_view text;
    } const cases[] = {
        {"fits exactly", [](TextBuilder& t) { t << "12345" << "67"; }, "1234567"},
        {"one byte over", [](TextBuilder& t) { t << "12345678"; }, "1234567..."},
        {"later pieces dropped", [](TextBuilder& t) { t << "123456" << "78" << "9" << 'x'; }, "1234567..."},
        {"an escape cut inside", [](TextBuilder& t) { t.Escaped("12345\x01"); }, "12345\\x..."},
        {"a number cut inside", [](TextBuilder& t) { t << "1234" << std::uint64_t{98765}; }, "1234987..."},
        {"blanks cut", [](TextBuilder& t) { t.LeftAligned("ab", 9); }, "ab     ..."},
        {"a piece in place dropped whole", [](TextBuilder& t) {
             t << "123";
             t.InPlace(5, [](char* at) {
                 std::memcpy(at, "45678", 5);
                 return std::size_t{5};
             });
         }, "123..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char room[12];
        std::memset(room, '#', sizeof room);
        TextBuilder text(room, 10, "...");
        c.build(text);
        EXPECT_EQ(text.View(), c.text);
        EXPECT_EQ(text.Cut(), c.text.ends_with("..."));
        EXPECT_EQ(std::string_view(room + 10, 2), "##");
    }

    char room[4];
    TextBuilder unmarked(room, sizeof room);
    unmarked << "abcdef";
    EXPECT_EQ(unmarked.View(), "abcd");
    EXPECT_TRUE(unmarked.Cut());
}

// With a sink, a full room is handed on and the text goes on: any length
// comes out whole, in writes of the whole room, and the rest on Flush. A
// piece written in place that does not fit hands on what is held first.
TEST(TextBuilder, WithASinkHandsOnWhatItHoldsWheneverItIsFull)
{
    struct Collect {
        std::vector<std::string> writes;
        void Write(std::string_view text) { writes.emplace_back(text); }
    } sink;
    char room[8];
    TextBuilder text(room, sizeof room, SinkOf<&Collect::Write>(sink));
    text << "12345678"; // full, not yet handed on
    EXPECT_TRUE(sink.writes.empty());
    text << "9" << std::string(20, 'a');
    text.Escaped("\xFF");
    text.Repeat('-', 11);
    text.Flush();
    text.Flush(); // nothing left
    EXPECT_EQ(sink.writes, (std::vector<std::string>{"12345678", "9aaaaaaa", "aaaaaaaa", "aaaaa\\xF", "F-------",
                                                     "----"}));

    sink.writes.clear();
    text << "abc";
    text.InPlace(6, [](char* at) {
        std::memcpy(at, "in pla", 6);
        return std::size_t{6};
    });
    text.Flush();
    EXPECT_EQ(sink.writes, (std::vector<std::string>{"abc", "in pla"}));
    EXPECT_FALSE(text.Cut());
}

} // namespace
