// The SVG preview as text: a group per net, one element per record, its placement, look and title, and the caption.
#include "writer/svg_preview.hpp"

#include "support/pad_fields.hpp"
#include "writer/strict_aliases.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::size_t StartTags(const std::string& svg)
{
    std::size_t tags = 0;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1))
        tags += std::isalpha(static_cast<unsigned char>(svg[at + 1])) ? 1 : 0;
    return tags;
}

// The preview, whose count of elements is checked against its start tags and
// against the count made from the survey alone.
std::string Preview(std::initializer_list<PadFields> pads, std::u32string_view fileName = U"board.ipc")
{
    PadSet set;
    for (const PadFields& p : pads)
        set.Insert(MakePad(p));
    set.Sort();
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    const std::size_t elements = WriteSvgPreview(output, fileName, set);
    EXPECT_TRUE(output.Finish());
    EXPECT_EQ(elements, StartTags(bytes));
    EXPECT_EQ(SvgPreviewElements(fileName, set), elements);
    return bytes;
}

// The preview of the strict netlist of the pads, its aliases worked out as
// that netlist's are; its count of elements is the one counted without them.
std::string StrictPreview(std::initializer_list<PadFields> pads)
{
    PadSet set;
    for (const PadFields& p : pads)
        set.Insert(MakePad(p));
    set.Sort();
    StrictAliases aliases;
    EXPECT_EQ(aliases.Build(set), "");
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    const std::size_t elements = WriteSvgPreview(output, U"board.ipc", set, PreviewOf{true, &aliases});
    EXPECT_TRUE(output.Finish());
    EXPECT_EQ(elements, StartTags(bytes));
    TextOutput nowhere = TextOutput::ToNowhere();
    EXPECT_EQ(WriteSvgPreview(nowhere, U"board.ipc", set, PreviewOf{true, nullptr}), elements);
    EXPECT_EQ(SvgPreviewElements(U"board.ipc", set, PreviewOf{true, nullptr}), elements);
    return bytes;
}

// The number of the attribute name="..." in the element that begins at begin.
double Attribute(const std::string& svg, std::size_t begin, const std::string& name)
{
    const std::size_t at = svg.find(" " + name + "=\"", begin);
    if (at == std::string::npos || at > svg.find('>', begin))
        return std::numeric_limits<double>::quiet_NaN();
    return std::stod(svg.substr(at + name.size() + 3));
}

// The factor of the scale(...) transform of the element that begins at begin; 1 without one.
double ScaleOf(const std::string& svg, std::size_t begin)
{
    const std::size_t at = svg.find(" transform=\"scale(", begin);
    if (at == std::string::npos || at > svg.find('>', begin))
        return 1;
    return std::stod(svg.substr(at + 18));
}

// The text of the net group whose title is this name, up to its end.
std::string GroupOf(const std::string& svg, const std::string& net)
{
    std::size_t title = svg.find("\"><title>" + net + "</title>");
    if (title == std::string::npos)
        return "";
    std::size_t begin = svg.rfind("<g ", title);
    return svg.substr(begin, svg.find("\n</g>", title) + 5 - begin);
}

// The line of the element whose title begins with this text.
std::string ElementOf(const std::string& svg, const std::string& titleStart)
{
    std::size_t title = svg.find("<title>" + titleStart);
    if (title == std::string::npos)
        return "";
    std::size_t begin = svg.rfind('\n', title) + 1;
    return svg.substr(begin, svg.find("\r\n", title) - begin);
}

TEST(SvgPreview, OneElementPerRecordPlacedAsInTheNetlist)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::string svg = Preview({
        {PadKind::Surface, kTopCopper, "VCC", "C12", "2", 25.4, 10.16, 1.27, 0.635, 0, 0},
        {PadKind::Surface, kBottomCopper, "SDA", "U7", "14", -0.0001, 0, 0.3, 1.2345, 0, -90},
        {PadKind::Through, kNoCopperLayer, "GND", "U1", "1", 12.7, -3.175, 1.524, 1.524, 0.8, 90},
        {PadKind::Surface, kNoCopperLayer, "", "R5", ".#003", 1.0005, 0.0005, 0.9525, 1, 0, 450},
        {PadKind::Surface, kTopCopper, "N1", "R1", "1", inf, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "TURN", "R2", "1", 0, 0, 4, 1, 0, 390},
    });
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<svg "));
    EXPECT_TRUE(svg.ends_with("</svg>\r\n"));
    // Five nets of a name and one record without; each pad its own title.
    EXPECT_EQ(Count(svg, "<g class=\"c"), 5u);
    EXPECT_EQ(Count(svg, "<g class=\"n\">"), 1u);
    EXPECT_EQ(Count(svg, "<title>"), 6u + 5u);
    const auto group = [](const std::string& net) {
        return "<g class=\"c" + std::to_string(NetColourIndex(net)) + "\">";
    };

    // Rounded as the netlist rounds; y changes sign for the SVG's y down.
    EXPECT_EQ(ElementOf(svg, "C12-2"), "<rect x=\"24765\" y=\"-10477.5\" width=\"1270\" height=\"635\">"
                                       "<title>C12-2, top, x 25.400 y 10.160 mm</title></rect>");
    EXPECT_EQ(GroupOf(svg, "VCC"), group("VCC") + "<title>VCC</title>\r\n" + ElementOf(svg, "C12-2") + "\r\n</g>");
    // Bottom copper: tinted and dashed; -0.0001 mm keeps the netlist's minus
    // sign; 1234.5 goes up; a quarter turn swaps the sides.
    EXPECT_EQ(ElementOf(svg, "U7-14"), "<rect class=\"b\" x=\"-617.5\" y=\"-150\" width=\"1235\" height=\"300\">"
                                       "<title>U7-14, bottom, x -0.000 y 0.000 mm</title></rect>");
    // Through-hole: one path, the pad with its hole cut out.
    EXPECT_EQ(ElementOf(svg, "U1-1"), "<path class=\"t\" d=\"M11938 2413h1524v1524h-1524zm362 762a400 400 0 1 0 "
                                      "800 0a400 400 0 1 0 -800 0z\"><title>U1-1, both sides, x 12.700 y -3.175 mm"
                                      "</title></path>");
    // Any other turn turns about the centre, counter-clockwise on the board.
    EXPECT_EQ(ElementOf(svg, "R2-1"), "<rect x=\"-2000\" y=\"-500\" width=\"4000\" height=\"1000\" "
                                      "transform=\"rotate(-30 0 0)\"><title>R2-1, top, x 0.000 y 0.000 mm</title>"
                                      "</rect>");
    // No net: a grey group of its own; a generated pin name is wider than its
    // columns: a red ring around the pad; 450 degrees turns as 90.
    EXPECT_NE(svg.find("<g class=\"n\"><rect class=\"w\" x=\"501\" y=\"-477.5\" width=\"1000\" height=\"953\">"
                       "<title>R5-.#003, no copper layer named, x 1.001 y 0.001 mm, no net, wider than its columns"
                       "</title></rect>\r\n</g>"),
              std::string::npos);
    // On bottom copper the ring is a rectangle of its own around the dashed outline.
    const std::string ringed =
        Preview({{PadKind::Surface, kBottomCopper, "A_NET_NAME_TOO_WIDE", "R1", "1", 0, 0, 2, 1, 0, 0}});
    EXPECT_NE(ringed.find("<rect class=\"g\" x=\"-"), std::string::npos);
    EXPECT_EQ(Count(ringed, "class=\"g\""), 1u);
    // A value with no drawing keeps its element and title, without geometry.
    EXPECT_EQ(ElementOf(svg, "R1-1"), "<g class=\"x\"><title>R1-1, top, not drawn: a value out of range</title></g>");
    EXPECT_EQ(GroupOf(svg, "N1"), group("N1") + "<title>N1</title>\r\n" + ElementOf(svg, "R1-1") + "\r\n</g>");
    EXPECT_NE(svg.find(">board.ipc: 6 test records (1 through-hole, 5 surface), 5 nets, 1 pad without a net</text>"),
              std::string::npos);
}

// The legend shows each mark with its words; each component's name stands at
// the middle of its pads, over them with a white halo (drawn after them); the
// origin is marked where it is in the frame.
TEST(SvgPreview, ALegendTheReferencesAndTheOrigin)
{
    const std::string svg = Preview({
        {PadKind::Surface, kTopCopper, "A", "U1", "1", 0, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "B", "U1", "2", 10, 4, 1, 1, 0, 0},
        {PadKind::Through, kNoCopperLayer, "A", "J&1", "1", 20, 20, 2, 2, 1, 0},
    });
    // Each entry's words behind the swatch drawn as the pads it stands for are.
    const struct {
        const char* words;
        const char* swatch;
    } entries[] = {
        {"top", "<rect class=\"c14\""},
        {"bottom", "<rect class=\"c14 b\""},
        {"through-hole", "<path class=\"c14 t\""},
        {"no net", "<rect class=\"n\""},
        {"wider than its columns", "<rect class=\"c14 w\""},
        {"origin", "<path class=\"o\""},
    };
    for (const auto& entry : entries) {
        const std::size_t words = svg.find("\">" + std::string(entry.words) + "</text>");
        ASSERT_NE(words, std::string::npos) << entry.words;
        const std::size_t text = svg.rfind("<text", words);
        const std::size_t swatch = svg.rfind('<', text - 1);
        EXPECT_EQ(svg.substr(swatch, text - swatch).find(entry.swatch), 0u)
            << entry.words << ": " << svg.substr(swatch, text - swatch);
    }
    const std::size_t pads = svg.find("<g id=\"pads\">");
    const std::size_t references = svg.find("<g id=\"references\" class=\"r\" transform=\"scale(");
    ASSERT_NE(references, std::string::npos);
    ASSERT_NE(pads, std::string::npos);
    EXPECT_LT(pads, references);
    EXPECT_NE(svg.find("paint-order:stroke;text-anchor:middle;pointer-events:none}"), std::string::npos);
    EXPECT_NE(svg.find(".r{font-family:sans-serif;font-size:100px;fill:#303030;stroke:#fff;"), std::string::npos);
    // U1's pads reach from -0.5 to 10.5 mm along x and -0.5 to 4.5 along y.
    // The labels' baselines lie a little below the middles, by a third of their font.
    const double scale = ScaleOf(svg, references);
    const auto label = [&](const std::string& name) -> std::pair<double, double> {
        const std::size_t end = svg.find(">" + name + "</text>", references);
        if (end == std::string::npos)
            return {0, 0};
        const std::size_t begin = svg.rfind("<text", end);
        return {Attribute(svg, begin, "x") * scale, Attribute(svg, begin, "y") * scale};
    };
    const double font = 100 * scale;
    EXPECT_NEAR(label("U1").first, 5000, scale);
    EXPECT_NEAR(label("U1").second, -2000 + 0.35 * font, scale);
    EXPECT_NEAR(label("J&amp;1").first, 20000, scale);
    EXPECT_NEAR(label("J&amp;1").second, -20000 + 0.35 * font, scale);
    EXPECT_NE(svg.find("<path class=\"o\" d=\"M"), std::string::npos);

    // Far from the origin there is no mark of it, nor its words.
    const std::string far = Preview({{PadKind::Surface, kTopCopper, "A", "U1", "1", 100, 100, 1, 1, 0, 0}});
    EXPECT_EQ(far.find(">origin</text>"), std::string::npos);
    EXPECT_EQ(far.find("class=\"o\""), std::string::npos);
}

TEST(SvgPreview, HostileNamesAreTextNeverMarkup)
{
    const std::string svg = Preview({{PadKind::Surface, kTopCopper, "</title><script>alert(1)</script>",
                                      "R&\"'", "]]>\x01\xe9", 1, 1, 1, 1, 0, 0}},
                                    U"<script>\u00e9.ipc");
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_NE(svg.find("<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>"), std::string::npos);
    EXPECT_NE(svg.find("<title>R&amp;&quot;&#39;-]]&gt;\\x01\xc3\xa9, top"), std::string::npos);
    EXPECT_NE(svg.find(">&lt;script&gt;\xc3\xa9.ipc: 1 test record "), std::string::npos);
    // Nothing that runs or reaches out.
    for (const char* never : {" on", "href", "<foreignObject", "url(", "@import"})
        EXPECT_EQ(svg.find(never), std::string::npos) << never;
}

// A net's colour comes from its name alone, so it is the same in every run;
// the caption counts the nets, and the records without a net apart, as the
// summary does; a name in UTF-8 is shown as such.
TEST(SvgPreview, ANetHasOneColourAndTheSetOfNetsIsCounted)
{
    EXPECT_EQ(NetColourIndex("GND"), 4u);
    EXPECT_EQ(NetColourIndex("VCC"), 15u);
    EXPECT_GE(std::size(kNetColours), 24u);
    const std::string svg = Preview({
        {PadKind::Surface, kTopCopper, "GND", "U1", "1", 0, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "GND", "U2", "1", 5, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "", "U3", "1", 10, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "", "U3", "2", 15, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "Gr\xc3\xb6\xc3\x9f", "U4", "1", 20, 0, 1, 1, 0, 0},
    });
    EXPECT_EQ(Count(svg, "<g class=\"c4\"><title>GND</title>"), 1u);
    EXPECT_EQ(Count(svg, "<g class=\"n\">"), 2u);
    EXPECT_NE(svg.find("<title>Gr\xc3\xb6\xc3\x9f</title>"), std::string::npos);
    EXPECT_NE(svg.find("5 test records (0 through-hole, 5 surface), 2 nets, 2 pads without a net</text>"),
              std::string::npos);
}

// A large set is formatted in chunks on two threads: nets that run across
// chunks stay one group each, every group is closed, and each record is one element.
TEST(SvgPreview, ALargeSetIsOneWholeFromItsChunks)
{
    PadSet set;
    const char* nets[] = {"", "A", "B", "C", "D", "E", "F", "G"};
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        // Piece by piece: g++ 12's optimised build warns falsely about "R" + a string.
        std::string reference = "R";
        reference += std::to_string(i / 4);
        const std::string pin = std::to_string(i % 4 + 1);
        // Few pads without a net, the rest in long runs per net.
        const char* net = i % 1000 == 0 ? nets[0] : nets[1 + i * 7 / count];
        set.Insert(MakePad({PadKind::Surface, kTopCopper, net, reference.c_str(), pin.c_str(), i % 200 * 1.0,
                            i / 200 * 1.0, 0.5, 0.5, 0, 0}));
    }
    set.Sort();
    std::string svg;
    TextOutput output = TextOutput::ToBytes(svg);
    const std::size_t elements = WriteSvgPreview(output, U"board.ipc", set);
    ASSERT_TRUE(output.Finish());
    EXPECT_EQ(Count(svg, "<g class=\"c"), 7u);
    EXPECT_EQ(Count(svg, "<g class=\"n\">"), 20u);
    EXPECT_EQ(Count(svg, "<g "), Count(svg, "</g>"));
    EXPECT_EQ(Count(svg, "<rect x="), static_cast<std::size_t>(count));
    EXPECT_EQ(Count(svg, "<title>"), static_cast<std::size_t>(count) + 7u);
    std::size_t tags = 0;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1))
        tags += std::isalpha(static_cast<unsigned char>(svg[at + 1])) ? 1 : 0;
    EXPECT_EQ(elements, tags);
    EXPECT_EQ(SvgPreviewElements(U"board.ipc", set), elements);
    EXPECT_TRUE(svg.ends_with("</svg>\r\n"));
}

// The preview of a set whose survey goes to two threads from this many records on.
std::string PreviewSurveyedFrom(const PadSet& set, std::size_t twoThreadsFrom)
{
    PreviewOf surveyed;
    surveyed.surveyTwoThreadsFrom = twoThreadsFrom;
    std::string svg;
    TextOutput output = TextOutput::ToBytes(svg);
    WriteSvgPreview(output, U"board.ipc", set, surveyed);
    EXPECT_TRUE(output.Finish());
    return svg;
}

std::string Name(const char* prefix, int number)
{
    // Piece by piece: g++ 12's optimised build warns falsely about "R" + a string.
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// A survey made ahead, while the netlist goes to disk, draws what the
// preview's own pass draws.
TEST(SvgPreview, ASurveyMadeAheadDrawsTheSame)
{
    PadSet set;
    for (int i = 0; i < 3000; ++i) {
        char reference[16];
        std::snprintf(reference, sizeof reference, "U%d", i % 37);
        const PadKind kind = i % 3 ? PadKind::Surface : PadKind::Through;
        set.Insert(MakePad({kind, i % 2 ? kTopCopper : kBottomCopper, i % 5 ? "A" : "", reference, "1", i % 70 * 1.5,
                            i / 70 * -2.0, 0.8, 0.6, 0.4, i % 4 * 30.0}));
    }
    set.Sort();
    auto draw = [&](const PreviewSurvey* ahead) {
        std::string svg;
        TextOutput output = TextOutput::ToBytes(svg);
        const std::size_t elements = ahead ? WriteSvgPreview(output, U"board.ipc", set, *ahead)
                                           : WriteSvgPreview(output, U"board.ipc", set);
        EXPECT_TRUE(output.Finish());
        return std::to_string(elements) + " " + svg;
    };
    const PreviewSurvey ahead(set);
    EXPECT_EQ(draw(&ahead), draw(nullptr));
}

// Chunks of records too long for the room most chunks fit in go on in the
// room for the longest: every pad comes out once, whole, in pad order.
TEST(SvgPreview, ChunksOfLongRecordsComeOutWhole)
{
    PadSet set;
    const std::string longName(100, 'L');
    const int count = 9000;
    for (int i = 0; i < count; ++i) {
        char reference[200];
        std::snprintf(reference, sizeof reference, "%s%05d", longName.c_str(), (i * 7919) % count);
        set.Insert(MakePad({PadKind::Surface, kTopCopper, i % 3 ? "A" : "B", reference, "1", i % 90 * 1.0,
                            i / 90 * 1.0, 0.5, 0.5, 0, 0}));
    }
    set.Sort();
    std::vector<std::string> expected;
    set.VisitInOrder([&](const RoundedPad& pad) {
        std::string title = "<title>";
        title.append(pad.reference).append("-1,");
        expected.push_back(title);
    });
    std::string svg;
    TextOutput output = TextOutput::ToBytes(svg);
    WriteSvgPreview(output, U"board.ipc", set);
    ASSERT_TRUE(output.Finish());
    std::vector<std::string> titled;
    for (std::size_t at = svg.find("<title>" + longName); at != std::string::npos;
         at = svg.find("<title>" + longName, at + 1))
        titled.push_back(svg.substr(at, 7 + longName.size() + 5 + 3));
    EXPECT_TRUE(titled == expected) << titled.size() << " titles of " << expected.size();
    EXPECT_TRUE(svg.ends_with("</svg>\r\n"));
}

// The survey that sizes the picture, in two halves of the arrival order, the
// second on another thread, gives the bytes of one pass: the components in the
// order of their first drawn pad with their whole extent (which places the
// labels and sizes their font), and the least side (the pads' stroke).
TEST(SvgPreview, ASurveyInTwoHalvesDrawsAsOnePass)
{
    constexpr int kCount = 30001; // records of several blocks; the second half begins at 15000
    constexpr int kHalf = kCount / 2;
    struct Case {
        const char* what;
        std::string (*reference)(int arrival);
        bool (*undrawn)(int arrival);
        int leastSideAt; // the one record with the least side
    };
    const Case cases[] = {
        {"a component's run of pads across the seam", [](int i) { return Name("R", i / 7); },
         [](int) { return false; }, 100},
        {"components of the first half coming back in the second", [](int i) { return Name("U", i / 3 % 1111); },
         [](int) { return false; }, kCount - 2},
        {"components new in the second half among returning ones",
         [](int i) { return i < kHalf || i % 3 == 0 ? Name("A", i / 4 % 3000) : Name("B", i / 5); },
         [](int) { return false; }, kHalf},
        {"pads that cannot be drawn, all of a component's in the first half",
         [](int i) { return Name("P", i / 6 % 2000); },
         [](int i) { return i % 5 == 0 || (i < kHalf && i / 6 % 2000 % 50 == 0); }, kHalf - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PadSet set;
        for (int i = 0; i < kCount; ++i) {
            const std::string reference = c.reference(i);
            const std::string pin = std::to_string(i % 9 + 1);
            const std::string net = Name("N", i % 37);
            const bool through = i % 5 == 1;
            const double side = i == c.leastSideAt ? 0.05 : 0.4 + i % 7 * 0.1;
            // A component coming back lies further out each way.
            const double x = c.undrawn(i) ? 2e9 : i % 173 * 0.5 + i % 11 * 0.01;
            const double y = i / 173 * (i % 2 == 0 ? 0.5 : -0.5);
            set.Insert(MakePad({through ? PadKind::Through : PadKind::Surface,
                                i % 3 == 0 ? kBottomCopper : kTopCopper, net.c_str(), reference.c_str(),
                                pin.c_str(), x, y, side, 0.3 + i % 4 * 0.2, through ? 0.25 : 0,
                                i % 13 == 0 ? 30.0 : i % 4 * 90.0}));
        }
        set.Sort();
        const std::string onePass = PreviewSurveyedFrom(set, SIZE_MAX);
        ASSERT_TRUE(onePass.ends_with("</svg>\r\n"));
        const std::string twoHalves = PreviewSurveyedFrom(set, kCount);
        const std::size_t same = static_cast<std::size_t>(
            std::mismatch(twoHalves.begin(), twoHalves.end(), onePass.begin(), onePass.end()).first -
            twoHalves.begin());
        EXPECT_TRUE(twoHalves == onePass) << "from byte " << same << ": " << twoHalves.substr(same, 200)
                                          << "\ninstead of: " << onePass.substr(same, 200);
    }
}

// The scale bar is the longest of 1, 2 and 5 times a power of ten within a
// fifth of the frame's width: frames a thousandth short of each step and at it.
// Under 20 mm of pads the frame has a millimetre each side, from there on a
// twentieth of the pads' width.
TEST(SvgPreview, TheScaleBarStepsAtOneTwoAndFive)
{
    const struct {
        double padsWidth; // millimetres between two pads of no size
        std::int64_t frameWidth;
        std::string bar; // in thousandths
        std::string label;
    } cases[] = {
        {2.999, 4999, "500", "0.5"},      {3.000, 5000, "1000", "1"},     {7.999, 9999, "1000", "1"},
        {8.000, 10000, "2000", "2"},      {22.725, 24999, "2000", "2"},   {22.726, 25000, "5000", "5"},
        {45.453, 49999, "5000", "5"},     {45.454, 50000, "10000", "10"}, {90.907, 99999, "10000", "10"},
        {90.908, 100000, "20000", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        const std::string svg = Preview({
            {PadKind::Surface, kTopCopper, "A", "R1", "1", 0, 0, 0, 0, 0, 0},
            {PadKind::Surface, kTopCopper, "A", "R2", "1", c.padsWidth, 0, 0, 0, 0, 0},
        });
        std::size_t frame = svg.find("<rect class=\"f\"");
        ASSERT_NE(frame, std::string::npos);
        const std::string frameElement = svg.substr(frame, svg.find("/>", frame) - frame);
        EXPECT_NE(frameElement.find(" width=\"" + std::to_string(c.frameWidth) + "\""), std::string::npos)
            << frameElement;
        EXPECT_NE(svg.find("h" + c.bar + "v-"), std::string::npos) << svg;
        EXPECT_NE(svg.find(">" + c.label + " mm</text>"), std::string::npos) << svg;
    }
}

TEST(SvgPreview, AnEmptySetGivesAFrameAndACaption)
{
    const std::string svg = Preview({});
    EXPECT_EQ(Count(svg, "<title>"), 0u);
    EXPECT_NE(svg.find("<g id=\"pads\">\r\n</g>"), std::string::npos);
    EXPECT_NE(svg.find("<g id=\"references\" class=\"r\" transform=\"scale(0.01)\">\r\n</g>"), std::string::npos);
    EXPECT_NE(svg.find("0 test records (0 through-hole, 0 surface), 0 nets"), std::string::npos);
}

// Every text has a coordinate system of its own in which its font is 100
// units high, however large the board: some browsers cap a font's size (at
// 10,000 px) and would shrink the legend of a large board. The words keep their
// size on the board: a fortieth of the frame for the legend, caption and scale.
TEST(SvgPreview, FontSizesStayWithinWhatBrowsersTakeOnALargeBoard)
{
    for (const double across : {0.5, 100.0, 727.0, 5000.0}) {
        SCOPED_TRACE(across);
        const std::string svg = Preview({
            {PadKind::Surface, kTopCopper, "A", "U1", "1", 0, 0, 1, 1, 0, 0},
            {PadKind::Surface, kTopCopper, "A", "U1", "2", across, across / 2, 1, 1, 0, 0},
            {PadKind::Through, kNoCopperLayer, "B", "J1", "1", across / 2, 0, across / 10, across / 10, 1, 0},
        });
        std::size_t sizes = 0;
        for (std::size_t at = svg.find("font-size:"); at != std::string::npos; at = svg.find("font-size:", at + 1)) {
            EXPECT_LE(std::stod(svg.substr(at + 10)), 1000) << svg.substr(at, 20);
            ++sizes;
        }
        EXPECT_EQ(sizes, 2u);
        EXPECT_EQ(svg.find("font-size=\""), std::string::npos);
        // Each text outside the labels' group carries its own scale; the frame's longer side over 40.
        const std::size_t frame = svg.find("<rect class=\"f\"");
        const double longer = std::max(Attribute(svg, frame, "width"), Attribute(svg, frame, "height"));
        const std::size_t legend = svg.find("<g id=\"legend\"");
        ASSERT_NE(legend, std::string::npos);
        EXPECT_NEAR(100 * ScaleOf(svg, legend), std::floor(longer / 40), 1);
        std::size_t texts = 0;
        for (std::size_t at = svg.find("<text class=\"l\" transform"); at != std::string::npos;
             at = svg.find("<text class=\"l\" transform", at + 1)) {
            EXPECT_NEAR(100 * ScaleOf(svg, at), std::floor(longer / 40), 1);
            ++texts;
        }
        EXPECT_EQ(texts, 2u); // the scale bar's words and the caption
        // The caption stands below the frame, within the picture.
        const std::size_t caption = svg.find("<text class=\"l\" transform", svg.find("<g id=\"legend\""));
        const double captionY = Attribute(svg, caption, "y") * ScaleOf(svg, caption);
        EXPECT_GT(captionY, Attribute(svg, frame, "y") + Attribute(svg, frame, "height"));
        const std::size_t root = svg.find("<svg ");
        const std::string view = svg.substr(svg.find("viewBox=\"", root) + 9);
        double viewX, viewY, viewWidth, viewHeight;
        ASSERT_EQ(std::sscanf(view.c_str(), "%lf %lf %lf %lf", &viewX, &viewY, &viewWidth, &viewHeight), 4);
        EXPECT_LT(captionY, viewY + viewHeight);
    }
}

// With strict columns the preview draws the strict netlist: a ring marks only
// the records whose size or hole it writes 9999 (not names it gives aliases),
// and each title gives the names it writes with the originals behind them,
// and the true size of a clipped one.
TEST(SvgPreview, StrictColumnsRingWhatTheyClipAndNameTheAliases)
{
    const std::string svg = StrictPreview({
        {PadKind::Surface, kTopCopper, "A_NET_WIDER_THAN_ITS_COLUMNS", "CONNECTOR_MAIN_1", "LONGPIN", 0, 0, 1, 1, 0,
         0},
        {PadKind::Surface, kBottomCopper, "GND", "J1", ".#001", 5, 0, 12, 1, 0, 0},
        {PadKind::Through, kNoCopperLayer, "GND", "J1", "2", 10, 0, 11, 11, 10.5, 0},
        {PadKind::Surface, kTopCopper, "", "R1", "1", 15, 0, 1, 1, 0, 0},
    });
    EXPECT_NE(svg.find("<title>NNAME1 (A_NET_WIDER_THAN_ITS_COLUMNS)</title>"), std::string::npos);
    EXPECT_NE(svg.find("<title>GND</title>"), std::string::npos);
    // An alias, not clipped: no ring.
    EXPECT_EQ(ElementOf(svg, "CO$1-$001"), "<rect x=\"-500\" y=\"-500\" width=\"1000\" height=\"1000\">"
                                           "<title>CO$1-$001 (CONNECTOR_MAIN_1-LONGPIN), top, x 0.000 y 0.000 mm"
                                           "</title></rect>");
    // A generated pin name in the strict form, and a size clipped: a ring of its own on the bottom.
    const std::string generated = ElementOf(svg, "J1-.001");
    EXPECT_TRUE(generated.starts_with("<rect class=\"g\"")) << generated;
    EXPECT_NE(generated.find("<title>J1-.001 (J1-.#001), bottom, x 5.000 y 0.000 mm, clipped to 9999: size 12.000 "
                             "x 1.000 mm</title>"),
              std::string::npos)
        << generated;
    EXPECT_TRUE(ElementOf(svg, "J1-2").starts_with("<path class=\"t w\"")) << ElementOf(svg, "J1-2");
    EXPECT_NE(svg.find("<title>J1-2, both sides, x 10.000 y 0.000 mm, clipped to 9999: size 11.000 x 11.000 mm, "
                       "hole 10.500 mm</title>"),
              std::string::npos);
    EXPECT_NE(svg.find("<title>R1-1, top, x 15.000 y 0.000 mm, no net</title>"), std::string::npos);
    const std::size_t pads = svg.find("<g id=\"pads\">");
    const std::string drawn = svg.substr(pads, svg.find("<g id=\"references\"") - pads);
    EXPECT_EQ(Count(drawn, "class=\"g\""), 1u);
    EXPECT_EQ(Count(drawn, " w\""), 1u);
    EXPECT_EQ(Count(drawn, "class=\"w\""), 0u);
    EXPECT_EQ(svg.find("wider than its columns"), std::string::npos);
    // The labels name the components as the netlist does; the legend and caption say what the rings mean.
    EXPECT_NE(svg.find(">CO$1</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">CONNECTOR_MAIN_1</text>"), std::string::npos);
    EXPECT_NE(svg.find("\">clipped to 9999</text>"), std::string::npos);
    EXPECT_NE(svg.find(": 4 test records (1 through-hole, 3 surface), 2 nets, 1 pad without a net, in strict columns</text>"),
              std::string::npos);
}

} // namespace
