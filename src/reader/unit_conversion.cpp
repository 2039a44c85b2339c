// Lengths into millimetres and angles into degrees, by their unit marks.
#include "reader/unit_conversion.hpp"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kDegreesPerTurn = 360.0;

} // namespace

void ConvertLengths(ParamValue& value, double defaultUnitScale)
{
    // Each value goes by its own mark: with a default scale of 0.1, "2in" becomes 50.8 and an
    // unmarked 2 becomes 0.2.
    for (std::uint32_t i = 0; i < value.count; ++i) {
        if (value.unitMarks[i] == UnitMark::Inch)
            value.values[i] *= kMillimetresPerInch;
        else if (value.unitMarks[i] != UnitMark::Millimetre)
            value.values[i] *= defaultUnitScale;
    }
}

bool UsesDefaultUnit(const ParamValue& value)
{
    for (std::uint32_t i = 0; i < value.count; ++i) {
        if (value.unitMarks[i] != UnitMark::Inch && value.unitMarks[i] != UnitMark::Millimetre)
            return true;
    }
    return false;
}

void ConvertAngle(ParamValue& value)
{
    // Only the first value is converted: an unmarked 0.25 becomes 90 degrees.
    if (value.unitMarks[0] != UnitMark::Degree)
        value.values[0] *= kDegreesPerTurn;
}
