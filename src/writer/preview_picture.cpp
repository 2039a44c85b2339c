// Writing the picture's SVG: head and style, the pads by net, labels, origin, scale bar, legend and caption.
#include "writer/preview_picture.hpp"

#include "writer/strict_aliases.hpp"
#include "writer/xml_text.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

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

// A rectangle's place: x, y, width and height, each given twice its value so
// that halves stay exact.
TextBuilder& Box(TextBuilder& text, std::int64_t x2, std::int64_t y2, std::int64_t width, std::int64_t height)
{
    text << " x=\"";
    Half(text, x2) << "\" y=\"";
    Half(text, y2) << "\" width=\"" << width << "\" height=\"" << height << "\"";
    return text;
}

// A through-hole pad in one path: the pad, and the hole cut out of it.
TextBuilder& HoledPath(TextBuilder& text, std::int64_t x2, std::int64_t y2, std::int64_t width, std::int64_t height,
                       std::int64_t hole)
{
    text << " d=\"M";
    Half(text, x2) << ' ';
    Half(text, y2) << 'h' << width << 'v' << height << 'h' << -width << 'z';
    if (hole > 0) {
        // Two half circles, from the hole's left to its right and back; the
        // move is from the pad's corner, where the closed outline ends.
        text << 'm';
        Half(text, width - hole) << ' ';
        Half(text, height) << 'a';
        Half(text, hole) << ' ';
        Half(text, hole) << " 0 1 0 " << hole << " 0a";
        Half(text, hole) << ' ';
        Half(text, hole) << " 0 1 0 " << -hole << " 0z";
    }
    return text << '"';
}

} // namespace

PictureWriter::PictureWriter(TextBuilder& text, const PictureLayout& layout, bool padTitles, const PreviewOf& netlist,
                             std::string_view lineEnd)
    : text_(text), layout_(layout), padTitles_(padTitles), strict_(netlist.strictColumns),
      aliases_(netlist.strictColumns ? netlist.aliases : nullptr), ringedFields_(RingedFields(netlist)),
      lineEnd_(lineEnd)
{
}

void PictureWriter::GoOnAfter(std::string_view net, std::size_t elements)
{
    inNet_ = true;
    net_ = net;
    elements_ += elements;
}

void PictureWriter::Head()
{
    const PictureLayout& l = layout_;
    text_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
          << l.pixelWidth << "\" height=\"" << l.pixelHeight << "\" viewBox=\"" << l.viewX << " " << l.viewY
          << " " << l.viewWidth << " " << l.viewHeight << "\">\n";
    Style();
    text_ << "<rect fill=\"#fff\" x=\"" << l.viewX << "\" y=\"" << l.viewY << "\" width=\"" << l.viewWidth
          << "\" height=\"" << l.viewHeight << "\"/>\n"
          << "<rect class=\"f\" x=\"" << l.frameX << "\" y=\"" << l.frameY << "\" width=\"" << l.frameWidth
          << "\" height=\"" << l.frameHeight << "\"/>\n"
          << "<g id=\"pads\">\n";
    elements_ += 5;
}

// The classes of every mark, and the fonts of the texts in their own units.
void PictureWriter::Style()
{
    const PictureLayout& l = layout_;
    text_ << "<style>\n";
    // A net's group gives its pads their fill and, through currentColor,
    // the outline of those on bottom copper.
    for (std::size_t i = 0; i < std::size(kNetColours); ++i)
        text_ << ".c" << i << "{fill:" << kNetColours[i] << ";color:" << kNetColours[i] << "}\n";
    const std::int64_t p = l.padStroke;
    // The legend's strokes, in the units of its words.
    const std::int64_t legend = std::max<std::int64_t>(1, InWords(static_cast<double>(l.stroke), l.font));
    text_ << ".n{fill:" << kNoNetColour << ";color:" << kNoNetColour << "}\n"
          << ".b{fill-opacity:.3;stroke:currentColor;stroke-width:" << p << ";stroke-dasharray:" << 3 * p << " "
          << 2 * p << "}\n"
          << ".t{fill-rule:evenodd}\n"
          // A ringed record's red ring: the outer half of a stroke under
          // its fill, or around a dashed outline a ring of its own.
          << ".w{stroke:" << kWideColour << ";stroke-width:" << 4 * p << ";paint-order:stroke}\n"
          << ".g{fill:none;stroke:" << kWideColour << ";stroke-width:" << 2 * p << "}\n"
          // Hovering a pad outlines its net's pads in black and fades the others.
          << "#pads>:hover>*{stroke:#000;stroke-width:" << std::max(2 * p, l.stroke)
          << ";stroke-dasharray:none}\n"
          << "#pads>:hover>.g{stroke:" << kWideColour << "}\n"
          << "#pads:hover>:not(:hover){opacity:.3}\n"
          << ".f{fill:#fff;stroke:#808080;stroke-width:" << l.stroke << "}\n"
          << ".s{fill:none;stroke:#000;stroke-width:" << l.stroke << "}\n"
          << ".o{fill:none;stroke:#000;stroke-width:" << l.stroke << ";pointer-events:none}\n"
          << "#legend .b{stroke-width:" << legend << ";stroke-dasharray:" << 3 * legend << " " << 2 * legend
          << "}\n"
          << "#legend .w{stroke-width:" << 4 * legend << "}\n"
          << "#legend .o{stroke-width:" << legend << "}\n"
          << ".l{font-family:sans-serif;font-size:" << kWordsFont << "px;fill:#000}\n"
          // The labels lie over the pads: a white halo under their letters keeps them legible on copper.
          << ".r{font-family:sans-serif;font-size:" << kWordsFont
          << "px;fill:#303030;stroke:#fff;stroke-width:" << kWordsFont / 4
          << ";stroke-linejoin:round;paint-order:stroke;text-anchor:middle;pointer-events:none}\n"
          << "</style>\n";
}

// Records come by net: each net opens a group, and so does each record without one.
void PictureWriter::Record(const RoundedPad& pad)
{
    if (pad.net.empty() || !inNet_ || pad.net != net_) {
        if (inNet_)
            text_ << "</g>" << lineEnd_;
        inNet_ = true;
        net_ = pad.net;
        if (pad.net.empty()) {
            text_ << "<g class=\"n\">";
            ++elements_;
        } else {
            text_ << "<g class=\"c" << NetColourIndex(pad.net) << "\"><title>";
            NetName(pad.net);
            text_ << "</title>" << lineEnd_;
            elements_ += 2;
        }
    }
    Pad(pad);
}

// One label per component, over the pads at their middle.
void PictureWriter::Labels(const Survey& survey)
{
    if (inNet_)
        text_ << "</g>\n";
    inNet_ = false;
    text_ << "</g>\n<g id=\"references\" class=\"r\" transform=\"scale(";
    Scale(text_, layout_.labelFont) << ")\">\n";
    ++elements_;
    // 0.35 em below the middle puts the letters' middle there.
    constexpr std::int64_t kDrop = kWordsFont * 35 / 100;
    char room[kStrictReferenceWidth];
    survey.ForEachComponent([&](const Component& component) {
        text_ << "<text x=\"" << InWords((component.minX + component.maxX) / 2, layout_.labelFont) << "\" y=\""
              << InWords(-(component.minY + component.maxY) / 2, layout_.labelFont) + kDrop << "\">";
        AppendXmlBytes(text_, aliases_ ? aliases_->ReferenceAsWritten(component.reference, room)
                                       : component.reference);
        text_ << "</text>\n";
    });
    elements_ += survey.Components();
    text_ << "</g>\n";
}

void PictureWriter::Tail(std::size_t through, std::size_t surface, PadSet::Nets nets, std::u32string_view fileName)
{
    const PictureLayout& l = layout_;
    if (l.origin) {
        // A cross in a ring at (0, 0).
        const std::int64_t arm = l.font / 4 * 2;
        text_ << "<path class=\"o\" d=\"M" << -arm << " 0h" << 2 * arm << "M0 " << -arm << "v" << 2 * arm << "M"
              << -arm / 2 << " 0a" << arm / 2 << " " << arm / 2 << " 0 1 0 " << arm << " 0a" << arm / 2 << " "
              << arm / 2 << " 0 1 0 " << -arm << " 0\"/>\n";
    }
    const std::int64_t barY = l.frameY + l.frameHeight + 3 * l.font / 2;
    const std::int64_t tick = l.font / 3;
    text_ << "<path class=\"s\" d=\"M" << l.frameX << " " << barY - tick << "v" << tick << "h" << l.bar << "v"
          << -tick << "\"/>\n";
    Words(l.frameX + l.bar + l.font / 2, barY);
    ShortMillimetres(text_, l.bar) << " mm</text>\n";
    Legend(barY + 2 * l.font);
    Words(l.frameX, barY + 4 * l.font);
    AppendXmlChars(text_, fileName);
    // In the words of the summary on standard error.
    const std::size_t records = through + surface;
    text_ << ": " << records << (records == 1 ? " test record (" : " test records (") << through
          << " through-hole, " << surface << " surface), " << nets.named << (nets.named == 1 ? " net" : " nets");
    if (nets.withoutNet != 0)
        text_ << ", " << nets.withoutNet << (nets.withoutNet == 1 ? " pad" : " pads") << " without a net";
    text_ << (strict_ ? kStrictCaption : "") << "</text>\n"
          << "</svg>\n";
    elements_ += 3 + (l.origin ? 1 : 0);
}


void PictureWriter::Pad(const RoundedPad& pad)
{
    const bool wide = (pad.wideFields & ringedFields_) != 0;
    Shape shape{};
    if (!ShapeOf(pad, shape)) {
        text_ << "<g class=\"x\">";
        Title(pad, nullptr, wide);
        text_ << "</g>" << lineEnd_;
        elements_ += 2;
        return;
    }
    const bool through = pad.kind == PadKind::Through;
    const bool bottom = !through && pad.layer == kBottomCopper;
    // A quarter turn swaps the sides and needs no transform: most pads are
    // written at their place, which keeps the file small.
    const std::int64_t turn = shape.turn;
    const bool quarter = turn % 90 == 0;
    const bool swapped = turn == 90 || turn == 270;
    const std::int64_t width = swapped ? shape.heightThou : shape.widthThou;
    const std::int64_t height = swapped ? shape.widthThou : shape.heightThou;
    // y up on the board, down in the SVG: the centre's y and the turn change sign.
    const std::int64_t x2 = 2 * shape.xThou - width;
    const std::int64_t y2 = -2 * shape.yThou - height;
    auto transform = [&] {
        if (!quarter)
            text_ << " transform=\"rotate(" << -turn << " " << shape.xThou << " " << -shape.yThou << ")\"";
    };
    if (wide && bottom) {
        // The ring lies around the dashed outline with a gap, so the pad keeps its look.
        const std::int64_t gap = 2 * layout_.padStroke;
        text_ << "<rect class=\"g\"";
        Box(text_, x2 - 2 * gap, y2 - 2 * gap, width + 2 * gap, height + 2 * gap);
        transform();
        text_ << "/>";
        ++elements_;
    }
    if (through) {
        text_ << (wide ? "<path class=\"t w\"" : "<path class=\"t\"");
        HoledPath(text_, x2, y2, width, height, shape.holeThou);
    } else {
        text_ << (bottom ? "<rect class=\"b\"" : wide ? "<rect class=\"w\"" : "<rect");
        Box(text_, x2, y2, width, height);
    }
    transform();
    ++elements_;
    if (padTitles_) {
        text_ << '>';
        Title(pad, &shape, wide);
        text_ << (through ? "</path>" : "</rect>") << lineEnd_;
        ++elements_;
    } else {
        text_ << "/>" << lineEnd_;
    }
}

// The pad's own title: reference-pin, side, position; its net is its group's.
void PictureWriter::Title(const RoundedPad& pad, const Shape* shape, bool ringed)
{
    text_ << "<title>";
    PadName(pad);
    text_ << ", " << SideOf(pad) << ", ";
    if (shape) {
        text_ << "x ";
        Millimetres(text_, shape->xThou, shape->negativeX) << " y ";
        Millimetres(text_, shape->yThou, shape->negativeY) << " mm";
    } else {
        text_ << "not drawn: a value out of range";
    }
    if (pad.net.empty())
        text_ << ", no net";
    if (ringed && strict_)
        Clipped(pad, shape);
    else if (ringed)
        text_ << ", wider than its columns";
    text_ << "</title>";
}

// reference-pin as the netlist writes them; an alias with the original behind it.
void PictureWriter::PadName(const RoundedPad& pad)
{
    char referenceRoom[kStrictReferenceWidth];
    char pinRoom[kStrictPinWidth];
    const std::string_view reference =
        aliases_ ? aliases_->ReferenceAsWritten(pad.reference, referenceRoom) : pad.reference;
    const std::string_view pin = aliases_ ? aliases_->PinAsWritten(pad.reference, pad.pin, pinRoom) : pad.pin;
    AppendXmlBytes(text_, reference);
    text_ << '-';
    AppendXmlBytes(text_, pin);
    if (reference == pad.reference && pin == pad.pin)
        return;
    text_ << " (";
    AppendXmlBytes(text_, pad.reference);
    text_ << '-';
    AppendXmlBytes(text_, pad.pin);
    text_ << ')';
}

// The net as the netlist writes it; an alias with the original behind it.
void PictureWriter::NetName(std::string_view net)
{
    char room[kStrictNetWidth];
    const std::string_view written = aliases_ ? aliases_->NetAsWritten(net, room) : net;
    AppendXmlBytes(text_, written);
    if (written == net)
        return;
    text_ << " (";
    AppendXmlBytes(text_, net);
    text_ << ')';
}

// The values the strict columns write 9999, with the true ones drawn.
void PictureWriter::Clipped(const RoundedPad& pad, const Shape* shape)
{
    text_ << ", clipped to 9999";
    if (!shape)
        return;
    const char* separator = ": ";
    if ((pad.wideFields & BitOf(RecordField::Size)) != 0) {
        text_ << separator << "size ";
        Millimetres(text_, shape->widthThou, std::signbit(pad.sizeXThou)) << " x ";
        Millimetres(text_, shape->heightThou, std::signbit(pad.sizeYThou)) << " mm";
        separator = ", ";
    }
    if ((pad.wideFields & BitOf(RecordField::Hole)) != 0) {
        text_ << separator << "hole ";
        Millimetres(text_, shape->holeThou, std::signbit(pad.holeDiameterThou)) << " mm";
    }
}

// Opens a text of the words' font at (x, y) on the board, in units of its own.
void PictureWriter::Words(std::int64_t x, std::int64_t y)
{
    text_ << "<text class=\"l\" transform=\"scale(";
    Scale(text_, layout_.font) << ")\" x=\"" << InWords(static_cast<double>(x), layout_.font) << "\" y=\""
                               << InWords(static_cast<double>(y), layout_.font) << "\">";
}

// A row of swatches, each with its words, in the words' units.
void PictureWriter::Legend(std::int64_t baseline)
{
    const PictureLayout& l = layout_;
    constexpr std::int64_t size = kWordsFont * 7 / 10;
    const std::int64_t base = InWords(static_cast<double>(baseline), l.font);
    const std::int64_t top = base - size;
    std::int64_t x = InWords(static_cast<double>(l.frameX), l.font);
    text_ << "<g id=\"legend\" transform=\"scale(";
    Scale(text_, l.font) << ")\">";
    const char* swatches[] = {"<rect class=\"c14\"", "<rect class=\"c14 b\"", "<path class=\"c14 t\"",
                              "<rect class=\"n\"", "<rect class=\"c14 w\"", "<path class=\"o\""};
    for (std::size_t i = 0; i < std::size(kLegendWords); ++i) {
        if (kLegendWords[i] == "origin" && !l.origin)
            continue;
        const std::string_view words = i == kRingEntry && strict_ ? kClippedWords : kLegendWords[i];
        text_ << swatches[i];
        if (kLegendWords[i] == "through-hole") {
            HoledPath(text_, 2 * x, 2 * top, size, size, size / 2);
        } else if (kLegendWords[i] == "origin") {
            text_ << " d=\"M" << x << " " << top + size / 2 << "h" << size << "M" << x + size / 2 << " " << top
                  << "v" << size << "\"";
        } else {
            Box(text_, 2 * x, 2 * top, size, size);
        }
        text_ << "/><text class=\"l\" x=\"" << x + size + kWordsFont / 3 << "\" y=\"" << base << "\">" << words
              << "</text>";
        elements_ += 2;
        x += 2 * kWordsFont + TextWidth(words.size(), kWordsFont);
    }
    text_ << "</g>\n";
    ++elements_;
}
