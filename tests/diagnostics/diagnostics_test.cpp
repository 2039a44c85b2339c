// The shape of a diagnostic and the cap on each kind of warning.
#include "diagnostics/diagnostics.hpp"

#include "diagnostics/diagnostic_text.hpp"
#include "reader/byte_location.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Diagnostics, ShapeOfErrorWarningAndNote)
{
    std::string written;
    Console errors(written);
    Diagnostics diagnostics(errors, "jobs/board.pcb");
    SourceLocation at = LineAndColumn(1234567, 8);
    diagnostics.Error(at, "unknown unit"); // no excerpt at hand: none shown
    diagnostics.Note(at, "a note");
    diagnostics.Warn(SourceLocation{}, "of the whole file");

    EXPECT_EQ(written, "jobs/board.pcb:1234567:8: error: unknown unit\n"
                       "jobs/board.pcb:1234567:8: note: a note\n"
                       "jobs/board.pcb: warning: of the whole file\n");
}

TEST(Diagnostics, TheGutterWidensForLongLineNumbers)
{
    const std::string text = "Pad:: Size: 1x\n";
    for (std::uint64_t line : {7ull, 1234567ull}) {
        TextInput input = TextInput::FromBytes(text);
        InputReader reader(input);
        reader.StartAt(line, 0);
        ASSERT_TRUE(reader.NextLine());
        std::string written;
        Console errors(written);
        Diagnostics diagnostics(errors, "b.pcb");
        diagnostics.Error(Locate(reader, reader.line + 13), "unknown unit");
        if (line == 7)
            EXPECT_EQ(written, "b.pcb:7:14: error: unknown unit\n"
                               "    7 | Pad:: Size: 1x\n"
                               "      |              ^\n");
        else
            EXPECT_EQ(written, "b.pcb:1234567:14: error: unknown unit\n"
                               "1234567 | Pad:: Size: 1x\n"
                               "        |              ^\n");
    }
}

// A path is as long as it was given, beyond any buffer, and a message holds up
// to four names of 255 bytes, each byte escaped as four: both come out whole,
// each line with its end.
TEST(Diagnostics, LongPathsAndNamesComeOutWhole)
{
    const std::string path(70000, 'p');
    const std::string name(255, '\xE9');
    std::string escaped;
    for (std::size_t i = 0; i < name.size(); ++i)
        escaped += "\\xE9";
    DiagnosticText text;
    std::string expected;
    for (const char* piece : {"pin ", "-", " is on net ", " here and on net "}) {
        text << piece;
        text.Quoted(name);
        expected += piece + ("'" + escaped + "'");
    }
    ASSERT_EQ(text.View(), expected);

    std::string written;
    Console errors(written);
    Diagnostics diagnostics(errors, path);
    diagnostics.Warn(LineAndColumn(3, 14), text.View());
    diagnostics.Note(SourceLocation{}, "a note");

    EXPECT_EQ(written, path + ":3:14: warning: " + expected + "\n" + path + ": note: a note\n");
}

// Ten of a kind are shown; the rest are counted in one note per kind, after the last warning.
TEST(Diagnostics, TenOfAKindThenOneNote)
{
    std::string written;
    Console errors(written);
    Diagnostics diagnostics(errors, "b.pcb");
    int shown = 0;
    for (int i = 0; i < 25; ++i)
        shown += diagnostics.CountWithinCap(Warning::PadOutsideComponent) ? 1 : 0;
    for (int i = 0; i < 10; ++i)
        shown += diagnostics.CountWithinCap(Warning::PinOnTwoNets) ? 1 : 0;
    diagnostics.NoteUnshown();

    EXPECT_EQ(shown, 20);
    EXPECT_EQ(diagnostics.WarningCount(), 35u);
    EXPECT_EQ(written, "b.pcb: note: 15 more warnings about pads outside any component not shown (25 in all)\n");
}

// Each kind's note names that kind: a note naming another would send a reader after the wrong lines.
TEST(Diagnostics, EachKindOfWarningIsNamedInItsNote)
{
    const struct {
        Warning kind;
        const char* name;
    } kinds[] = {
        {Warning::UnknownPadParameter, "unknown Pad:: parameters"},
        {Warning::ComponentWithoutReference, "components without P1"},
        {Warning::PadOutsideComponent, "pads outside any component"},
        {Warning::ThroughPadWithoutHole, "through-hole pads without a hole"},
        {Warning::DefaultUnitWithoutMark, "default units without a mark"},
        {Warning::RotationInTurns, "rotations in turns"},
        {Warning::PinOnTwoNets, "pins on two nets"},
        {Warning::PinWrittenTwice, "pins written twice"},
        {Warning::LayerNearCopper, "layer names close to a copper layer's"},
        {Warning::InputCutShort, "inputs that may be cut short"},
        {Warning::NoRecord, "netlists without records"},
        {Warning::LineInHeader, "lines before the header is complete"},
        {Warning::WideField, "fields wider than their columns"},
        {Warning::LargePreview, "previews too large for some viewers"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string written;
        Console errors(written);
        Diagnostics diagnostics(errors, "b.pcb");
        diagnostics.ShowPerKind(1);
        diagnostics.CountWithinCap(kind.kind);
        diagnostics.CountWithinCap(kind.kind);
        diagnostics.NoteUnshown();
        EXPECT_EQ(written, "b.pcb: note: 1 more warnings about " + std::string(kind.name) + " not shown (2 in all)\n");
    }
}

} // namespace
