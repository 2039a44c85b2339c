// The SVG preview: a pass for the extent, the components and the counts, then one shape per record, streamed.
#include "writer/svg_preview.hpp"

#include "platform/helper_thread.hpp"
#include "platform/page_mapping.hpp"
#include "text/text_builder.hpp"
#include "writer/chunks_on_two_threads.hpp"
#include "writer/strict_aliases.hpp"
#include "writer/xml_text.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <new>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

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

// The fields whose width a ring marks: any, or those the strict columns clip.
unsigned RingedFields(const PreviewOf& netlist)
{
    return netlist.strictColumns ? BitOf(RecordField::Size) | BitOf(RecordField::Hole) : ~0u;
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


// A component's label goes at the middle of the box around its pads.
struct Component {
    std::string_view reference;
    double minX, maxX, minY, maxY;
};

// The memory of the survey's components and of the maps that find them, for
// each half of the records: huge pages, as many small ones would be filled a
// page fault each, given back all at once with the survey. Beyond
// g_previewSurveyBytesPerRecord bytes a record, the heap serves.
class SurveyMemory {
public:
    SurveyMemory(std::size_t firstRecords, std::size_t secondRecords) : first_(firstRecords), second_(secondRecords) {}

    std::pmr::memory_resource* First() { return &*first_.resource; }
    std::pmr::memory_resource* Second() { return &*second_.resource; }

private:
    struct Arena {
        explicit Arena(std::size_t records)
        {
            if (g_previewSurveyBytesPerRecord == 0) {
                resource.emplace();
                return;
            }
            const std::size_t bytes = std::max<std::size_t>(records, 1) * g_previewSurveyBytesPerRecord;
            pages = PageMapping(PageMapping::RoundedToHugePages(bytes));
            resource.emplace(pages.Data(), pages.Bytes());
        }
        PageMapping pages;
        std::optional<std::pmr::monotonic_buffer_resource> resource;
    };

    Arena first_;
    Arena second_;
};

// What the picture needs before its first pad, from a pass over the records:
// the extent of what is drawn, the components, and how many of each element.
struct Survey {
    explicit Survey(std::pmr::memory_resource* first, std::pmr::memory_resource* later)
        : components(first), laterComponents(later)
    {
    }

    // First, so that it goes last, behind what it holds.
    std::unique_ptr<SurveyMemory> memory;
    bool anyDrawn = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::int64_t leastSide = 0; // the shortest side of a pad, 0: none drawn
    std::size_t groups = 0;     // nets with a name, and records without one
    std::size_t drawn = 0, undrawn = 0;
    std::size_t ringed = 0; // wide records on bottom copper, whose ring is an element of its own
    // In the order of their first pad: those met in the first half of the
    // records, then those met only in the second, where it was surveyed apart.
    std::pmr::vector<Component> components;
    std::pmr::vector<Component> laterComponents;

    std::size_t Components() const { return components.size() + laterComponents.size(); }
    template <typename Visit>
    void ForEachComponent(Visit visit) const
    {
        for (const Component& component : components)
            visit(component);
        for (const Component& component : laterComponents)
            visit(component);
    }
};

using ReferencePlaces = std::pmr::unordered_map<std::string_view, std::size_t>;

// A bit for the hash of each reference of the first half: a reference of the
// second half whose bit is clear is none of them, and is not looked for in
// their map, where a look misses the cache a few times. Most are new there.
class ReferenceMarks {
public:
    // Some two bits for each record, so that few are set by chance.
    explicit ReferenceMarks(std::size_t records) : words_(std::bit_ceil(std::max<std::size_t>(records / 32, 1))) {}

    void Mark(std::string_view reference)
    {
        const std::size_t bit = Bit(reference);
        words_[bit / 64] |= std::uint64_t{1} << bit % 64;
    }

    bool Marked(std::string_view reference) const
    {
        const std::size_t bit = Bit(reference);
        return (words_[bit / 64] >> bit % 64 & 1) != 0;
    }

private:
    std::size_t Bit(std::string_view reference) const
    {
        return std::hash<std::string_view>{}(reference) & (64 * words_.size() - 1);
    }

    std::vector<std::uint64_t> words_;
};

// The counts, the least side and the components of the records from the
// first-th to the last-th in the order they came in: a component's pads come
// one after another then, so its reference is looked up once for them all; a
// reference met again later is found by places. The texts are the set's and
// stay put as long as it does. Each new reference is marked in marks, if any.
void SurveyRecords(const PadSet& pads, std::size_t first, std::size_t last, unsigned ringedFields, Survey& survey,
                   ReferencePlaces& places, ReferenceMarks* marks = nullptr)
{
    Component* current = nullptr;
    pads.VisitInArrival(first, last, [&](const RoundedPad& pad) {
        Shape shape{};
        if (!ShapeOf(pad, shape)) {
            ++survey.undrawn;
            return;
        }
        ++survey.drawn;
        const bool ringed = (pad.wideFields & ringedFields) != 0;
        survey.ringed += ringed && pad.kind != PadKind::Through && pad.layer == kBottomCopper ? 1 : 0;
        double alongX, alongY;
        HalfExtent(shape, alongX, alongY);
        auto x = static_cast<double>(shape.x);
        auto y = static_cast<double>(shape.y);
        for (std::int64_t side : {shape.width, shape.height}) {
            if (side > 0 && (survey.leastSide == 0 || side < survey.leastSide))
                survey.leastSide = side;
        }
        if (current == nullptr || current->reference != pad.reference) {
            auto [place, added] = places.try_emplace(pad.reference, survey.components.size());
            if (added) {
                survey.components.push_back({pad.reference, x, x, y, y});
                if (marks)
                    marks->Mark(pad.reference);
            }
            current = &survey.components[place->second];
        }
        current->minX = std::min(current->minX, x - alongX);
        current->maxX = std::max(current->maxX, x + alongX);
        current->minY = std::min(current->minY, y - alongY);
        current->maxY = std::max(current->maxY, y + alongY);
    });
}

// The survey of all the records. A large set is surveyed in two halves of
// its arrival order, the second on another thread, and the halves are joined
// into what one pass gives: a component of both halves takes in the second's
// pads, one only of the second comes behind the first's in its order. Its
// extent is a minimum and a maximum, which come out the same in any order.
Survey SurveyOf(const PadSet& pads, unsigned ringedFields)
{
    const std::size_t count = pads.Size();
    const std::size_t half = count >= g_previewSurveyTwoThreadsFrom ? count / 2 : count;
    auto memory = std::make_unique<SurveyMemory>(half, count - half);
    Survey survey(memory->First(), memory->Second());
    // Counted before another thread visits the set.
    survey.groups = pads.CountNets().Total();
    ReferencePlaces places(memory->First());
    Survey second(memory->Second(), memory->Second());
    // Room for a component a record, filled front to back: only what the
    // components take is touched, and none of it is left behind by growing.
    survey.components.reserve(half);
    second.components.reserve(count - half);
    std::optional<ReferenceMarks> marks;
    bool secondFailed = false;
    bool secondSurveyed = false;
    {
        std::optional<HelperThread> helper;
        if (half < count) {
            marks.emplace(count);
            helper.emplace([&] {
                try {
                    // Its map goes on this thread too.
                    ReferencePlaces secondPlaces(second.components.get_allocator());
                    SurveyRecords(pads, half, count, ringedFields, second, secondPlaces);
                } catch (const std::bad_alloc&) {
                    secondFailed = true;
                }
            });
            secondSurveyed = helper->Started();
        }
        SurveyRecords(pads, 0, secondSurveyed ? half : count, ringedFields, survey, places,
                      secondSurveyed ? &*marks : nullptr);
    } // the helper is joined
    if (secondFailed)
        throw std::bad_alloc();
    if (secondSurveyed) {
        survey.drawn += second.drawn;
        survey.undrawn += second.undrawn;
        survey.ringed += second.ringed;
        if (second.leastSide > 0 && (survey.leastSide == 0 || second.leastSide < survey.leastSide))
            survey.leastSide = second.leastSide;
        // The second's new components stay where they are, without a copy
        // into fresh memory, whose page faults would cost most of the join.
        std::size_t kept = 0;
        for (const Component& component : second.components) {
            auto place = marks->Marked(component.reference) ? places.find(component.reference) : places.end();
            if (place == places.end()) {
                second.components[kept++] = component;
                continue;
            }
            Component& earlier = survey.components[place->second];
            earlier.minX = std::min(earlier.minX, component.minX);
            earlier.maxX = std::max(earlier.maxX, component.maxX);
            earlier.minY = std::min(earlier.minY, component.minY);
            earlier.maxY = std::max(earlier.maxY, component.maxY);
        }
        second.components.resize(kept);
        // The same memory: the move takes the elements as they are.
        survey.laterComponents = std::move(second.components);
    }
    survey.memory = std::move(memory);
    // The extent is that of the components.
    survey.ForEachComponent([&](const Component& component) {
        if (!survey.anyDrawn) {
            survey.minX = component.minX, survey.maxX = component.maxX;
            survey.minY = component.minY, survey.maxY = component.maxY;
            survey.anyDrawn = true;
        }
        survey.minX = std::min(survey.minX, component.minX);
        survey.maxX = std::max(survey.maxX, component.maxX);
        survey.minY = std::min(survey.minY, component.minY);
        survey.maxY = std::max(survey.maxY, component.maxY);
    });
    return survey;
}

// The most elements that are not a pad, its title or ring, a net or a label:
// the root, the style, the white, the frame, the groups of labels and pads,
// the origin, the scale bar and its words, the caption, and the legend's
// group and its six swatches with their words.
constexpr std::size_t kFixedElements = 4 + 2 + 1 + 2 + 1 + 1 + 2 * 6;

// Where the frame, the scale bar, the legend and the caption go, in the SVG's
// user units (thousandths of a millimetre, y down), and the widths of strokes.
struct PictureLayout {
    std::int64_t frameX, frameY, frameWidth, frameHeight;
    std::int64_t font, stroke;
    std::int64_t padStroke; // a pad's outline: a sixth of the shortest side at most
    std::int64_t labelFont; // the components' labels: about a quarter of a component
    std::int64_t viewX, viewY, viewWidth, viewHeight;
    std::int64_t pixelWidth, pixelHeight;
    std::int64_t bar; // the scale bar's length: 1, 2 or 5 times a power of ten
    bool origin;      // the origin is within the frame
};

// The legend's entries, each a swatch and its words. The ring's words are
// others, and shorter, for the strict columns: the legend is never wider.
constexpr std::string_view kLegendWords[] = {"top", "bottom", "through-hole", "no net", "wider than its columns",
                                             "origin"};
constexpr std::size_t kRingEntry = 4;
constexpr std::string_view kClippedWords = "clipped to 9999";

// Every text is set in units of its own, in which its font is this high.
constexpr std::int64_t kWordsFont = 100;

// The factor from a text's units to the board's for a font this high on the
// board: font / 100, as a decimal.
TextBuilder& Scale(TextBuilder& text, std::int64_t font)
{
    text << font / kWordsFont;
    if (const std::int64_t hundredths = font % kWordsFont) {
        text << '.' << static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            text << static_cast<char>('0' + hundredths % 10);
    }
    return text;
}

// A length on the board in the units of a text whose font is this high on the board.
std::int64_t InWords(double board, std::int64_t font)
{
    return std::llround(board * static_cast<double>(kWordsFont) / static_cast<double>(font));
}

// At a generous 0.6 em a character.
std::int64_t TextWidth(std::size_t chars, std::int64_t font)
{
    return static_cast<std::int64_t>(chars) * font * 6 / 10;
}

std::int64_t LegendWidth(std::int64_t font)
{
    std::int64_t width = 0;
    for (std::string_view words : kLegendWords)
        width += 2 * font + TextWidth(words.size(), font);
    return width;
}

PictureLayout PictureLayoutFor(const Survey& survey, std::size_t captionChars)
{
    double minX = survey.anyDrawn ? survey.minX : 0;
    double maxX = survey.anyDrawn ? survey.maxX : 10000;
    double minY = survey.anyDrawn ? survey.minY : 0;
    double maxY = survey.anyDrawn ? survey.maxY : 10000;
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
    layout.origin = layout.frameX < 0 && layout.frameX + layout.frameWidth > 0 && layout.frameY < 0 &&
                    layout.frameY + layout.frameHeight > 0;
    std::int64_t longer = std::max(layout.frameWidth, layout.frameHeight);
    layout.font = std::max<std::int64_t>(1, longer / 40);
    layout.stroke = std::max<std::int64_t>(1, longer / 600);
    layout.padStroke = survey.leastSide > 0 ? std::clamp<std::int64_t>(survey.leastSide / 6, 1, layout.stroke)
                                            : layout.stroke;
    // The mean size of a component: a label of a quarter of it fits most.
    double spans = 0;
    survey.ForEachComponent([&](const Component& component) {
        spans += std::max(component.maxX - component.minX, component.maxY - component.minY);
    });
    const double meanSpan = survey.Components() == 0 ? 0 : spans / static_cast<double>(survey.Components());
    layout.labelFont = std::clamp<std::int64_t>(static_cast<std::int64_t>(meanSpan / 4), 1,
                                                std::max<std::int64_t>(1, layout.font / 2));

    std::int64_t border = layout.font / 2;
    layout.viewX = layout.frameX - border;
    layout.viewY = layout.frameY - border;
    // Wide enough for the caption and the legend too.
    const std::int64_t widest =
        std::max({layout.frameWidth, TextWidth(captionChars, layout.font), LegendWidth(layout.font)});
    layout.viewWidth = widest + 2 * border;
    layout.viewHeight = layout.frameHeight + 6 * layout.font + 2 * border;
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

class PictureWriter {
public:
    // The pads' lines end in lineEnd: a line feed where the text's sink
    // stores it, the stored line end where the text goes out as it is.
    PictureWriter(TextBuilder& text, const PictureLayout& layout, bool padTitles, const PreviewOf& netlist,
                  std::string_view lineEnd = "\n")
        : text_(text), layout_(layout), padTitles_(padTitles), strict_(netlist.strictColumns),
          aliases_(netlist.strictColumns ? netlist.aliases : nullptr), ringedFields_(RingedFields(netlist)),
          lineEnd_(lineEnd)
    {
    }

    std::size_t Elements() const { return elements_; }

    // Goes on from records written elsewhere: the last of them had this net,
    // and they took this many elements.
    void GoOnAfter(std::string_view net, std::size_t elements)
    {
        inNet_ = true;
        net_ = net;
        elements_ += elements;
    }

    void Head()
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
    void Style()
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
    void Record(const RoundedPad& pad)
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
    void Labels(const Survey& survey)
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

    void Tail(std::size_t through, std::size_t surface, PadSet::Nets nets, std::u32string_view fileName)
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

    // What the caption says of a strict netlist.
    static constexpr std::string_view kStrictCaption = ", in strict columns";

private:
    void Pad(const RoundedPad& pad)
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
        const std::int64_t turn = ((shape.rotation % 360) + 360) % 360;
        const bool quarter = turn % 90 == 0;
        const bool swapped = turn == 90 || turn == 270;
        const std::int64_t width = swapped ? shape.height : shape.width;
        const std::int64_t height = swapped ? shape.width : shape.height;
        // y up on the board, down in the SVG: the centre's y and the turn change sign.
        const std::int64_t x2 = 2 * shape.x - width;
        const std::int64_t y2 = -2 * shape.y - height;
        auto transform = [&] {
            if (!quarter)
                text_ << " transform=\"rotate(" << -turn << " " << shape.x << " " << -shape.y << ")\"";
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
            HoledPath(text_, x2, y2, width, height, shape.hole);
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
    void Title(const RoundedPad& pad, const Shape* shape, bool ringed)
    {
        text_ << "<title>";
        PadName(pad);
        text_ << ", " << SideOf(pad) << ", ";
        if (shape) {
            text_ << "x ";
            Millimetres(text_, shape->x, shape->negativeX) << " y ";
            Millimetres(text_, shape->y, shape->negativeY) << " mm";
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
    void PadName(const RoundedPad& pad)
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
    void NetName(std::string_view net)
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
    void Clipped(const RoundedPad& pad, const Shape* shape)
    {
        text_ << ", clipped to 9999";
        if (!shape)
            return;
        const char* separator = ": ";
        if ((pad.wideFields & BitOf(RecordField::Size)) != 0) {
            text_ << separator << "size ";
            Millimetres(text_, shape->width, std::signbit(pad.sizeX)) << " x ";
            Millimetres(text_, shape->height, std::signbit(pad.sizeY)) << " mm";
            separator = ", ";
        }
        if ((pad.wideFields & BitOf(RecordField::Hole)) != 0) {
            text_ << separator << "hole ";
            Millimetres(text_, shape->hole, std::signbit(pad.holeDiameter)) << " mm";
        }
    }

    // Opens a text of the words' font at (x, y) on the board, in units of its own.
    void Words(std::int64_t x, std::int64_t y)
    {
        text_ << "<text class=\"l\" transform=\"scale(";
        Scale(text_, layout_.font) << ")\" x=\"" << InWords(static_cast<double>(x), layout_.font) << "\" y=\""
                                   << InWords(static_cast<double>(y), layout_.font) << "\">";
    }

    // A row of swatches, each with its words, in the words' units.
    void Legend(std::int64_t baseline)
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

    TextBuilder& text_;
    const PictureLayout& layout_;
    const bool padTitles_;
    const bool strict_;
    const StrictAliases* const aliases_;
    const unsigned ringedFields_;
    const std::string_view lineEnd_;
    std::size_t elements_ = 0;
    bool inNet_ = false;
    std::string_view net_;
};

// The pads of a large set, formatted in chunks on two threads and written in
// order by the calling thread, as the netlist's records are: each chunk by one
// thread into a slot of its own, from the net of the record before it.
class PadsOnTwoThreads {
public:
    static constexpr std::size_t kChunkRecords = 2048;
    // No record takes more: a net's group opened and closed, a ring, a path
    // of numbers of 16 characters, and a title of names each byte of which
    // is at most six characters (&quot;), in strict columns with the aliases
    // and the true sizes besides (some 3,800 bytes at the most).
    static constexpr std::size_t kMostBytes = 4096;
    static constexpr std::size_t kLeastRecords = 4 * kChunkRecords;

    // Throws std::bad_alloc, before any thread is started.
    PadsOnTwoThreads(const PadSet& pads, const PictureLayout& layout, bool padTitles, const PreviewOf& netlist)
        : pads_(pads), layout_(layout), padTitles_(padTitles), netlist_(netlist), rooms_(kUsualSlotBytes, kSlotBytes),
          chunks_((pads.Size() + kChunkRecords - 1) / kChunkRecords)
    {
        std::size_t index = 0;
        chunks_.ForEachSlot([&](Slot& slot) {
            slot.usual = rooms_.Usual(index);
            slot.longest = rooms_.Longest(index);
            ++index;
        });
    }

    // False when no second thread could be had, and then nothing is written.
    // Otherwise the elements written.
    bool Write(TextOutput& output, std::size_t& elements)
    {
        return chunks_.Run([this](std::size_t chunk, Slot& slot) { Format(chunk, slot); },
                           [&](Slot& slot) {
                               output.WriteStored({slot.bytes, slot.length});
                               elements += slot.elements;
                           });
    }

private:
    // Most chunks fit in 128 bytes a record; a longer one goes on in the room for the longest.
    static constexpr std::size_t kUsualSlotBytes = kChunkRecords * 128;
    static constexpr std::size_t kSlotBytes = kChunkRecords * kMostBytes;

    struct Slot {
        char* usual = nullptr;
        char* longest = nullptr;
        std::size_t spilled = 0;     // the bytes handed on into longest
        const char* bytes = nullptr; // the chunk, in one room or the other
        std::size_t length = 0;      // as stored
        std::size_t elements = 0;
    };

    void Format(std::size_t chunk, Slot& slot) const
    {
        slot.spilled = 0;
        TextSink spill{&slot, [](void* to, std::string_view bytes) {
                           auto& spilling = *static_cast<Slot*>(to);
                           assert(spilling.spilled + bytes.size() <= kSlotBytes);
                           std::memcpy(spilling.longest + spilling.spilled, bytes.data(), bytes.size());
                           spilling.spilled += bytes.size();
                       }};
        TextBuilder text(slot.usual, kUsualSlotBytes, spill);
        PictureWriter picture(text, layout_, padTitles_, netlist_, TextOutput::kStoredLineEnd);
        const std::size_t first = chunk * kChunkRecords;
        const std::size_t last = std::min(first + kChunkRecords, pads_.Size());
        if (first > 0)
            pads_.VisitInOrder(first - 1, first, [&](const RoundedPad& pad) { picture.GoOnAfter(pad.net, 0); });
        pads_.VisitInOrder(first, last, [&](const RoundedPad& pad) { picture.Record(pad); });
        if (slot.spilled == 0) {
            slot.bytes = slot.usual;
            slot.length = text.Size();
        } else {
            text.Flush();
            slot.bytes = slot.longest;
            slot.length = slot.spilled;
        }
        slot.elements = picture.Elements();
    }

    const PadSet& pads_;
    const PictureLayout& layout_;
    const bool padTitles_;
    const PreviewOf netlist_;
    ChunkRooms rooms_;
    ChunksOnTwoThreads<Slot> chunks_;
};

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

struct PreviewSurvey::Held {
    Survey survey;
};

PreviewSurvey::PreviewSurvey(const PadSet& pads, const PreviewOf& netlist)
    : held_(new Held{SurveyOf(pads, RingedFields(netlist))})
{
}
PreviewSurvey::PreviewSurvey(PreviewSurvey&&) noexcept = default;
PreviewSurvey& PreviewSurvey::operator=(PreviewSurvey&&) noexcept = default;
PreviewSurvey::~PreviewSurvey() = default;

std::size_t WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                            const PreviewOf& netlist)
{
    return WriteSvgPreview(output, fileName, pads, PreviewSurvey(pads, netlist), netlist);
}

std::size_t WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                            const PreviewSurvey& surveyed, const PreviewOf& netlist)
{
    const Survey& survey = surveyed.Get().survey;
    const std::size_t through = pads.Count(PadKind::Through);
    const std::size_t surface = pads.Count(PadKind::Surface);
    const PadSet::Nets nets = pads.CountNets();
    // The caption: the name, 44 characters of words (more for strict columns)
    // and three counts, and 22 and a count more for pads without a net.
    std::size_t digits = 1;
    for (std::size_t records = through + surface + nets.Total(); records >= 10; records /= 10)
        ++digits;
    const std::size_t words = 44 + (netlist.strictColumns ? PictureWriter::kStrictCaption.size() : 0) +
                              (nets.withoutNet != 0 ? 22 + digits : 0);
    const PictureLayout layout = PictureLayoutFor(survey, fileName.size() + words + 3 * digits);
    // The pads' own titles go where they keep the file within what every viewer takes.
    const std::size_t withoutTitles = kFixedElements + 2 * survey.groups + survey.Components() +
                                      survey.drawn + survey.ringed + 2 * survey.undrawn;
    const bool padTitles = withoutTitles + survey.drawn <= kManyPreviewElements;

    // The whole file goes through one builder, which hands the output its room whenever it is full.
    FixedText<16384> text(SinkOf<&TextOutput::Write>(output));
    PictureWriter picture(text, layout, padTitles, netlist);
    picture.Head();
    bool written = false;
    if (pads.Size() >= PadsOnTwoThreads::kLeastRecords) {
        text.Flush();
        auto twoThreads = std::make_unique<PadsOnTwoThreads>(pads, layout, padTitles, netlist);
        std::size_t elements = 0;
        written = twoThreads->Write(output, elements);
        if (written) {
            std::string_view lastNet;
            pads.VisitInOrder(pads.Size() - 1, pads.Size(), [&](const RoundedPad& pad) { lastNet = pad.net; });
            picture.GoOnAfter(lastNet, elements);
        }
    }
    if (!written)
        pads.VisitInOrder([&](const RoundedPad& pad) { picture.Record(pad); });
    picture.Labels(survey);
    picture.Tail(through, surface, nets, fileName);
    text.Flush();
    return picture.Elements();
}
