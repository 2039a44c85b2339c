// A picture of the netlist: one SVG shape per test record, in the netlist's coordinates, coloured by net.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/text_output.hpp"

#include <cstddef>
#include <string_view>

// Writes a self-contained SVG file (no script, no external reference) of the
// sorted set: each record at its rounded centre, size and rotation as the
// netlist has them, in thousandths of a millimetre with y up. Surface pads are
// rectangles, filled on top copper and outlined on bottom copper; through-hole
// pads are filled rectangles with their hole inside. The fill is a colour per
// net, grey without a net; a record wider than its columns is outlined in red.
// Each shape carries a <title>: net, reference-pin, side and position in mm.
// fileName is the netlist's file name, shown in the caption.
void WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads);

// The palette index of a net (stable across runs and builds); the colours in
// order, as "#rrggbb"; the grey of pads without a net.
std::size_t NetColourIndex(std::string_view net);
inline constexpr std::string_view kNetColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#9467bd",
                                                   "#8c564b", "#e377c2", "#17becf", "#bcbd22",
                                                   "#393b79", "#637939", "#8c6d31", "#7b4173"};
inline constexpr std::string_view kNoNetColour = "#a0a0a0";
