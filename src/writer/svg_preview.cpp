// The SVG preview: a pass for the extent, then one shape per record, streamed.
#include "writer/svg_preview.hpp"

#include "text/text_builder.hpp"
#include "writer/xml_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>

namespace {

// Thousandths of a millimetre beyond which nothing is drawn (a thousand
// kilometres): keeps every number short and every renderer's arithmetic finite.
constexpr double kDrawableLimit = 1e12;
// The picture's longer side, in pixels.
constexpr std::int64_t kPixels = 800;

// A record's numbers as the netlist writes them: rounded thousandths and whole degrees.
struct Shape {
    std::int64_t x, y, width, height, hole, rotation;
    bool negativeX, negativeY; // the netlist's sign, also of a zero
};

// value is whole already.
bool Whole(double value, std::int64_t& out)
{
    if (!(std::fabs(value) < kDrawableLimit))
        return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

bool ShapeOf(const RoundedPad& pad, Shape& shape)
{
    shape.negativeX = std::signbit(pad.centerX);
    shape.negativeY = std::signbit(pad.centerY);
    shape.hole = 0;
    bool drawable = Whole(pad.centerX, shape.x) && Whole(pad.centerY, shape.y) && Whole(pad.sizeX, shape.width) &&
                    Whole(pad.sizeY, shape.height) && Whole(pad.rotation, shape.rotation) &&
                    (pad.kind != PadKind::Through || Whole(pad.holeDiameter, shape.hole));
    // A negative size is drawn by its magnitude, as a renderer would refuse it.
    shape.width = std::abs(shape.width);
    shape.height = std::abs(shape.height);
    shape.hole = std::abs(shape.hole);
    return drawable;
}

// Half the extent of the turned shape along x and y.
void HalfExtent(const Shape& shape, double& alongX, double& alongY)
{
    auto w = static_cast<double>(shape.width);
    auto h = static_cast<double>(shape.height);
    double hole = static_cast<double>(shape.hole);
    if (shape.rotation % 90 == 0) {
        bool swapped = shape.rotation % 180 != 0;
        alongX = std::max((swapped ? h : w) / 2, hole / 2);
        alongY = std::max((swapped ? w : h) / 2, hole / 2);
        return;
    }
    double angle = static_cast<double>(shape.rotation % 360) * std::numbers::pi / 180.0;
    double c = std::fabs(std::cos(angle));
    double s = std::fabs(std::sin(angle));
    alongX = std::max((w * c + h * s) / 2, hole / 2);
    alongY = std::max((w * s + h * c) / 2, hole / 2);
}

// What the frame needs, from a first pass over the records: the extent of what is drawn.
struct Extent {
    bool anyDrawn = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

Extent ExtentOf(const PadSet& pads)
{
    Extent extent;
    pads.VisitInOrder([&](const RoundedPad& pad) {
        Shape shape;
        if (!ShapeOf(pad, shape))
            return;
        double alongX, alongY;
        HalfExtent(shape, alongX, alongY);
        auto x = static_cast<double>(shape.x);
        auto y = static_cast<double>(shape.y);
        if (!extent.anyDrawn) {
            extent.minX = extent.maxX = x;
            extent.minY = extent.maxY = y;
            extent.anyDrawn = true;
        }
        extent.minX = std::min(extent.minX, x - alongX);
        extent.maxX = std::max(extent.maxX, x + alongX);
        extent.minY = std::min(extent.minY, y - alongY);
        extent.maxY = std::max(extent.maxY, y + alongY);
    });
    return extent;
}

// The caption's counts. Records without a net are no net here; the summary
// line on standard error counts them as one.
struct Caption {
    std::size_t through = 0;
    std::size_t surface = 0;
    std::size_t nets = 0;
};

Caption CaptionOf(const PadSet& pads)
{
    const PadSet::Nets nets = pads.CountNets();
    return {pads.Count(PadKind::Through), pads.Count(PadKind::Surface), nets.names - (nets.withoutNet ? 1 : 0)};
}

// Where the frame, the scale bar and the caption go, in the SVG's user units
// (thousandths of a millimetre, y down).
struct PictureLayout {
    std::int64_t frameX, frameY, frameWidth, frameHeight;
    std::int64_t font, stroke;
    std::int64_t viewX, viewY, viewWidth, viewHeight;
    std::int64_t pixelWidth, pixelHeight;
    std::int64_t bar; // the scale bar's length: 1, 2 or 5 times a power of ten
};

PictureLayout PictureLayoutFor(const Extent& extent, std::size_t captionChars)
{
    double minX = extent.anyDrawn ? extent.minX : 0;
    double maxX = extent.anyDrawn ? extent.maxX : 10000;
    double minY = extent.anyDrawn ? extent.minY : 0;
    double maxY = extent.anyDrawn ? extent.maxY : 10000;
    // A millimetre at least each way, so a lone pad still has room around it.
    constexpr double kLeast = 1000;
    if (maxX - minX < kLeast) {
        double middle = (minX + maxX) / 2;
        minX = middle - kLeast / 2;
        maxX = middle + kLeast / 2;
    }
    if (maxY - minY < kLeast) {
        double middle = (minY + maxY) / 2;
        minY = middle - kLeast / 2;
        maxY = middle + kLeast / 2;
    }
    double margin = std::max(1000.0, 0.05 * std::max(maxX - minX, maxY - minY));

    PictureLayout layout;
    layout.frameX = static_cast<std::int64_t>(std::floor(minX - margin));
    layout.frameY = static_cast<std::int64_t>(std::floor(-(maxY + margin)));
    layout.frameWidth = static_cast<std::int64_t>(std::ceil(maxX + margin)) - layout.frameX;
    layout.frameHeight = static_cast<std::int64_t>(std::ceil(-(minY - margin))) - layout.frameY;
    std::int64_t longer = std::max(layout.frameWidth, layout.frameHeight);
    layout.font = std::max<std::int64_t>(1, longer / 40);
    layout.stroke = std::max<std::int64_t>(1, longer / 600);

    std::int64_t border = layout.font / 2;
    layout.viewX = layout.frameX - border;
    layout.viewY = layout.frameY - border;
    // Wide enough for the caption too, at a generous 0.6 em a character.
    auto captionWidth = static_cast<std::int64_t>(captionChars) * layout.font * 6 / 10;
    layout.viewWidth = std::max(layout.frameWidth, captionWidth) + 2 * border;
    layout.viewHeight = layout.frameHeight + 4 * layout.font + 2 * border;
    if (layout.viewWidth >= layout.viewHeight) {
        layout.pixelWidth = kPixels;
        layout.pixelHeight = std::max<std::int64_t>(1, kPixels * layout.viewHeight / layout.viewWidth);
    } else {
        layout.pixelHeight = kPixels;
        layout.pixelWidth = std::max<std::int64_t>(1, kPixels * layout.viewWidth / layout.viewHeight);
    }

    // The longest of 1, 2 and 5 times a power of ten within a fifth of the frame.
    std::int64_t target = std::max<std::int64_t>(1, layout.frameWidth / 5);
    std::int64_t power = 1;
    while (power <= target / 10)
        power *= 10;
    layout.bar = target >= 5 * power ? 5 * power : target >= 2 * power ? 2 * power : power;
    return layout;
}

// half / 2, with ".5" when odd.
TextBuilder& Half(TextBuilder& text, std::int64_t twice)
{
    if (twice < 0)
        text << '-';
    std::int64_t magnitude = twice < 0 ? -twice : twice;
    text << magnitude / 2;
    if (magnitude % 2 != 0)
        text << ".5";
    return text;
}

// Thousandths as millimetres with three decimals; negative keeps its sign at zero.
TextBuilder& Millimetres(TextBuilder& text, std::int64_t thousandths, bool negative)
{
    std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    if (negative)
        text << '-';
    text << magnitude / 1000 << '.';
    const char fraction[3] = {static_cast<char>('0' + magnitude % 1000 / 100),
                              static_cast<char>('0' + magnitude % 100 / 10), static_cast<char>('0' + magnitude % 10)};
    return text << std::string_view(fraction, 3);
}

// Thousandths as millimetres without trailing zeros: "0.5", "10".
TextBuilder& ShortMillimetres(TextBuilder& text, std::int64_t thousandths)
{
    text << thousandths / 1000;
    if (std::int64_t fraction = thousandths % 1000) {
        text << '.';
        for (std::int64_t place = 100; fraction != 0; place /= 10) {
            text << static_cast<char>('0' + fraction / place);
            fraction %= place;
        }
    }
    return text;
}

std::string_view SideOf(const RoundedPad& pad)
{
    if (pad.kind == PadKind::Through)
        return "both sides";
    switch (pad.layer) {
    case kTopCopper:
        return "top";
    case kBottomCopper:
        return "bottom";
    default:
        return "no copper layer named";
    }
}

void Title(TextBuilder& text, const RoundedPad& pad, const Shape* shape, bool wide)
{
    text << "<title>";
    if (pad.net.empty())
        text << "no net";
    else
        AppendXmlBytes(text, pad.net);
    text << ' ';
    AppendXmlBytes(text, pad.reference);
    text << '-';
    AppendXmlBytes(text, pad.pin);
    text << ", " << SideOf(pad) << ", ";
    if (shape) {
        text << "x ";
        Millimetres(text, shape->x, shape->negativeX) << " y ";
        Millimetres(text, shape->y, shape->negativeY) << " mm";
    } else {
        text << "not drawn: a value out of range";
    }
    if (wide)
        text << ", wider than its columns";
    text << "</title>";
}

void WriteHead(TextBuilder& text, const PictureLayout& layout)
{
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
         << layout.pixelWidth << "\" height=\"" << layout.pixelHeight << "\" viewBox=\"" << layout.viewX << " "
         << layout.viewY << " " << layout.viewWidth << " " << layout.viewHeight << "\">\n<style>\n";
    // Later rules win among these one-class rules: the colour of a net, then
    // the outline of bottom copper in it, then the red outline of a record too wide.
    for (std::size_t i = 0; i < std::size(kNetColours); ++i)
        text << ".c" << i << "{fill:" << kNetColours[i] << ";color:" << kNetColours[i] << "}\n";
    text << ".n{fill:" << kNoNetColour << ";color:" << kNoNetColour << "}\n"
         << ".b{fill:none;stroke:currentColor;stroke-width:" << layout.stroke << "}\n"
         << ".h{fill:#fff;stroke:none}\n"
         << ".w{stroke:#e00000;stroke-width:" << 2 * layout.stroke << "}\n"
         << ".f{fill:#fff;stroke:#808080;stroke-width:" << layout.stroke << "}\n"
         << ".s{fill:none;stroke:#000;stroke-width:" << layout.stroke << "}\n"
         << ".l{font-family:sans-serif;font-size:" << layout.font << "px;fill:#000}\n"
         << "</style>\n"
         << "<rect fill=\"#fff\" x=\"" << layout.viewX << "\" y=\"" << layout.viewY << "\" width=\""
         << layout.viewWidth << "\" height=\"" << layout.viewHeight << "\"/>\n"
         << "<rect class=\"f\" x=\"" << layout.frameX << "\" y=\"" << layout.frameY << "\" width=\""
         << layout.frameWidth << "\" height=\"" << layout.frameHeight << "\"/>\n"
         << "<g id=\"pads\">\n";
}

// One element per record: a rectangle, or a group of the pad and its hole.
void WriteRecord(TextBuilder& text, const RoundedPad& pad, std::string_view colour)
{
    const bool wide = pad.wideFields != 0;
    Shape shape;
    if (!ShapeOf(pad, shape)) {
        text << "<g class=\"x" << (wide ? " w" : "") << "\">";
        Title(text, pad, nullptr, wide);
        text << "</g>\n";
        return;
    }
    const bool through = pad.kind == PadKind::Through;
    const bool outlined = !through && pad.layer == kBottomCopper;
    // A quarter turn swaps the sides and needs no transform: most pads are
    // written at their place, which keeps the file small.
    const std::int64_t turn = ((shape.rotation % 360) + 360) % 360;
    const bool quarter = turn % 90 == 0;
    const bool swapped = turn == 90 || turn == 270;
    const std::int64_t width = swapped ? shape.height : shape.width;
    const std::int64_t height = swapped ? shape.width : shape.height;
    // y up on the board, down in the SVG: the centre's y and the turn change sign.
    const std::int64_t x = shape.x;
    const std::int64_t y = -shape.y;
    text << (through ? "<g" : "<rect") << " class=\"" << colour << (outlined ? " b" : "") << (wide ? " w" : "")
         << "\"";
    auto box = [&] {
        text << " x=\"";
        Half(text, 2 * x - width) << "\" y=\"";
        Half(text, 2 * y - height) << "\" width=\"" << width << "\" height=\"" << height << "\"";
    };
    if (!through)
        box();
    if (!quarter)
        text << " transform=\"rotate(" << -turn << " " << x << " " << y << ")\"";
    text << ">";
    Title(text, pad, &shape, wide);
    if (through) {
        text << "<rect";
        box();
        text << "/>";
        if (shape.hole > 0) {
            text << "<circle class=\"h\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"";
            Half(text, shape.hole) << "\"/>";
        }
        text << "</g>\n";
    } else {
        text << "</rect>\n";
    }
}

void WriteTail(TextBuilder& text, const PictureLayout& layout, const Caption& caption, std::u32string_view fileName)
{
    std::int64_t barY = layout.frameY + layout.frameHeight + 3 * layout.font / 2;
    std::int64_t tick = layout.font / 3;
    text << "</g>\n<path class=\"s\" d=\"M" << layout.frameX << " " << barY - tick << "v" << tick << "h"
         << layout.bar << "v" << -tick << "\"/>\n<text class=\"l\" x=\"" << layout.frameX + layout.bar + layout.font / 2
         << "\" y=\"" << barY << "\">";
    ShortMillimetres(text, layout.bar) << " mm</text>\n<text class=\"l\" x=\"" << layout.frameX << "\" y=\""
                                       << barY + 2 * layout.font << "\">";
    AppendXmlChars(text, fileName);
    text << ": " << caption.through + caption.surface << " test records (" << caption.through << " through-hole, "
         << caption.surface << " surface), " << caption.nets << " nets</text>\n"
         << "</svg>\n";
}

} // namespace

std::size_t NetColourIndex(std::string_view net)
{
    // FNV-1a: fixed, so a net keeps its colour from run to run.
    std::uint32_t hash = 2166136261u;
    for (char byte : net) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash % std::size(kNetColours);
}

void WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads)
{
    const Caption caption = CaptionOf(pads);
    // The caption: the name, 44 characters of words and three counts.
    std::size_t digits = 1;
    for (std::size_t records = caption.through + caption.surface; records >= 10; records /= 10)
        ++digits;
    const PictureLayout layout = PictureLayoutFor(ExtentOf(pads), fileName.size() + 44 + 3 * digits);

    // The whole file goes through one builder, which hands the output its room whenever it is full.
    FixedText<16384> text(SinkOf<&TextOutput::Write>(output));
    WriteHead(text, layout);
    char colourRoom[8];
    std::string_view colour;
    std::string_view previousNet;
    bool first = true;
    pads.VisitInOrder([&](const RoundedPad& pad) {
        if (first || previousNet != pad.net) {
            previousNet = pad.net;
            first = false;
            TextBuilder name(colourRoom, sizeof colourRoom);
            if (pad.net.empty())
                name << 'n';
            else
                name << 'c' << NetColourIndex(pad.net);
            colour = name.View();
        }
        WriteRecord(text, pad, colour);
    });
    WriteTail(text, layout, caption, fileName);
    text.Flush();
}
