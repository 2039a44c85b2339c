// Reading a Pad:: line: the parameters by name, the values into the pad record.
#include "reader/pad_line.hpp"

#include "diagnostics/near_miss.hpp"
#include "reader/component_warnings.hpp"
#include "reader/parameter_fields.hpp"
#include "reader/parameter_loop.hpp"
#include "reader/parse_error.hpp"
#include "reader/record_line.hpp"
#include "reader/unit_conversion.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// The same as strcmp(field, literal) == 0 for a field with room for the literal
// and its zero byte; a compare of a known size needs no call and no strlen.
template <std::size_t FieldSize, std::size_t Size>
bool Equals(const char (&field)[FieldSize], const char (&literal)[Size])
{
    static_assert(Size <= FieldSize);
    return std::memcmp(field, literal, Size) == 0;
}

// type := ("S" "0".."3") | ("T" "0".."3"); T0 and T3 leave the kind as it was.
// True when the type set the kind.
bool ApplyPadType(PadRecord& pad, const char* type, const char* value)
{
    if ((type[0] != 'S' && type[0] != 'T') || type[1] < '0' || type[1] > '3' || type[2] != '\0')
        ThrowParseError({"unknown pad type", value,
                         "the pad types are S0 to S3 (surface) and T0 to T3 (through-hole), in capitals",
                         "unknown pad type", ParseError::Found::Word});
    if (type[0] == 'S')
        pad.kind = PadKind::Surface;
    else if (type[1] == '1' || type[1] == '2')
        pad.kind = PadKind::Through;
    else
        return false;
    return true;
}

using PadScan = PadLine::Scan;

std::size_t ParseLengths(PadScan& scan, const char* value, std::uint32_t minCount, std::uint32_t maxCount,
                         const char* countError, const char* headline)
{
    std::size_t consumed = ParseCountedNumbers(scan.param, value, minCount, maxCount, countError, headline);
    if (scan.defaultUnitScale == 0.0) [[unlikely]]
        scan.facts.zeroedLength |= UsesDefaultUnit(scan.param);
    ConvertLengths(scan.param, scan.defaultUnitScale);
    return consumed;
}

// Each handler scans and uses the value that begins at value and returns the bytes consumed.

// A layer name that is likely a copper layer's typed wrong: in another letter
// case, a letter or two off, or one word of it alone, as an unquoted
// Layer: Top Copper leaves it. Other names ("Signals", "Top Silk") are not.
[[gnu::cold]] void CheckCopperLayerMeant(PadScan& scan, const char* value)
{
    static constexpr std::string_view kCopperLayers[] = {"Top Copper", "Bottom Copper"};
    // Two edits from 10 or 13 letters, or Top or Bottom: other lengths are not looked at.
    std::string_view name(scan.param.text);
    if ((name.size() < 8 || name.size() > 15) && name.size() != 3 && name.size() != 6)
        return;
    static_assert(sizeof scan.facts.layer > 15);
    std::string_view meant = NearMiss(name, kCopperLayers);
    if (meant.empty()) {
        for (std::string_view copper : kCopperLayers) {
            if (EqualButCase(name, copper.substr(0, copper.find(' '))))
                meant = copper;
        }
    }
    if (meant.empty())
        return;
    scan.facts.copperLayerMeant = meant;
    scan.facts.layerAt = value;
    std::memcpy(scan.facts.layer, name.data(), name.size() + 1);
}

std::size_t ReadLayer(PadScan& scan, const char* value)
{
    std::size_t consumed = scan.param.ParseTextValue(value);
    if (Equals(scan.param.text, "Top Copper"))
        scan.pad.layer = kTopCopper;
    else if (Equals(scan.param.text, "Bottom Copper"))
        scan.pad.layer = kBottomCopper;
    else if (scan.warnings)
        CheckCopperLayerMeant(scan, value);
    return consumed;
}

std::size_t ReadType(PadScan& scan, const char* value)
{
    std::size_t consumed = scan.param.ParseTextValue(value);
    if (ApplyPadType(scan.pad, scan.param.text, value))
        scan.facts.typeAt = value;
    return consumed;
}

std::size_t ReadCenter(PadScan& scan, const char* value)
{
    std::size_t consumed = ParseLengths(scan, value, 2, 2, "'center' must have 2 values",
                                     "'Center' needs 2 values, found");
    scan.pad.centerX = scan.param.values[0];
    scan.pad.centerY = scan.param.values[1];
    scan.facts.hasCenter = true;
    scan.facts.centerAt = value;
    return consumed;
}

std::size_t ReadRotation(PadScan& scan, const char* value)
{
    ParamValue& param = scan.param;
    std::size_t consumed = ParseCountedNumbers(param, value, 1, 1, "'rotation' must have 1 value",
                                            "'Rotation' needs 1 value, found");
    // Told only if the pad is recorded: only then is the rotation written.
    scan.facts.rotationInTurns = param.unitMarks[0] != UnitMark::Degree && std::abs(param.values[0]) > 1.0;
    scan.facts.rotationAt = value;
    if (scan.facts.rotationInTurns)
        scan.facts.rotationTurns = param.values[0];
    ConvertAngle(param);
    scan.pad.rotation = param.values[0];
    return consumed;
}

std::size_t ReadSize(PadScan& scan, const char* value)
{
    std::size_t consumed = ParseLengths(scan, value, 1, 2, "'size' must have 1 or 2 values",
                                     "'Size' needs 1 or 2 values, found");
    scan.pad.sizeX = scan.param.values[0];
    scan.pad.sizeY = scan.param.values[scan.param.count - 1];
    return consumed;
}

std::size_t ReadHole(PadScan& scan, const char* value)
{
    std::size_t consumed = ParseLengths(scan, value, 1, 1, "'hole' must have 1 value", "'Hole' needs 1 value, found");
    scan.pad.holeDiameter = scan.param.values[0];
    scan.facts.hasHole = true;
    scan.facts.holeAt = value;
    return consumed;
}

std::size_t ReadPin(PadScan& scan, const char* value)
{
    std::size_t consumed = scan.param.ParseTextValue(value);
    scan.facts.pinLength = CopyText(scan.pad.pin, scan.param.text, value);
    scan.facts.pinAt = value;
    return consumed;
}

std::size_t ReadSignal(PadScan& scan, const char* value)
{
    std::size_t consumed = scan.param.ParseTextValue(value);
    scan.facts.netLength = CopyText(scan.pad.net, scan.param.text, value);
    scan.facts.netAt = value;
    return consumed;
}

struct PadParameter {
    std::string_view name;
    std::size_t (*read)(PadScan& scan, const char* value);
};

// The Pad:: parameters that are read. Their names are also those a name not
// among them is held against for a did-you-mean.
constexpr PadParameter kPadParameters[] = {
    {"Layer", ReadLayer}, {"Type", ReadType}, {"Center", ReadCenter}, {"Rotation", ReadRotation},
    {"Size", ReadSize},   {"Hole", ReadHole}, {"Pin", ReadPin},       {"Signal", ReadSignal},
};

constexpr auto kPadParameterNames = [] {
    std::array<std::string_view, std::size(kPadParameters)> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = kPadParameters[i].name;
    return names;
}();

// A parameter of no known name: its value is scanned as a text and dropped.
std::size_t PassOver(PadScan& scan, const char* value)
{
    if (scan.warnings)
        scan.warnings->UnknownPadParameter(value, kPadParameterNames);
    return scan.param.ParseTextValue(value);
}

// The handler of the name just scanned, or PassOver. Unrolled over the table
// as it compiles: each name is compared at its known size and each handler is
// called directly, as a chain of ifs would.
template <std::size_t... Index>
std::size_t ReadParameter(PadScan& scan, const char* value, std::index_sequence<Index...>)
{
    std::size_t consumed = 0;
    bool known = ((NameIs(scan.param, kPadParameters[Index].name) &&
                   (consumed = kPadParameters[Index].read(scan, value), true)) ||
                  ...);
    return known ? consumed : PassOver(scan, value);
}

} // namespace

void PadLine::Read(const char* line)
{
    // Every field but the reference starts afresh. Of the facts, those a later
    // check cannot tell from the record itself: a Pin's and a Signal's are read
    // only when the record holds the line's own.
    PadRecord& pad = scan_.pad;
    pad.layer = kNoCopperLayer;
    pad.kind = PadKind::None;
    pad.centerX = pad.centerY = 0;
    pad.sizeX = pad.sizeY = 0;
    pad.holeDiameter = 0;
    pad.rotation = 0;
    pad.pin[0] = '\0';
    pad.net[0] = '\0';
    scan_.facts.hasCenter = false;
    scan_.facts.hasHole = false;
    scan_.facts.zeroedLength = false;
    scan_.facts.rotationInTurns = false;
    scan_.facts.copperLayerMeant = {};

    ScanParameters(line, kPadKeyword.size(), scan_.param, [this](const char* value) {
        return ReadParameter(scan_, value, std::make_index_sequence<std::size(kPadParameters)>());
    });
}

void PadLine::RequireWritable(const char* line) const
{
    const PadRecord& pad = scan_.pad;
    // A netlist coordinate made up for a pad without a centre would be corrupt data.
    if (!scan_.facts.hasCenter)
        ThrowParseError({"'center' must have 2 values", line, "a recorded pad needs a Center",
                         "recorded pad without Center", ParseError::Found::Nothing});
    // The netlist has no form for an infinity or a NaN: refuse a pad that would
    // write one rather than write a record no tester can read.
    auto writable = [](double millimetres) { return std::isfinite(millimetres * 1000.0); };
    const bool holeWritten = pad.kind == PadKind::Through;
    const char* at = nullptr;
    std::size_t field = 0;
    double value = 0;
    auto first = [&](bool fails, const char* position, std::size_t index, double found) {
        if (fails && !at) {
            at = position ? position : line;
            field = index;
            value = found;
        }
    };
    first(!writable(pad.centerX), scan_.facts.centerAt, 0, pad.centerX);
    first(!writable(pad.centerY), scan_.facts.centerAt, 0, pad.centerY);
    first(!writable(pad.sizeX), line, 1, pad.sizeX);
    first(!writable(pad.sizeY), line, 1, pad.sizeY);
    first(holeWritten && !writable(pad.holeDiameter), scan_.facts.holeAt, 2, pad.holeDiameter);
    first(!std::isfinite(pad.rotation), scan_.facts.rotationAt, 3, pad.rotation);
    if (!at)
        return;
    // The headline says what was found: a literal each, as every parse error's text is.
    static constexpr const char* kFound[4][3] = {
        {"found a Center value that is not a number", "found an infinite Center value",
         "found a Center value too large to write in thousandths of a millimetre"},
        {"found a Size value that is not a number", "found an infinite Size value",
         "found a Size value too large to write in thousandths of a millimetre"},
        {"found a Hole value that is not a number", "found an infinite Hole value",
         "found a Hole value too large to write in thousandths of a millimetre"},
        {"found a Rotation value that is not a number", "found an infinite Rotation value",
         "found an infinite Rotation value"},
    };
    const std::size_t kind = std::isnan(value) ? 0 : std::isinf(value) ? 1 : 2;
    ThrowParseError({"numeric param", at,
                     "a recorded pad's lengths and rotation must be finite numbers that the netlist can hold",
                     kFound[field][kind], ParseError::Found::Nothing});
}
