// Placing the picture: the frame around the surveyed extent, the fonts and strokes, the view and the scale bar.
#include "writer/preview_layout.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The picture's longer side, in pixels.
constexpr std::int64_t kPixels = 800;

std::int64_t LegendWidth(std::int64_t font)
{
    std::int64_t width = 0;
    for (std::string_view words : kLegendWords)
        width += 2 * font + TextWidth(words.size(), font);
    return width;
}

// Widens [low, high] about its middle to least.
void AtLeast(double& low, double& high, double least)
{
    if (high - low < least) {
        double middle = (low + high) / 2;
        low = middle - least / 2;
        high = middle + least / 2;
    }
}

// The frame: the surveyed extent, or 10 mm from the origin, a millimetre at
// least each way, so a lone pad still has room around it, and a margin.
void PlaceFrame(const Survey& survey, PictureLayout& layout)
{
    double minX = survey.anyDrawn ? survey.minX : 0;
    double maxX = survey.anyDrawn ? survey.maxX : 10000;
    double minY = survey.anyDrawn ? survey.minY : 0;
    double maxY = survey.anyDrawn ? survey.maxY : 10000;
    constexpr double kLeast = 1000;
    AtLeast(minX, maxX, kLeast);
    AtLeast(minY, maxY, kLeast);
    double margin = std::max(1000.0, 0.05 * std::max(maxX - minX, maxY - minY));
    layout.frameX = static_cast<std::int64_t>(std::floor(minX - margin));
    layout.frameY = static_cast<std::int64_t>(std::floor(-(maxY + margin)));
    layout.frameWidth = static_cast<std::int64_t>(std::ceil(maxX + margin)) - layout.frameX;
    layout.frameHeight = static_cast<std::int64_t>(std::ceil(-(minY - margin))) - layout.frameY;
    layout.origin = layout.frameX < 0 && layout.frameX + layout.frameWidth > 0 && layout.frameY < 0 &&
                    layout.frameY + layout.frameHeight > 0;
}

// The fonts and strokes, from the frame and the pads.
void PlaceFonts(const Survey& survey, PictureLayout& layout)
{
    std::int64_t longer = std::max(layout.frameWidth, layout.frameHeight);
    layout.font = std::max<std::int64_t>(1, longer / 40);
    layout.stroke = std::max<std::int64_t>(1, longer / 600);
    layout.padStroke = survey.leastSideThou > 0
                           ? std::clamp<std::int64_t>(survey.leastSideThou / 6, 1, layout.stroke)
                           : layout.stroke;
    // The mean size of a component: a label of a quarter of it fits most.
    double spans = 0;
    survey.ForEachComponent([&](const Component& component) {
        spans += std::max(component.maxX - component.minX, component.maxY - component.minY);
    });
    const double meanSpan = survey.Components() == 0 ? 0 : spans / static_cast<double>(survey.Components());
    layout.labelFont = std::clamp<std::int64_t>(static_cast<std::int64_t>(meanSpan / 4), 1,
                                                std::max<std::int64_t>(1, layout.font / 2));
}

// The view: the frame, wide enough for the caption and the legend too, and the
// rows below it; in pixels, the longer side kPixels.
void PlaceView(std::size_t captionChars, PictureLayout& layout)
{
    std::int64_t border = layout.font / 2;
    layout.viewX = layout.frameX - border;
    layout.viewY = layout.frameY - border;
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
}

// The longest of 1, 2 and 5 times a power of ten within a fifth of the frame.
std::int64_t ScaleBar(std::int64_t frameWidth)
{
    std::int64_t target = std::max<std::int64_t>(1, frameWidth / 5);
    std::int64_t power = 1;
    while (power <= target / 10)
        power *= 10;
    return target >= 5 * power ? 5 * power : target >= 2 * power ? 2 * power : power;
}

} // namespace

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

std::int64_t InWords(double board, std::int64_t font)
{
    return std::llround(board * static_cast<double>(kWordsFont) / static_cast<double>(font));
}

std::int64_t TextWidth(std::size_t chars, std::int64_t font)
{
    return static_cast<std::int64_t>(chars) * font * 6 / 10;
}

PictureLayout PictureLayoutFor(const Survey& survey, std::size_t captionChars)
{
    PictureLayout layout;
    PlaceFrame(survey, layout);
    PlaceFonts(survey, layout);
    PlaceView(captionChars, layout);
    layout.bar = ScaleBar(layout.frameWidth);
    return layout;
}
