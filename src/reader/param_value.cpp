// The scans of ParamValue: parameter names, text values and numeric lists with unit marks.
#include "reader/param_value.hpp"

#include "reader/number_syntax.hpp"
#include "reader/parse_error.hpp"
#include "reader/white_space.hpp"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kUnitMarksNote =
    "the unit marks are mm (millimetres), \" (inches) and the degree sign (byte 0xB0), written right "
    "behind the number; a number without a mark is in the default unit";

std::size_t SkipWhiteSpace(const char* at)
{
    std::size_t n = 0;
    while (IsWhiteSpace(at[n]))
        ++n;
    return n;
}

// Length of the run at `at` that ends at `stop` or at the zero byte. Counting
// stops at `room`, which a caller treats as too long: a field is never cut short.
template <typename Stop>
std::size_t RunLength(const char* at, std::size_t room, Stop stop)
{
    std::size_t n = 0;
    while (n < room && at[n] != '\0' && !stop(at[n]))
        ++n;
    return n;
}

template <std::size_t N>
void Store(char (&field)[N], const char* from, std::size_t length)
{
    assert(length > 0 && length < N);
    std::memcpy(field, from, length);
    field[length] = '\0';
}

// As Store, but a text shorter than 16 bytes is written as two whole words,
// its zero byte and zeros behind it included. The compares of known size that
// read the field next then take their bytes straight from those two stores;
// bytes stored one by one, or by a copy of another size, would have the load
// wait for them to reach the cache first, which was a tenth of reading a board.
template <std::size_t N>
void StoreShort(char (&field)[N], const char* from, std::size_t length)
{
    static_assert(N >= 16);
    if constexpr (std::endian::native != std::endian::little)
        return Store(field, from, length);
    if (length >= 16)
        return Store(field, from, length);
    assert(length > 0);
    std::uint64_t words[2] = {0, 0};
    for (std::size_t i = 0; i < length; ++i)
        words[i / 8] |= std::uint64_t{static_cast<unsigned char>(from[i])} << (8 * (i % 8));
    std::memcpy(field, words, sizeof words);
}

// mark := 0xB0 | '"' | "mm", directly behind a number. ch is the byte behind the
// number and pos stands behind ch. Stores the mark and returns the byte behind it,
// moving pos behind that byte; without a mark returns ch itself. The degree
// sign written in UTF-8 (C2 B0) is the degree mark too, and where the first
// one stands is kept in utf8At.
char TakeUnitMark(const char* at, std::size_t& pos, char ch, UnitMark& mark, const char*& utf8At)
{
    if (static_cast<unsigned char>(ch) == 0xB0) {
        mark = UnitMark::Degree;
        return at[pos++];
    }
    if (ch == '"') {
        mark = UnitMark::Inch;
        return at[pos++];
    }
    if (ch == 'm') {
        if (at[pos] != 'm')
            ThrowParseError({"mili-meters", at + pos - 1, kUnitMarksNote, "unknown unit", ParseError::Found::Word});
        mark = UnitMark::Millimetre;
        pos += 2;
        return at[pos - 1];
    }
    if (static_cast<unsigned char>(ch) == 0xC2 && static_cast<unsigned char>(at[pos]) == 0xB0) [[unlikely]] {
        mark = UnitMark::Degree;
        if (!utf8At)
            utf8At = at + pos - 1;
        pos += 2;
        return at[pos - 1];
    }
    return ch;
}

// White space, control bytes and every byte of 0x80 and above end a list.
bool EndsList(char ch)
{
    return static_cast<signed char>(ch) <= 0x20;
}

// No number at at + pos, or one with nothing behind it.
[[noreturn, gnu::cold, gnu::noinline]] void FailNumber(const char* at, std::size_t pos, std::size_t length)
{
    at += pos;
    if (length == 0)
        ThrowParseError({"numeric param", at + SkipWhiteSpace(at), nullptr, "expected a number, found", ParseError::Found::Word});
    ThrowParseError({"numeric param", at + length,
                     "the text ends right behind this number: a number without a unit mark needs the line end "
                     "or another byte behind it",
                     "found the end of the text right behind a number", ParseError::Found::Nothing});
}

// Why a name failed, and where: kept out of the scan, which runs on every parameter.
[[noreturn, gnu::cold, gnu::noinline]] void FailParamName(const char* at, std::size_t begin, std::size_t length,
                                                          std::size_t room)
{
    if (length == 0 && at[begin] == ':')
        ThrowParseError({"parameter name", at + begin, "a colon without a name in front of it",
                         "expected a parameter name, found", ParseError::Found::Word});
    if (length == 0)
        ThrowParseError({"parameter name", at,
                         "only white space follows: a record line needs a parameter behind its keyword, "
                         "and a number that ends a line must be followed directly by the line end",
                         "expected a parameter name, found only white space up to the line end", ParseError::Found::Nothing});
    if (length == room)
        ThrowParseError({"parameter name", at + begin, "a parameter name holds at most 127 bytes",
                         "parameter name of 128 bytes or more", ParseError::Found::Nothing});
    ThrowParseError({"parameter name", at + begin,
                     "no colon follows: a parameter is a name, a colon and a value, and a value "
                     "with blanks needs double quotes",
                     "expected a parameter name and a colon, found", ParseError::Found::Word});
}

} // namespace

// name := white space* 1..127 bytes but ':' then ':' then white space*
std::size_t ParamValue::ParseParamName(const char* at)
{
    assert(at != nullptr);
    std::size_t begin = SkipWhiteSpace(at);
    std::size_t length = RunLength(at + begin, sizeof name, [](int c) { return c == ':'; });
    std::size_t colon = begin + length;
    if (length == 0 || length == sizeof name || at[colon] != ':')
        FailParamName(at, begin, length, sizeof name);
    StoreShort(name, at + begin, length);
    std::size_t end = colon + 1;
    return end + SkipWhiteSpace(at + end);
}

// text := '"' 1..255 bytes but '"' then '"' then white space*
//       | white space* 1..255 bytes but white space, then white space*
std::size_t ParamValue::ParseTextValue(const char* at)
{
    assert(at != nullptr);
    count = 0;
    // Any flaw of the quoted form (empty, unclosed, too long) leaves the bytes,
    // opening quote included, to the bare form.
    if (at[0] == '"') {
        std::size_t length = RunLength(at + 1, sizeof text, [](int c) { return c == '"'; });
        std::size_t close = 1 + length;
        if (length > 0 && length < sizeof text && at[close] == '"') {
            StoreShort(text, at + 1, length);
            std::size_t end = close + 1;
            return end + SkipWhiteSpace(at + end);
        }
    }
    std::size_t begin = SkipWhiteSpace(at);
    std::size_t length = RunLength(at + begin, sizeof text, [](int c) { return IsWhiteSpace(c); });
    if (length == 0 || length == sizeof text)
        ThrowParseError("text parameter", at + begin,
                        length == 0 ? "the value is missing before the line end" : "a text value holds at most 255 bytes");
    StoreShort(text, at + begin, length);
    std::size_t end = begin + length;
    return end + SkipWhiteSpace(at + end);
}

std::size_t ParamValue::ParseNumbers(const char* at)
{
    count = 0;
    text[0] = '\0';
    std::size_t pos = 0;
    for (std::size_t i = 0;;) {
        unitMarks[i] = UnitMark::None;
        std::size_t length = ScanNumber(at + pos, values[i]);
        if (length == 0 || at[pos + length] == '\0')
            FailNumber(at, pos, length);
        pos += length + 1;
        char ch = TakeUnitMark(at, pos, at[pos - 1], unitMarks[i], utf8DegreeAt);
        if (EndsList(ch)) {
            count = static_cast<std::uint32_t>(i + 1);
            // Only a unit mark can stand right before the end of the text: the
            // parameter loop must still find that end.
            return ch == '\0' ? pos - 1 : pos;
        }
        if (ch != ';' && ch != ',')
            ThrowParseError({"unknown unit", at + pos - 1, kUnitMarksNote, "unknown unit", ParseError::Found::Word});
        if (++i == kMaxValues)
            ThrowParseError({"expected parameter", at + pos - 1, "a list holds at most 4 numbers",
                             "a fifth value in a list", ParseError::Found::Nothing});
    }
}
