// A record's whole numbers for the picture, and the reach of its turned shape.
#include "writer/preview_shape.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Thousandths of a millimetre beyond which nothing is drawn (a thousand
// kilometres): keeps every number short and every renderer's arithmetic finite.
constexpr double kDrawableLimit = 1e12;

bool Drawable(double value)
{
    return std::fabs(value) < kDrawableLimit;
}

// value is whole already.
bool Whole(double value, std::int64_t& out)
{
    if (!Drawable(value))
        return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

} // namespace

bool ShapeOf(const RoundedPad& pad, Shape& shape)
{
    shape.negativeX = std::signbit(pad.centerXThou);
    shape.negativeY = std::signbit(pad.centerYThou);
    shape.holeThou = 0;
    bool drawable = Whole(pad.centerXThou, shape.xThou) && Whole(pad.centerYThou, shape.yThou) &&
                    Whole(pad.sizeXThou, shape.widthThou) && Whole(pad.sizeYThou, shape.heightThou) &&
                    Drawable(pad.rotationDegrees) &&
                    (pad.kind != PadKind::Through || Whole(pad.holeDiameterThou, shape.holeThou));
    // A negative size is drawn by its magnitude, as a renderer would refuse it.
    shape.widthThou = std::abs(shape.widthThou);
    shape.heightThou = std::abs(shape.heightThou);
    shape.holeThou = std::abs(shape.holeThou);
    shape.turn = drawable ? static_cast<std::int64_t>(TurnOf(pad.rotationDegrees)) : 0;
    return drawable;
}

void HalfExtent(const Shape& shape, double& alongX, double& alongY)
{
    auto w = static_cast<double>(shape.widthThou);
    auto h = static_cast<double>(shape.heightThou);
    double hole = static_cast<double>(shape.holeThou);
    if (shape.turn % 90 == 0) {
        bool swapped = shape.turn % 180 != 0;
        alongX = std::max((swapped ? h : w) / 2, hole / 2);
        alongY = std::max((swapped ? w : h) / 2, hole / 2);
        return;
    }
    double angle = static_cast<double>(shape.turn) * std::numbers::pi / 180.0;
    double c = std::fabs(std::cos(angle));
    double s = std::fabs(std::sin(angle));
    alongX = std::max((w * c + h * s) / 2, hole / 2);
    alongY = std::max((w * s + h * c) / 2, hole / 2);
}

unsigned RingedFields(const PreviewOf& netlist)
{
    return netlist.strictColumns ? BitOf(RecordField::Size) | BitOf(RecordField::Hole) : ~0u;
}
