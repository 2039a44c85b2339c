// Formatting one test record, column group by column group.
#include "writer/record_format.hpp"

#include "pads/record_field.hpp"
#include "text/text_builder.hpp"

#include <cassert>
#include <string_view>

namespace {

// A record whose every field keeps to its columns, line feed included.
constexpr std::size_t kRecordLength = 75;

// The texts' fields, which kMaxTestRecord counts at the longest texts instead.
static_assert(WidthOf(RecordField::Net) < sizeof(PadRecord::net) &&
              WidthOf(RecordField::Reference) < sizeof(PadRecord::reference) &&
              WidthOf(RecordField::Pin) < sizeof(PadRecord::pin));

} // namespace

std::size_t FormatTestRecord(const RoundedPad& pad, char* out)
{
    TextBuilder record(out, kMaxTestRecord);
    const bool through = pad.kind == PadKind::Through;
    auto text = [&](std::string_view value, RecordField field) { record.LeftAligned(value, WidthOf(field)); };
    auto number = [&](double value, RecordField field, bool alwaysSigned = false) {
        record.InPlace(kMaxNumberField, [&](char* at) {
            return FormatWholeNumber(at, value, static_cast<int>(WidthOf(field)), alwaysSigned);
        });
    };

    // Operation code, net, reference and pin
    record << (through ? "317" : "327");
    text(pad.net, RecordField::Net);
    record << "   ";
    text(pad.reference, RecordField::Reference);
    record << '-';
    text(pad.pin, RecordField::Pin);

    // Hole diameter (plated, both sides) or the access side of a surface pad
    if (through) {
        record << " D";
        number(pad.holeDiameter, RecordField::Hole);
        record << "PA00";
    } else {
        char access[] = "      PA00"; // no longer than " D", a number and "PA00"
        access[8] = static_cast<char>('0' + pad.layer / 10);
        access[9] = static_cast<char>('0' + pad.layer % 10);
        record << std::string_view(access, sizeof access - 1);
    }

    // Centre, size and rotation
    record << 'X';
    number(pad.centerX, RecordField::Coordinate, true);
    record << 'Y';
    number(pad.centerY, RecordField::Coordinate, true);
    record << 'X';
    number(pad.sizeX, RecordField::Size);
    record << 'Y';
    number(pad.sizeY, RecordField::Size);
    record << 'R';
    number(pad.rotation, RecordField::Rotation);
    record << " S0\n";
    assert(!record.Cut());
    // Every field keeps to its columns but those wideFields names.
    assert((record.Size() == kRecordLength) == (pad.wideFields == 0));
    return record.Size();
}
