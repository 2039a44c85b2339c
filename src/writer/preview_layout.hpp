// Where the picture's frame, scale bar, legend and caption go, and how its texts are scaled.
#pragma once

#include "text/text_builder.hpp"
#include "writer/preview_survey.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The most elements that are not a pad, its title or ring, a net or a label:
// the root, the style, the white, the frame, the groups of labels and pads,
// the origin, the scale bar and its words, the caption, and the legend's
// group and its six swatches with their words.
inline constexpr std::size_t kFixedElements = 4 + 2 + 1 + 2 + 1 + 1 + 2 * 6;

// In the SVG's user units (thousandths of a millimetre, y down), and the widths of strokes.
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
inline constexpr std::string_view kLegendWords[] = {"top", "bottom", "through-hole", "no net",
                                                    "wider than its columns", "origin"};
inline constexpr std::size_t kRingEntry = 4;
inline constexpr std::string_view kClippedWords = "clipped to 9999";

// Every text is set in units of its own, in which its font is this high.
inline constexpr std::int64_t kWordsFont = 100;

// The factor from a text's units to the board's for a font this high on the
// board: font / 100, as a decimal.
TextBuilder& Scale(TextBuilder& text, std::int64_t font);

// A length on the board in the units of a text whose font is this high on the board.
std::int64_t InWords(double board, std::int64_t font);

// At a generous 0.6 em a character.
std::int64_t TextWidth(std::size_t chars, std::int64_t font);

// For a caption of this many characters.
PictureLayout PictureLayoutFor(const Survey& survey, std::size_t captionChars);
