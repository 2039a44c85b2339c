// The picture's SVG, element by element: head and style, a group a net, labels, scale bar, legend, caption.
#pragma once

#include "pads/pad_set.hpp"
#include "text/text_builder.hpp"
#include "writer/preview_layout.hpp"
#include "writer/preview_shape.hpp"
#include "writer/svg_preview.hpp"

#include <cstddef>
#include <string_view>

class PictureWriter {
public:
    // The pads' lines end in lineEnd: a line feed where the text's sink
    // stores it, the stored line end where the text goes out as it is.
    PictureWriter(TextBuilder& text, const PictureLayout& layout, bool padTitles, const PreviewOf& netlist,
                  std::string_view lineEnd = "\n");

    std::size_t Elements() const { return elements_; }

    // Goes on from records written elsewhere: the last of them had this net,
    // and they took this many elements.
    void GoOnAfter(std::string_view net, std::size_t elements);

    void Head();
    // Records come by net: each net opens a group, and so does each record without one.
    void Record(const RoundedPad& pad);
    // One label per component, over the pads at their middle.
    void Labels(const Survey& survey);
    void Tail(std::size_t through, std::size_t surface, PadSet::Nets nets, std::u32string_view fileName);

    // What the caption says of a strict netlist.
    static constexpr std::string_view kStrictCaption = ", in strict columns";

private:
    void Style();
    void Pad(const RoundedPad& pad);
    void Title(const RoundedPad& pad, const Shape* shape, bool ringed);
    void PadName(const RoundedPad& pad);
    void NetName(std::string_view net);
    void Clipped(const RoundedPad& pad, const Shape* shape);
    void Words(std::int64_t x, std::int64_t y);
    void Legend(std::int64_t baseline);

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
