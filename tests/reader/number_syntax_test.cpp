// The scan of one number: its exact extent in bytes and its value.
#include "reader/number_syntax.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace {

// Positive infinity, expected for overflow and for the infinity words; negated for the signed
// cases.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One expectation for a successful scan: the text, the bytes ScanNumber must report taken, and the
// double it must store.
struct NumberCase {
    const char* text;
    std::size_t consumed;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class NumberSyntaxValueTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberSyntaxValueTest, TakesTheWholeNumberAndItsNearestDouble)
{
    const NumberCase& c = GetParam();
    // This sentinel is something no case expects, so a scan that reports success without writing
    // the value fails the check below.
    double value = 12345.0;
    // The returned count includes leading white space: " \t\n\v\f\r7 " reports 7, which is six
    // blanks and the digit, and not the trailing space.
    EXPECT_EQ(ScanNumber(c.text, value), c.consumed);
    EXPECT_EQ(value, c.value);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared on its own; "-0" and
    // "-1e-999" must keep theirs.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
}

// The scan stops at the first byte that cannot continue the number, so "1.2.3" takes 3 bytes and
// "1-2" takes one. "9007199254740993" is 2^53 + 1, which no double holds, so it rounds to 2^53.
INSTANTIATE_TEST_SUITE_P(Decimal, NumberSyntaxValueTest, testing::Values(
    NumberCase{"1", 1, 1.0},
    NumberCase{"1.5mm,2mm", 3, 1.5},
    NumberCase{"1.", 2, 1.0},
    NumberCase{".5", 2, 0.5},
    NumberCase{"-.5", 3, -0.5},
    NumberCase{"+2;", 2, 2.0},
    NumberCase{" \t\n\v\f\r7 ", 7, 7.0},
    NumberCase{"1e3", 3, 1000.0},
    NumberCase{"1E+3x", 4, 1000.0},
    NumberCase{"2.5e-1\"", 6, 0.25},
    NumberCase{"1.e2", 4, 100.0},
    NumberCase{"0.1", 3, 0.1},
    NumberCase{"-0", 2, -0.0},
    NumberCase{"007", 3, 7.0},
    NumberCase{"9007199254740993", 16, 9007199254740992.0},
    NumberCase{"1 2", 1, 1.0},
    NumberCase{"1-2", 1, 1.0},
    NumberCase{"1.2.3", 3, 1.2},
    NumberCase{"4.9406564584124654e-324", 23, 4.9406564584124654e-324}));

// Hex digits include e, so "0x10e" is 270 and not an exponent; only p or P starts the binary
// exponent, as in "0x1.8P+1" = 1.5 × 2 = 3.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, NumberSyntaxValueTest, testing::Values(
    NumberCase{"0x1p-3", 6, 0.125},
    NumberCase{"0x.8", 4, 0.5},
    NumberCase{"0X1A", 4, 26.0},
    NumberCase{"-0x10", 5, -16.0},
    NumberCase{"0x1.8P+1mm", 8, 3.0},
    NumberCase{"0xffg", 4, 255.0},
    NumberCase{"0x1.", 4, 1.0},
    NumberCase{"0x10e", 5, 270.0}));

// Sign and letter case are free. When "infinity" is incomplete, only "inf" is taken, so "infinit"
// reports 3 while "INFINITYX" reports 8.
INSTANTIATE_TEST_SUITE_P(Words, NumberSyntaxValueTest, testing::Values(
    NumberCase{"INF", 3, kInf},
    NumberCase{"-inf", 4, -kInf},
    NumberCase{"+Infinity", 9, kInf},
    NumberCase{"INFINITYX", 8, kInf},
    NumberCase{"infinit", 3, kInf},
    NumberCase{"iNf\xB0", 3, kInf}));

// Overflow gives a signed infinity and underflow a signed zero, never a failure, and every
// exponent digit is still counted. Mantissa digits count too: 1e-31 × 1e-300 underflows and 1e30 ×
// 1e300 overflows.
INSTANTIATE_TEST_SUITE_P(OutOfRange, NumberSyntaxValueTest, testing::Values(
    NumberCase{"1e999", 5, kInf},
    NumberCase{"-1e999", 6, -kInf},
    NumberCase{"1e-999", 6, 0.0},
    NumberCase{"-1e-999", 7, -0.0},
    NumberCase{"2e-324", 6, 0.0},
    NumberCase{"1e99999999999999999999", 22, kInf},
    NumberCase{"-1e-99999999999999999999", 24, -0.0},
    NumberCase{"0e99999", 7, 0.0},
    NumberCase{"0x1p99999", 9, kInf},
    NumberCase{"-0x1p-99999", 11, -0.0},
    NumberCase{"0.0000000000000000000000000000001e-300", 38, 0.0},
    NumberCase{"1000000000000000000000000000000e300", 35, kInf}));

// A NaN never compares equal, so these cases give only the extent and the expected sign bit.
struct NotANumberCase {
    const char* text;
    std::size_t consumed;
    bool negative;
};

void PrintTo(const NotANumberCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class NumberSyntaxNotANumberTest : public testing::TestWithParam<NotANumberCase> {};

TEST_P(NumberSyntaxNotANumberTest, TakesTheWordAndAClosedRun)
{
    const NotANumberCase& c = GetParam();
    double value = 0.0;
    EXPECT_EQ(ScanNumber(c.text, value), c.consumed);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(std::signbit(value), c.negative);
}

// After "nan", a parenthesised run of letters, digits and underscores is taken only when it is
// closed. Otherwise the extent ends after the three letters.
INSTANTIATE_TEST_SUITE_P(Words, NumberSyntaxNotANumberTest, testing::Values(
    NotANumberCase{"NaN", 3, false},
    NotANumberCase{"nan(abc_1)", 10, false},
    NotANumberCase{"NAN(Z9)mm", 7, false},
    NotANumberCase{"nan()", 5, false},
    NotANumberCase{"-nan", 4, true},
    // A run that is never closed, or holds another byte, is not part of the number.
    NotANumberCase{"nan(", 3, false},
    NotANumberCase{"nan(abc", 3, false},
    NotANumberCase{"nan(a-b)", 3, false},
    NotANumberCase{"nan (a)", 3, false}));

class NumberSyntaxInvalidTest : public testing::TestWithParam<const char*> {};

// Each input must return 0 and leave the sentinel untouched. A sign, point, exponent mark or 0x
// with no digits behind it fails the whole scan, and so do two signs or a leading 0xA0.
TEST_P(NumberSyntaxInvalidTest, FindsNoNumberAndLeavesTheValue)
{
    double value = 12345.0;
    EXPECT_EQ(ScanNumber(GetParam(), value), 0u);
    EXPECT_EQ(value, 12345.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberSyntaxInvalidTest, testing::Values(
    "", "   ", "\n", ".", "-", "+", "+-1", "--1", ".e1", "e1", "x", "mm", "\"",
    "1e", "1e+", "1e-", "1ex", "1E-x", "1.5e", "1e 2",
    "0x", "0xg", "0x.", "0x.p1", "0xp1", "0x1p", "0x1p+", "0x1pz", "-0x",
    "in", "inx", "na", "n", "- 1", "\xA0" "1", "\xB0", "_1"));

// These digit strings are far longer than a 64-bit integer. One and 299 zeros land exactly on
// 1e299, three hundred nines round up to 1e300, and 400 sevens overflow with all 401 bytes taken.
TEST(NumberSyntaxTest, ReadsAThreeHundredDigitInteger)
{
    std::string digits = "1" + std::string(299, '0');
    double value = 0.0;
    EXPECT_EQ(ScanNumber(digits.c_str(), value), 300u);
    EXPECT_EQ(value, 1e299);

    std::string odd = std::string(300, '9') + ";";
    EXPECT_EQ(ScanNumber(odd.c_str(), value), 300u);
    EXPECT_EQ(value, 1e300);

    std::string tooLarge = "-" + std::string(400, '7');
    EXPECT_EQ(ScanNumber(tooLarge.c_str(), value), 401u);
    EXPECT_EQ(value, -kInf);
}

// Short plain decimals take a quicker road than other numbers; both must give
// the nearest double. Around the limits of that road: 2^53, 19 digits, 22 decimals.
INSTANTIATE_TEST_SUITE_P(ShortDecimalLimits, NumberSyntaxValueTest, testing::Values(
    NumberCase{"9007199254740992", 16, 9007199254740992.0},
    NumberCase{"9007199254740991.5", 18, 9007199254740991.5},
    NumberCase{"900719925474099.35", 18, 900719925474099.35},
    NumberCase{"1234567890123456789", 19, 1234567890123456789.0},
    NumberCase{"12345678901234567890", 20, 12345678901234567890.0},
    // Twenty digits past 2^64 wrap in 64 bits, some to a small number that would pass as short.
    NumberCase{"18446744073709551615", 20, 18446744073709551615.0},
    NumberCase{"18446744073709551616", 20, 18446744073709551616.0},
    NumberCase{"18446744073709551617", 20, 18446744073709551617.0},
    NumberCase{"18455751272964292608", 20, 18455751272964292608.0}, // 2^64 + 2^53
    NumberCase{"1844674407370955161.6", 21, 1844674407370955161.6},
    NumberCase{"184467440737.09551617", 21, 184467440737.09551617},
    NumberCase{"-18446744073709551616.", 22, -18446744073709551616.0},
    NumberCase{"0.0000000000000000000001", 24, 1e-22},
    NumberCase{"0.00000000000000000000001", 25, 1e-23},
    NumberCase{"0.3000000000000000444089209850062616169452667236328125", 54, 0.30000000000000004},
    NumberCase{"77.4192mm", 7, 77.4192},
    NumberCase{"0.000", 5, 0.0},
    NumberCase{"-0.0", 4, -0.0},
    NumberCase{"0X1", 3, 1.0},
    NumberCase{"12.5E1", 6, 125.0}));

// Every decimal with up to 19 digits in a few shapes, against std::from_chars.
TEST(NumberSyntaxTest, ShortDecimalsAreTheNearestDouble)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        // A random shift spreads values over all magnitudes, so short digit strings are common and
        // not only ones near 2^64.
        std::uint64_t digits = random() >> (random() % 64);
        const std::string number = std::to_string(digits);
        // The point goes 0 to size + 2 digits from the right. For "42" and 3 decimals, two zeros
        // are prefixed ("0042"), three digits are split off, and the text becomes "0.042".
        std::size_t decimals = random() % (number.size() + 3);
        // Appended piece by piece, not inserted: at -O3 GCC 12 warns (-Wrestrict)
        // of overlapping copies inside std::string::insert that cannot happen.
        std::string text;
        text.reserve(number.size() + decimals + 2);
        if (decimals >= number.size())
            text.append(decimals - number.size() + 1, '0');
        text += number;
        const std::string fraction = text.substr(text.size() - decimals);
        text.resize(text.size() - decimals);
        // With no decimals, half the texts end in a bare point, like "42.", which must also be
        // taken whole.
        if (decimals != 0 || random() % 2 == 0) // else no point at all
            text += '.';
        text += fraction;
        double expected = 0.0;
        // std::from_chars ignores the C locale and rounds to nearest, so it serves as the
        // reference value.
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc()) << text;
        double value = -1.0;
        ASSERT_EQ(ScanNumber(text.c_str(), value), text.size()) << text;
        ASSERT_EQ(value, expected) << text;
    }
}

// Switches the C locale to one that writes a decimal comma, and back to "C" at the end.
class DecimalCommaLocale {
public:
    // Keeps the first name that is installed and really uses a comma as decimal_point. If none
    // qualifies, the locale goes back to "C" and active() stays null, which makes the test skip.
    DecimalCommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "fr_FR.UTF-8",
                                 "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                active_ = name;
                return;
            }
        }
        std::setlocale(LC_ALL, "C");
    }
    // Resetting to "C" keeps later tests in the same process from running under the comma locale;
    // copying is deleted so the reset happens once.
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    const char* active() const { return active_; }

private:
    const char* active_ = nullptr;
};

TEST(NumberSyntaxLocaleTest, IgnoresADecimalCommaLocale)
{
    DecimalCommaLocale locale;
    if (locale.active() == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed (e.g. generate de_DE.UTF-8 "
                        "with locale-gen); the scan was not tried under one";

    double value = 0.0;
    // ScanNumber must still read "." as the point under this locale, take "2,5" only up to the
    // comma, and read hex fractions the same way.
    EXPECT_EQ(ScanNumber("1.5mm", value), 3u) << "under " << locale.active();
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(ScanNumber("2,5", value), 1u);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(ScanNumber("-1.25e-1", value), 8u);
    EXPECT_EQ(value, -0.125);
    EXPECT_EQ(ScanNumber("0x1.8p1", value), 7u);
    EXPECT_EQ(value, 3.0);
}

} // namespace
