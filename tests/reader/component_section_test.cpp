// Components and pads read through the whole conversion, in memory: which
// parameters count, which texts match, and how pins without a name are named.
#include "app/run_driver.hpp"
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kHead = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n";

struct Conversion {
    int status;
    std::string message; // what the run printed behind its banner
    std::vector<std::string> records; // the 317 and 327 lines, without their CR LF
};

Conversion Convert(const std::string& body)
{
    std::string printed;
    Console console(printed);
    std::optional<std::string> output;
    Conversion run{ConvertBytes(kHead + body, "board.ipc", console, output), "", {}};
    run.message = printed.substr(printed.find('\n') + 1);
    if (output) {
        for (std::size_t begin = 0; begin < output->size();) {
            std::size_t end = output->find("\r\n", begin);
            if (end == std::string::npos)
                end = output->size();
            std::string line = output->substr(begin, end - begin);
            if (line.starts_with("317") || line.starts_with("327"))
                run.records.push_back(line);
            begin = end + 2;
        }
    }
    return run;
}

const std::string kSuccess = "board.ipc created successfully\n";

// The pin field begins at column 28, behind a net of at most 14 bytes and a
// reference of at most 6; a pin holds no blank.
std::string PinOf(const std::string& record)
{
    return record.substr(27, record.find(' ', 27) - 27);
}

// The x of the centre in thousandths of a millimetre.
long CenterXOf(const std::string& record)
{
    return std::strtol(record.c_str() + record.find("PA") + 5, nullptr, 10);
}

// A list of the wrong length stops the run with the parameter's own description;
// one with no number at all, or more than four, with the list scanner's.
struct CountCase {
    std::string lines; // behind the header
    std::string message;
    std::string record; // the one record of an accepted line
};

// A case as test names and failures show it: its lines, not its bytes.
void PrintTo(const CountCase& c, std::ostream* out)
{
    *out << testing::PrintToString(c.lines);
}

class ValueCount : public testing::TestWithParam<CountCase> {};

TEST_P(ValueCount, IsCheckedAtBothBounds)
{
    const CountCase& c = GetParam();
    Conversion run = Convert(c.lines);
    EXPECT_EQ(run.message, c.message);
    if (c.message == kSuccess) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.records, std::vector<std::string>{c.record});
    } else {
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.records, std::vector<std::string>{});
    }
}

const std::string kPad = "Component:: P1: U1\nPad:: Type: S1 ";
const std::string kCenter = "Center: 1,2 ";

INSTANTIATE_TEST_SUITE_P(
    PadCenter, ValueCount,
    testing::Values(
        CountCase{kPad + "Center:\n", "Error: numeric param\n", ""},
        CountCase{kPad + "Center: 1\n", "Error: 'center' must have 2 values\n", ""},
        CountCase{kPad + "Center: 1,2\n", kSuccess,
                  "327                 U1    -.#001      PA00X+001000Y+002000X0000Y0000R000 S0"},
        CountCase{kPad + "Center: 1,2,3\n", "Error: 'center' must have 2 values\n", ""},
        CountCase{kPad + "Center: 1,2,3,4\n", "Error: 'center' must have 2 values\n", ""},
        CountCase{kPad + "Center: 1,2,3,4,5\n", "Error: expected parameter\n", ""}));

INSTANTIATE_TEST_SUITE_P(
    PadSize, ValueCount,
    testing::Values(
        CountCase{kPad + kCenter + "Size:\n", "Error: numeric param\n", ""},
        CountCase{kPad + kCenter + "Size: 3\n", kSuccess,
                  "327                 U1    -.#001      PA00X+001000Y+002000X3000Y3000R000 S0"},
        CountCase{kPad + kCenter + "Size: 3,4\n", kSuccess,
                  "327                 U1    -.#001      PA00X+001000Y+002000X3000Y4000R000 S0"},
        CountCase{kPad + kCenter + "Size: 3,4,5\n", "Error: 'size' must have 1 or 2 values\n", ""},
        CountCase{kPad + kCenter + "Size: 3,4,5,6\n", "Error: 'size' must have 1 or 2 values\n", ""},
        CountCase{kPad + kCenter + "Size: 3,4,5,6,7\n", "Error: expected parameter\n", ""}));

INSTANTIATE_TEST_SUITE_P(
    PadHole, ValueCount,
    testing::Values(
        CountCase{"Component:: P1: U1\nPad:: Type: T1 Center: 1,2 Hole:\n", "Error: numeric param\n", ""},
        CountCase{"Component:: P1: U1\nPad:: Type: T1 Center: 1,2 Hole: 0.5\n", kSuccess,
                  "317                 U1    -.#001 D0500PA00X+001000Y+002000X0000Y0000R000 S0"},
        CountCase{"Component:: P1: U1\nPad:: Type: T1 Center: 1,2 Hole: 0.5,0.5\n",
                  "Error: 'hole' must have 1 value\n", ""},
        CountCase{"Component:: P1: U1\nPad:: Type: T1 Center: 1,2 Hole: 1,2,3,4\n",
                  "Error: 'hole' must have 1 value\n", ""},
        CountCase{"Component:: P1: U1\nPad:: Type: T1 Center: 1,2 Hole: 1,2,3,4,5\n",
                  "Error: expected parameter\n", ""}));

INSTANTIATE_TEST_SUITE_P(
    PadRotation, ValueCount,
    testing::Values(
        CountCase{kPad + kCenter + "Rotation:\n", "Error: numeric param\n", ""},
        CountCase{kPad + kCenter + "Rotation: 0.25\n", kSuccess,
                  "327                 U1    -.#001      PA00X+001000Y+002000X0000Y0000R090 S0"},
        CountCase{kPad + kCenter + "Rotation: 0.25,0.5\n", "Error: 'rotation' must have 1 value\n", ""},
        CountCase{kPad + kCenter + "Rotation: 1,2,3,4\n", "Error: 'rotation' must have 1 value\n", ""},
        CountCase{kPad + kCenter + "Rotation: 1,2,3,4,5\n", "Error: expected parameter\n", ""}));

INSTANTIATE_TEST_SUITE_P(
    ComponentRotation, ValueCount,
    testing::Values(
        CountCase{"Component:: P1: U1 Rotation:\n", "Error: numeric param\n", ""},
        CountCase{"Component:: P1: U1 Rotation: 0.25\nPad:: Type: S1 Center: 1,2\n", kSuccess,
                  "327                 U1    -.#001      PA00X+001000Y+002000X0000Y0000R000 S0"},
        CountCase{"Component:: P1: U1 Rotation: 0.25,0.5\n", "Error: number of rotation values\n", ""},
        CountCase{"Component:: P1: U1 Rotation: 1,2,3,4\n", "Error: number of rotation values\n", ""},
        CountCase{"Component:: P1: U1 Rotation: 1,2,3,4,5\n", "Error: expected parameter\n", ""},
        // Checked even on a line that opens no component.
        CountCase{"Component:: Rotation: 1,2\n", "Error: number of rotation values\n", ""}));

// Names, layer names and pad types match as a whole, case included: a text that
// only begins like one, or is only the beginning of one, is another text.
struct TextCase {
    std::string pad; // the parameters of the one pad line
    std::string record;
};

class ExactTexts : public testing::TestWithParam<TextCase> {};

TEST_P(ExactTexts, MatchWholeTexts)
{
    Conversion run = Convert("Component:: P1: U1\nPad:: " + GetParam().pad + "\n");
    EXPECT_EQ(run.message, kSuccess);
    EXPECT_EQ(run.records, std::vector<std::string>{GetParam().record});
}

const std::string kPlain = "327                 U1    -.#001      PA00X+001000Y+002000X0000Y0000R000 S0";

INSTANTIATE_TEST_SUITE_P(
    LayerNames, ExactTexts,
    testing::Values(
        TextCase{"Layer: \"Top Copper\" Type: S1 Center: 1,2",
                 "327                 U1    -.#001      PA01X+001000Y+002000X0000Y0000R000 S0"},
        TextCase{"Layer: \"Bottom Copper\" Type: S1 Center: 1,2",
                 "327                 U1    -.#001      PA02X+001000Y+002000X0000Y0000R000 S0"},
        TextCase{"Layer: \"Top Copper2\" Type: S1 Center: 1,2", kPlain},
        TextCase{"Layer: \"Top Coppe\" Type: S1 Center: 1,2", kPlain},
        TextCase{"Layer: \"top copper\" Type: S1 Center: 1,2", kPlain},
        TextCase{"Layer: \"Bottom Copper \" Type: S1 Center: 1,2", kPlain},
        TextCase{"Layer: \" Top Copper\" Type: S1 Center: 1,2", kPlain},
        TextCase{"Layer: \"Bottom Coppers\" Type: S1 Center: 1,2", kPlain},
        TextCase{"Layer: Top Type: S1 Center: 1,2", kPlain}));

INSTANTIATE_TEST_SUITE_P(
    ParameterNames, ExactTexts,
    testing::Values(
        // Each misspelt name's value, had it been taken, would change the record.
        TextCase{"Type: S1 Center: 1,2 Centerx: 7,7", kPlain},
        TextCase{"Type: S1 Center: 1,2 Cente: 7,7", kPlain},
        TextCase{"Type: S1 Center: 1,2 center: 7,7", kPlain},
        TextCase{"Type: S1 Center: 1,2 Sizes: 3", kPlain},
        TextCase{"Type: S1 Center: 1,2 Siz: 3", kPlain},
        TextCase{"Type: S1 Center: 1,2 Rotations: 0.25", kPlain},
        TextCase{"Type: S1 Center: 1,2 Rotatio: 0.25", kPlain},
        TextCase{"Type: S1 Center: 1,2 Pins: 9", kPlain},
        TextCase{"Type: S1 Center: 1,2 Pi: 9", kPlain},
        TextCase{"Type: S1 Center: 1,2 Layers: \"Top Copper\"", kPlain},
        TextCase{"Type: S1 Center: 1,2 Laye: \"Top Copper\"", kPlain},
        TextCase{"Type: S1 Center: 1,2 Types: T1", kPlain},
        TextCase{"Type: S1 Center: 1,2 Typ: T1", kPlain},
        TextCase{"Type: S1 Center: 1,2 Signals: GND", kPlain},
        TextCase{"Type: S1 Center: 1,2 Signa: GND", kPlain},
        TextCase{"Type: T1 Center: 1,2 Holes: 0.5",
                 "317                 U1    -.#001 D0000PA00X+001000Y+002000X0000Y0000R000 S0"},
        TextCase{"Type: T1 Center: 1,2 Hol: 0.5",
                 "317                 U1    -.#001 D0000PA00X+001000Y+002000X0000Y0000R000 S0"}));

INSTANTIATE_TEST_SUITE_P(
    PadTypes, ExactTexts,
    testing::Values(
        TextCase{"Type: S0 Center: 1,2", kPlain},
        TextCase{"Type: S3 Center: 1,2", kPlain},
        TextCase{"Type: T1 Center: 1,2",
                 "317                 U1    -.#001 D0000PA00X+001000Y+002000X0000Y0000R000 S0"},
        TextCase{"Type: T2 Center: 1,2",
                 "317                 U1    -.#001 D0000PA00X+001000Y+002000X0000Y0000R000 S0"},
        // T0 and T3 leave the kind an earlier Type gave.
        TextCase{"Type: S2 Type: T0 Center: 1,2", kPlain},
        TextCase{"Type: T2 Type: T3 Center: 1,2",
                 "317                 U1    -.#001 D0000PA00X+001000Y+002000X0000Y0000R000 S0"}));

TEST(PadType, IsExactlyALetterAndADigitFromZeroToThree)
{
    for (const char* type : {"S1x", "S", "T", "T4", "S4", "S/", "T/", "s1", "t1", "S10", "T00", "X1", "\"S1 \"",
                             "\" S1\"", "R1"}) {
        SCOPED_TRACE(type);
        Conversion run = Convert(std::string("Component:: P1: U1\nPad:: Type: ") + type + " Center: 1,2\n");
        EXPECT_EQ(run.message, "Error: unknown pad type\n");
        EXPECT_EQ(run.records, std::vector<std::string>{});
    }
    // T0 and T3 alone record nothing.
    for (const char* type : {"T0", "T3"}) {
        SCOPED_TRACE(type);
        Conversion run = Convert(std::string("Component:: P1: U1\nPad:: Type: ") + type + " Center: 1,2\n");
        EXPECT_EQ(run.message, kSuccess);
        EXPECT_EQ(run.records, std::vector<std::string>{});
    }
}

TEST(ComponentParameters, OnlyP1NamesTheComponent)
{
    const std::string pad = "Pad:: Type: S1 Center: 1,2\n";
    struct Case {
        std::string component;
        std::vector<std::string> references;
    } const cases[] = {
        {"Component:: P1: U1\n", {"U1"}},
        {"Component:: P10: U9\n", {}},
        {"Component:: P: U9\n", {}},
        {"Component:: p1: U9\n", {}},
        {"Component:: P1: U1 P10: U9\n", {"U1"}},
        {"Component:: P1: U1 P: U9\n", {"U1"}},
        {"Component:: P1: U1 Rotations: 1,2\n", {"U1"}},
        {"Component:: P1: U1 Rotatio: 1,2\n", {"U1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        Conversion run = Convert(c.component + pad);
        EXPECT_EQ(run.message, kSuccess);
        std::vector<std::string> references;
        for (const std::string& record : run.records)
            references.push_back(record.substr(20, record.find(' ', 20) - 20));
        EXPECT_EQ(references, c.references);
    }
}

TEST(ComponentKeywords, MatchWithBothColons)
{
    // "EndComp:" closes nothing, so the second component nests in the first;
    // "Component:" opens nothing, so its pad is passed over.
    EXPECT_EQ(Convert("Component:: P1: U1\nEndComp:\nComponent:: P1: U2\n").message,
              "Error: nested components\n");
    Conversion run = Convert("Component: P1: U1\nPad:: Type: S1 Center: 1,2\n");
    EXPECT_EQ(run.message, kSuccess);
    EXPECT_EQ(run.records, std::vector<std::string>{});
    // "Pad:" is no pad line, even inside a component.
    run = Convert("Component:: P1: U1\nPad: Type: S1 Center: 1,2\nPad:: Type: S1 Center: 3,4\n");
    EXPECT_EQ(run.message, kSuccess);
    ASSERT_EQ(run.records.size(), 1u);
    EXPECT_EQ(PinOf(run.records[0]), ".#001");
}

// Quoted values end at the next double quote whatever stands before it.
TEST(QuotedPadTexts, EndRightAtTheClosingQuote)
{
    struct Case {
        std::string pad;
        std::string record;
    } const cases[] = {
        {"Type: S1 Center: 1,2 Signal: \"A \"Pin: \"B:\"",
         "327A                U1    -B:        PA00X+001000Y+002000X0000Y0000R000 S0"},
        {"Type: S1 Center: 1,2 Pin: \"P\\\"Signal: \"N\t\"",
         "327N\t               U1    -P\\        PA00X+001000Y+002000X0000Y0000R000 S0"},
        // The closing quote as the very last byte of the input.
        {"Type: S1 Center: 1,2 Layer: \"Top Copper\"",
         "327                 U1    -.#001      PA01X+001000Y+002000X0000Y0000R000 S0"},
        {"Type: S1 Center: 1,2 Pin: \"1234 \"",
         "327                 U1    -1234       PA00X+001000Y+002000X0000Y0000R000 S0"},
        // Empty quotes are a two-byte word; a quote inside a bare word is a byte of it.
        {"Type: S1 Center: 1,2 Pin: \"\"",
         "327                 U1    -\"\"        PA00X+001000Y+002000X0000Y0000R000 S0"},
        {"Type: S1 Center: 1,2 Pin: A\"B\" Signal: N\"",
         "327N\"               U1    -A\"B\"      PA00X+001000Y+002000X0000Y0000R000 S0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        // Without a line feed: the last value ends the input.
        Conversion run = Convert("Component:: P1: U1\nPad:: " + c.pad);
        EXPECT_EQ(run.message, kSuccess);
        EXPECT_EQ(run.records, std::vector<std::string>{c.record});
    }
}

TEST(QuotedPadTexts, NetOf255BytesFitsAndOf256DoesNot)
{
    const std::string net255(255, 'n');
    Conversion run = Convert("Component:: P1: U1\nPad:: Type: S1 Center: 1,2 Signal: \"" + net255 + "\"\n");
    EXPECT_EQ(run.message, kSuccess);
    ASSERT_EQ(run.records.size(), 1u);
    EXPECT_EQ(run.records[0].substr(3, 258), net255 + "   ");

    // Quoted content of 256 bytes is read again as a bare word, quote included: too long.
    run = Convert("Component:: P1: U1\nPad:: Type: S1 Center: 1,2 Signal: \"" + net255 + "n\"\n");
    EXPECT_EQ(run.message, "Error: text parameter\n");
    // With a blank inside, the bare word ends there.
    run = Convert("Component:: P1: U1\nPad:: Type: S1 Center: 1,2 Signal: \"" + net255.substr(1) + " n\"\n");
    EXPECT_EQ(run.message, "Error: parameter name\n");
}

// Without the degree mark a rotation counts in turns: more than a whole turn
// either way is likely meant in degrees and is told; a whole turn is not.
TEST(RotationInTurns, IsToldPastOneTurnEitherWay)
{
    const struct {
        const char* rotation;
        bool told;
    } cases[] = {
        {"1", false},     {"-1", false},      {"1.000", false},  {"0.999", false}, {"-0.999", false},
        {"1.001", true},  {"-1.001", true},   {"2", true},       {"-2", true},     {"1\xB0", false},
        {"-1\xB0", false}, {"1.001\xB0", false}, {"-90\xB0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        std::string printed, diagnostics;
        Console console(printed), errors(diagnostics);
        std::optional<std::string> output;
        ConvertBytes(kHead + "Component:: P1: U1\nPad:: Type: S1 Center: 1,2 Pin: 1 Rotation: " + c.rotation + "\n",
                     "board.ipc", console, errors, output);
        EXPECT_TRUE(output);
        bool told = diagnostics.find(": warning: rotation without the degree mark counts in turns: ") !=
                    std::string::npos;
        EXPECT_EQ(told, c.told) << diagnostics;
    }
}

// A pad without Pin is named ".#" and the 1-based number of its pad line in the
// component, at least three digits: every pad line counts, recorded or not, and
// P1 starts the count again.
TEST(GeneratedPins, NumberEveryPadLineOfTheComponent)
{
    constexpr unsigned kPads = 12345;
    std::string body = "Component:: P1: U1\n";
    for (unsigned i = 1; i <= kPads; ++i) {
        // Every seventh pad line is a T0 and every thirteenth has no type, so they
        // record nothing; every eleventh names its pin. All of them still count.
        // The centre's x tells which line a record came from.
        body += "Pad::";
        if (i % 13 != 0)
            body += i % 7 == 0 ? " Type: T0" : " Type: S1";
        body += " Center: " + std::to_string(i) + ",0";
        if (i % 11 == 0)
            body += " Pin: P";
        body += "\n";
    }
    body += "EndComp::\nComponent:: P1: U2\nPad:: Type: S1 Center: 1,0\nPad:: Type: S1 Center: 2,0\n";

    Conversion run = Convert(body);
    ASSERT_EQ(run.message, kSuccess);

    std::vector<std::string> seen;
    std::size_t recordsOfU1 = 0;
    for (const std::string& record : run.records) {
        long line = CenterXOf(record) / 1000;
        char expected[32];
        std::snprintf(expected, sizeof expected, ".#%.3ld", line);
        if (record.substr(20, 3) == "U2 ") {
            EXPECT_EQ(PinOf(record), expected) << record;
            continue;
        }
        ++recordsOfU1;
        EXPECT_TRUE(line % 7 != 0 && line % 13 != 0) << record;
        EXPECT_EQ(PinOf(record), line % 11 == 0 ? std::string("P") : std::string(expected)) << record;
        if (line == 1 || line == 999 || line == 1000 || line == kPads)
            seen.push_back(PinOf(record));
    }
    EXPECT_EQ(recordsOfU1, kPads - kPads / 7 - kPads / 13 + kPads / (7 * 13));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{".#001", ".#1000", ".#12345", ".#999"}));
    EXPECT_EQ(run.records.size(), recordsOfU1 + 2);
}

} // namespace
