// A record as the preview draws it: its whole numbers, its turn, and how far the turned shape reaches.
#pragma once

#include "pads/rounded_pad.hpp"
#include "writer/svg_preview.hpp"

#include <cstdint>

// A record's numbers as the netlist writes them: rounded thousandths, and the
// whole degrees of its turn counterclockwise, from 0 to 359.
struct Shape {
    std::int64_t xThou, yThou, widthThou, heightThou, holeThou;
    std::int64_t turn;
    bool negativeX, negativeY; // the netlist's sign, also of a zero
};

// False when a number is beyond what is drawn (a thousand kilometres, inf, nan).
bool ShapeOf(const RoundedPad& pad, Shape& shape);

// Half the extent of the turned shape along x and y, in thousandths.
void HalfExtent(const Shape& shape, double& alongX, double& alongY);

// The fields whose width a ring marks: any, or those the strict columns clip.
unsigned RingedFields(const PreviewOf& netlist);
