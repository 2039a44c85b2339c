// The strict columns' names: generated pin names both ways, names as they are, the aliases' forms and uniqueness.
#include "pads/generated_pin_name.hpp"
#include "writer/strict_aliases.hpp"
#include "writer/strict_columns_writer.hpp"
#include "writer/strict_names.hpp"

#include "support/pad_fields.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrictGeneratedPin, NamesFromOneToTheLastAndNoFurther)
{
    struct Case {
        std::uint32_t k;
        std::string_view name; // empty: no name
    };
    const Case cases[] = {
        {0, ""}, {1, ".001"}, {999, ".999"}, {1000, ".A00"}, {1001, ".A01"}, {1036, ".A10"},
        {2295, ".AZZ"}, {2296, ".B00"}, {34695, ".ZZZ"}, {34696, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        char name[4] = {'?', '?', '?', '?'};
        bool named = FormatStrictGeneratedPin(c.k, name);
        EXPECT_EQ(named, !c.name.empty());
        if (!named) {
            EXPECT_EQ(std::string_view(name, 4), "????");
            continue;
        }
        EXPECT_EQ(std::string_view(name, 4), c.name);
        EXPECT_EQ(StrictGeneratedPinNumber(c.name), c.k);
    }
}

TEST(StrictGeneratedPin, ReadsBackOnlyItsOwnForms)
{
    for (std::string_view pin : {".000", ".a00", ".A0a", ".#01", "001", ".0001", ".A0", "$001"})
        EXPECT_EQ(StrictGeneratedPinNumber(pin), 0u) << pin;
}

TEST(DefaultGeneratedPin, TheFormThatPercentPoint3uGives)
{
    struct Case {
        std::string_view pin;
        std::uint32_t k;
    };
    const Case cases[] = {
        {".#001", 1}, {".#999", 999}, {".#1000", 1000}, {".#34696", 34696}, {".#0061", 0}, {".#000", 0},
        {".#01", 0},  {"#001", 0},    {".#00x", 0},      {".#99999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultGeneratedPinNumber(c.pin), c.k) << c.pin;
}

TEST(StrictNames, WhichGoAsTheyAre)
{
    struct Case {
        std::string_view name;
        bool net, reference, pin;
    };
    const Case cases[] = {
        {"GND", true, true, true},
        {"+3V3", true, false, false},
        {"/BUS1/D0", true, false, false},
        {"FOURTEEN_CHARS", true, false, false},
        {"FIFTEEN_CHARS_X", false, false, false},
        {"A B", false, false, false},
        {"N/C", false, false, false},
        {"NNAME12", false, false, false},
        {"NNAME", true, true, false},
        {"NNAME1X", true, false, false},
        {"U$1", true, true, true},
        {"R*.:_", true, true, false},
        {"Q-1", true, false, false},
        {"\xE9", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsStrictNet(c.name), c.net);
        EXPECT_EQ(IsStrictName(c.name, kStrictReferenceWidth), c.reference);
        EXPECT_EQ(IsStrictName(c.name, kStrictPinWidth), c.pin);
    }
}

TEST(StrictNames, AReferenceOrPinTakesLettersDigitsAndFiveMarksOnly)
{
    const std::string_view marks = "$*.:_";
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const bool expected = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              (c != 0 && marks.find(byte) != std::string_view::npos);
        SCOPED_TRACE(c);
        EXPECT_EQ(IsStrictName(std::string_view(&byte, 1), kStrictPinWidth), expected);
    }
}

TEST(StrictNames, ReferenceAliasKeepsTwoLettersWhileTheNumberLeavesRoom)
{
    struct Case {
        std::string_view original;
        std::uint32_t sequence;
        std::string_view alias;
    };
    const Case cases[] = {
        {"U100963", 1, "U$1"},        {"CONN-1", 7, "CO$7"},     {"AB1234567", 999, "AB$999"},
        {"AB1234567", 1000, "A$1000"}, {"AB1234567", 10000, "$10000"}, {"9LIVES", 3, "$3"},
        {"AB1234567", 99999, "$99999"}, {"AB1234567", 100000, ""},
    };
    for (const Case& c : cases) {
        char alias[kStrictReferenceWidth];
        std::size_t length = FormatReferenceAlias(c.original, c.sequence, alias);
        EXPECT_EQ(std::string_view(alias, length), c.alias) << c.original << " " << c.sequence;
    }
}

std::string Declarations(const StrictAliases& aliases)
{
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    aliases.WriteDeclarations(output);
    EXPECT_TRUE(output.Finish());
    return bytes;
}

// Aliases skip the names of references and pins written as they are, so every
// name written stands for one original.
TEST(StrictAliases, NeverTakeANameWrittenAsItIs)
{
    PadSet pads;
    auto pad = [&](const char* reference, const char* pin) {
        pads.Insert(MakePad({PadKind::Surface, 1, "N", reference, pin, 1, 2, 1, 1, 0, 0}));
    };
    pad("U$1", "1");
    pad("U$3", "1");
    pad("U100963", "1");
    pad("U100964", "1");
    pad("U100965", "1");
    pad("U1", "$001");
    pad("U1", "LONGPIN");
    pad("U1", "P-1");
    pad("U2", "LONGPIN");
    pads.Sort();
    StrictAliases aliases;
    ASSERT_EQ(aliases.Build(pads), "");
    EXPECT_EQ(Declarations(aliases), "C  REF U$2 U100963\r\n"
                                     "C  REF U$4 U100964\r\n"
                                     "C  REF U$5 U100965\r\n"
                                     "C  PIN U1 $002 LONGPIN\r\n"
                                     "C  PIN U1 $003 P-1\r\n"
                                     "C  PIN U2 $001 LONGPIN\r\n");
    char reference[kStrictReferenceWidth];
    char pin[kStrictPinWidth];
    EXPECT_EQ(aliases.ReferenceAsWritten("U100964", reference), "U$4");
    EXPECT_EQ(aliases.ReferenceAsWritten("U$3", reference), "U$3");
    EXPECT_EQ(aliases.PinAsWritten("U1", "P-1", pin), "$003");
    EXPECT_EQ(aliases.PinAsWritten("U1", "$001", pin), "$001");
    EXPECT_EQ(aliases.PinAsWritten("U1", ".#1000", pin), ".A00");
}

// A long net continues on C lines of the same layout, no escape cut in two;
// a reference's blank is escaped so the original is one word.
TEST(StrictAliases, LongNamesContinueAndEscapesStayWhole)
{
    PadSet pads;
    std::string net(64, 'N');
    net += "\\\xE9 end";
    pads.Insert(MakePad({PadKind::Surface, 1, net.c_str(), "R 5", "1", 1, 2, 1, 1, 0, 0}));
    pads.Sort();
    StrictAliases aliases;
    ASSERT_EQ(aliases.Build(pads), "");
    EXPECT_EQ(Declarations(aliases), "P  NNAME1     " + std::string(64, 'N') + "\\\\\r\n"
                                     "C  NNAME1     \\xE9 end\r\n"
                                     "C  REF R$1 R\\x205\r\n");
}

// What the summary counts: each alias once by its kind, every generated pin
// name written in the strict form, each value written 9999.
TEST(StrictAliases, CountWhatTheStrictColumnsChange)
{
    PadSet pads;
    pads.Insert(MakePad({PadKind::Surface, 1, "A_NET_WIDER_THAN_ITS_COLUMNS", "CONNECTOR_MAIN_1", "LONGPIN", 1, 2,
                         1, 1, 0, 0}));
    pads.Insert(MakePad({PadKind::Surface, 1, "A_NET_WIDER_THAN_ITS_COLUMNS", "CONNECTOR_MAIN_1", ".#001", 1, 3,
                         12, 10, 0, 0}));
    pads.Insert(MakePad({PadKind::Through, 0, "GND", "J1", ".#002", 1, 4, 1, 11, 10.5, 0}));
    pads.Insert(MakePad({PadKind::Surface, 1, "GND", "J1", "1", 1, 5, 9.999, 9.999, 0, 0}));
    pads.Sort();
    StrictAliases aliases;
    ASSERT_EQ(aliases.Build(pads), "");
    const StrictAliases::Counts changed = aliases.Changed();
    EXPECT_EQ(changed.nets, 1u);
    EXPECT_EQ(changed.references, 1u);
    EXPECT_EQ(changed.pins, 1u);
    EXPECT_EQ(changed.generatedPins, 2u);
    // 12 by 10 mm: both sizes; 11 mm high with a 10.5 mm hole: two more. 9.999 mm fits.
    EXPECT_EQ(changed.clippedValues, 4u);
}

// The title keeps the default layout's words where the name fits behind them,
// else gives the name alone, cut at the line's 80th column.
TEST(StrictColumns, TitleKeepsItsWordsWhereTheNameFits)
{
    const struct {
        std::u32string fileName;
        std::string title;
    } cases[] = {
        {U"board.ipc", "P  TITLE Testpoint Report for board.ipc"},
        {U"jobs/x/board.ipc", "P  TITLE Testpoint Report for board.ipc"},
        {U"b\u00F6rd.ipc", "P  TITLE Testpoint Report for b?rd.ipc"},
        {std::u32string(46, U'n') + U".ipc", "P  TITLE Testpoint Report for " + std::string(46, 'n') + ".ipc"},
        {std::u32string(47, U'n') + U".ipc", "P  TITLE " + std::string(47, 'n') + ".ipc"},
        {std::u32string(80, U'n') + U".ipc", "P  TITLE " + std::string(71, 'n')},
    };
    PadSet pads;
    pads.Sort();
    StrictAliases aliases;
    ASSERT_EQ(aliases.Build(pads), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string bytes;
        TextOutput output = TextOutput::ToBytes(bytes);
        WriteStrictColumns(output, c.fileName, pads, aliases);
        ASSERT_TRUE(output.Finish());
        EXPECT_EQ(bytes.substr(0, bytes.find("\r\nP  VER")), "P  JOB\r\nP  UNITS CUST 1\r\n" + c.title);
    }
}

} // namespace
