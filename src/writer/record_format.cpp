// Formatting one test record, column group by column group.
#include "writer/record_format.hpp"

#include "pads/record_field.hpp"
#include "text/text_builder.hpp"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// A record whose every field keeps to its columns, line feed included.
constexpr std::size_t kRecordLength = 75;

// The texts' fields, which kMaxTestRecord counts at the longest texts instead.
static_assert(WidthOf(RecordField::Net) < sizeof(PadRecord::net) &&
              WidthOf(RecordField::Reference) < sizeof(PadRecord::reference) &&
              WidthOf(RecordField::Pin) < sizeof(PadRecord::pin));

// Writes a whole number that keeps to its columns, zero-filled behind its sign.
template <RecordField Field, bool AlwaysSigned = false>
char* PutInColumns(char* out, double whole)
{
    WriteZeroFilledDigits<WidthOf(Field)>(static_cast<std::uint32_t>(std::fabs(whole)), out);
    // The first place is a zero, as the sign leaves the digits one place less.
    if (std::signbit(whole))
        out[0] = '-';
    else if (AlwaysSigned)
        out[0] = '+';
    return out + WidthOf(Field);
}

// A surface pad's access, "      PA" and its copper layer in two digits: the layer into its last two places.
void PutLayer(char* access, std::int8_t layer)
{
    access[8] = static_cast<char>('0' + layer / 10);
    access[9] = static_cast<char>('0' + layer % 10);
}

// Whether every number of the record keeps to its columns. Not quite the
// record's wideFields: an inf or nan that fits its field still takes the
// long way, and the strict columns clear wideFields once they have clipped.
bool NumbersKeepToColumns(const RoundedPad& pad)
{
    return (pad.kind != PadKind::Through || KeepsToColumns(pad.holeDiameterThou, RecordField::Hole)) &&
           KeepsToColumns(pad.centerXThou, RecordField::Coordinate, true) &&
           KeepsToColumns(pad.centerYThou, RecordField::Coordinate, true) &&
           KeepsToColumns(pad.sizeXThou, RecordField::Size) && KeepsToColumns(pad.sizeYThou, RecordField::Size) &&
           KeepsToColumns(pad.rotationDegrees, RecordField::Rotation);
}

// The record from the access on, every number within its columns, as most
// are: each goes straight to its place over a blank, with none of the checks
// a longer number needs.
constexpr std::string_view kNumbersInColumns = "      PA00X+000000Y+000000X0000Y0000R000 S0\n";

std::size_t PutNumbersInColumns(char* out, const RoundedPad& pad)
{
    std::memcpy(out, kNumbersInColumns.data(), kNumbersInColumns.size());
    if (pad.kind == PadKind::Through) {
        std::memcpy(out, " D", 2);
        PutInColumns<RecordField::Hole>(out + 2, pad.holeDiameterThou);
    } else {
        PutLayer(out, pad.layer);
    }
    char* at = out + 10 + 1; // the access, then "X"
    at = PutInColumns<RecordField::Coordinate, true>(at, pad.centerXThou) + 1;
    at = PutInColumns<RecordField::Coordinate, true>(at, pad.centerYThou) + 1;
    at = PutInColumns<RecordField::Size>(at, pad.sizeXThou) + 1;
    at = PutInColumns<RecordField::Size>(at, pad.sizeYThou) + 1;
    PutInColumns<RecordField::Rotation>(at, pad.rotationDegrees);
    return kNumbersInColumns.size();
}

// The record from the access on, a number written whole where it is longer
// than its columns.
void PutNumbersWhole(TextBuilder& record, const RoundedPad& pad)
{
    auto number = [&](double value, RecordField field, bool alwaysSigned = false) {
        record.InPlace(kMaxNumberField, [&](char* at) {
            return FormatWholeNumber(at, value, static_cast<int>(WidthOf(field)), alwaysSigned);
        });
    };

    // Hole diameter (plated, both sides) or the access side of a surface pad
    if (pad.kind == PadKind::Through) {
        record << " D";
        number(pad.holeDiameterThou, RecordField::Hole);
        record << "PA00";
    } else {
        char access[] = "      PA00"; // no longer than " D", a number and "PA00"
        PutLayer(access, pad.layer);
        record << std::string_view(access, sizeof access - 1);
    }

    // Centre, size and rotation
    record << 'X';
    number(pad.centerXThou, RecordField::Coordinate, true);
    record << 'Y';
    number(pad.centerYThou, RecordField::Coordinate, true);
    record << 'X';
    number(pad.sizeXThou, RecordField::Size);
    record << 'Y';
    number(pad.sizeYThou, RecordField::Size);
    record << 'R';
    number(pad.rotationDegrees, RecordField::Rotation);
    record << " S0\n";
}

} // namespace

std::size_t FormatTestRecord(const RoundedPad& pad, char* out)
{
    TextBuilder record(out, kMaxTestRecord);
    const bool through = pad.kind == PadKind::Through;
    auto text = [&](std::string_view value, RecordField field) { record.LeftAligned(value, WidthOf(field)); };

    // Operation code, net, reference and pin
    record << (through ? "317" : "327");
    text(pad.net, RecordField::Net);
    record << "   ";
    text(pad.reference, RecordField::Reference);
    record << '-';
    text(pad.pin, RecordField::Pin);

    if (NumbersKeepToColumns(pad)) [[likely]]
        record.InPlace(kNumbersInColumns.size(), [&](char* at) { return PutNumbersInColumns(at, pad); });
    else
        PutNumbersWhole(record, pad);
    assert(!record.Cut());
    // Every field keeps to its columns but those wideFields names.
    assert((record.Size() == kRecordLength) == (pad.wideFields == 0));
    return record.Size();
}
