// The SVG preview as text: one element per record, its placement, classes and title, and the caption.
#include "writer/svg_preview.hpp"

#include "support/pad_fields.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

std::string Preview(std::initializer_list<PadFields> pads, std::u32string_view fileName = U"board.ipc")
{
    PadSet set;
    for (const PadFields& p : pads)
        set.Insert(MakePad(p));
    set.Sort();
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    WriteSvgPreview(output, fileName, set);
    EXPECT_TRUE(output.Finish());
    return bytes;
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

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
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
    EXPECT_EQ(Count(svg, "<title>"), 6u);

    // Rounded as the netlist rounds; y changes sign for the SVG's y down.
    EXPECT_EQ(ElementOf(svg, "VCC"), "<rect class=\"c" + std::to_string(NetColourIndex("VCC")) +
                                         "\" x=\"24765\" y=\"-10477.5\" width=\"1270\" height=\"635\">"
                                         "<title>VCC C12-2, top, x 25.400 y 10.160 mm</title></rect>");
    // Bottom copper: outlined; -0.0001 mm keeps the netlist's minus sign; 1234.5
    // goes up; a quarter turn swaps the sides.
    EXPECT_EQ(ElementOf(svg, "SDA"), "<rect class=\"c" + std::to_string(NetColourIndex("SDA")) +
                                         " b\" x=\"-617.5\" y=\"-150\" width=\"1235\" height=\"300\">"
                                         "<title>SDA U7-14, bottom, x -0.000 y 0.000 mm</title></rect>");
    // Through-hole: the pad with its hole inside.
    EXPECT_EQ(ElementOf(svg, "GND"),
              "<g class=\"c" + std::to_string(NetColourIndex("GND")) +
                  "\"><title>GND U1-1, both sides, x 12.700 y -3.175 mm</title><rect x=\"11938\" y=\"2413\" "
                  "width=\"1524\" height=\"1524\"/><circle class=\"h\" cx=\"12700\" cy=\"3175\" r=\"400\"/></g>");
    // Any other turn turns about the centre, counter-clockwise on the board.
    EXPECT_EQ(ElementOf(svg, "TURN"),
              "<rect class=\"c" + std::to_string(NetColourIndex("TURN")) +
                  "\" x=\"-2000\" y=\"-500\" width=\"4000\" height=\"1000\" transform=\"rotate(-30 0 0)\">"
                  "<title>TURN R2-1, top, x 0.000 y 0.000 mm</title></rect>");
    // No net: grey; a generated pin name is wider than its columns: red; 450 degrees turns as 90.
    EXPECT_EQ(ElementOf(svg, "no net"),
              "<rect class=\"n w\" x=\"501\" y=\"-477.5\" width=\"1000\" height=\"953\"><title>no net R5-.#003, "
              "no copper layer named, x 1.001 y 0.001 mm, wider than its columns</title></rect>");
    // A value with no drawing keeps its element and title, without geometry.
    EXPECT_EQ(ElementOf(svg, "N1"), "<g class=\"x\"><title>N1 R1-1, top, not drawn: a value out of range</title></g>");
    EXPECT_NE(svg.find(">board.ipc: 6 test records (1 through-hole, 5 surface), 5 nets</text>"), std::string::npos);
}

TEST(SvgPreview, HostileNamesAreTextNeverMarkup)
{
    const std::string svg = Preview({{PadKind::Surface, kTopCopper, "</title><script>alert(1)</script>",
                                      "R&\"'", "]]>\x01\xe9", 1, 1, 1, 1, 0, 0}},
                                    U"<script>\u00e9.ipc");
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_NE(svg.find("<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt; R&amp;&quot;&#39;-]]&gt;\\x01"
                       "\xc3\xa9, top"),
              std::string::npos);
    EXPECT_NE(svg.find(">&lt;script&gt;\xc3\xa9.ipc: 1 test records"), std::string::npos);
    // Nothing that runs or reaches out.
    for (const char* never : {" on", "href", "<foreignObject", "url(", "@import"})
        EXPECT_EQ(svg.find(never), std::string::npos) << never;
}

TEST(SvgPreview, ANetHasOneColourAndTheSetOfNetsIsCounted)
{
    EXPECT_EQ(NetColourIndex("GND"), 4u); // fixed: the same colour in every run and build
    EXPECT_EQ(NetColourIndex("VCC"), 3u);
    const std::string svg = Preview({
        {PadKind::Surface, kTopCopper, "GND", "U1", "1", 0, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "GND", "U2", "1", 5, 0, 1, 1, 0, 0},
        {PadKind::Surface, kTopCopper, "", "U3", "1", 10, 0, 1, 1, 0, 0},
    });
    EXPECT_EQ(Count(svg, "class=\"c4\""), 2u);
    EXPECT_NE(svg.find("3 test records (0 through-hole, 3 surface), 1 nets"), std::string::npos);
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
    EXPECT_NE(svg.find("0 test records (0 through-hole, 0 surface), 0 nets"), std::string::npos);
}

} // namespace
