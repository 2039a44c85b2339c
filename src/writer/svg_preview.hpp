// A picture of the netlist: one SVG shape per test record, in the netlist's coordinates, grouped and coloured by net.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/text_output.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

class StrictAliases;

// The netlist a preview draws: the default layout, or the strict columns,
// whose clipped sizes and holes the rings mark and whose names the titles and
// labels give, the original behind each alias.
struct PreviewOf {
    bool strictColumns = false;
    // With strictColumns, the names as written; none where only the count of
    // elements is wanted (the names then are the originals: the same count).
    const StrictAliases* aliases = nullptr;
    // From this many records on, the survey that sizes the picture takes the
    // second half of the records on a second thread.
    std::size_t surveyTwoThreadsFrom = std::size_t{1} << 16;
    // The survey's own memory for each record, in huge pages; beyond it, and
    // where it is 0, the heap serves.
    std::size_t surveyBytesPerRecord = 128;
};

// Writes a self-contained SVG file (no script, no external reference) of the
// sorted set: each record at its rounded centre, size and rotation as read
// (the netlist's own where it writes them, also a clipped size's true one),
// in thousandths of a millimetre with y up. Each net is one group in its
// colour, titled with its name, and a record without a net is a grey group of
// its own; hovering a pad outlines every pad of its net. Pads on top copper
// are filled, on bottom copper tinted with a dashed outline; through-hole pads
// are filled with their hole open; a record wider than its columns (in strict
// columns: with a value clipped) has a red ring around it: the outer half of
// a stroke under its fill, or around a bottom pad's dashed outline a ring of
// its own. Each pad carries a <title> (reference-pin, side, position in mm)
// unless those titles would take the file past kManyPreviewElements. Over the
// pads a label with a white halo names each component at the middle of its
// pads, and over them the origin; below them a scale bar, a legend of the
// marks and a caption with the netlist's file name and its counts. Every text
// is set in a coordinate system of its own, its font 100 units high, so that
// no font size grows with the board (some browsers cap them). A large set is
// formatted on two threads; the bytes are the same. Returns the number of XML
// elements written.
class PreviewSurvey;
std::size_t WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                            const PreviewOf& netlist = {});
// The same from a survey made ahead of it, of the same set and netlist.
std::size_t WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                            const PreviewSurvey& surveyed, const PreviewOf& netlist = {});

// The elements WriteSvgPreview writes for the same set and netlist, counted
// from its survey alone, without a byte formatted. Throws std::bad_alloc.
std::size_t SvgPreviewElements(std::u32string_view fileName, const PadSet& pads, const PreviewOf& netlist = {});

// The pass over the records that a preview starts with (the extent, the
// components, the counts), made ahead, so that it can go on while something
// else waits on the disk.
class PreviewSurvey {
public:
    // Throws std::bad_alloc.
    explicit PreviewSurvey(const PadSet& pads, const PreviewOf& netlist = {});
    PreviewSurvey(PreviewSurvey&&) noexcept;
    PreviewSurvey& operator=(PreviewSurvey&&) noexcept;
    ~PreviewSurvey();

    struct Held;
    const Held& Get() const { return *held_; }

private:
    std::unique_ptr<Held> held_;
};

// Some viewers refuse SVG files of more elements than this.
inline constexpr std::size_t kManyPreviewElements = 1'000'000;

// The palette index of a net (stable across runs and builds); the colours in
// order, as "#rrggbb": hues around the circle, dark and light by turns; the
// grey of pads without a net.
std::size_t NetColourIndex(std::string_view net);
inline constexpr std::string_view kNetColours[] = {
    "#aa210e", "#e6864c", "#aa6f0e", "#e6d24c", "#96aa0e", "#ace64c", "#48aa0e", "#60e64c",
    "#0eaa21", "#4ce686", "#0eaa6f", "#4ce6d2", "#0e96aa", "#4cace6", "#0e48aa", "#4c60e6",
    "#210eaa", "#864ce6", "#6f0eaa", "#d24ce6", "#aa0e96", "#e64cac", "#aa0e48", "#e64c60"};
inline constexpr std::string_view kNoNetColour = "#a0a0a0";
inline constexpr std::string_view kWideColour = "#e00000";
