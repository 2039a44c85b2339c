// Formatting one test record, column group by column group.
#include "writer/record_format.hpp"

#include "pads/record_field.hpp"

#include <cassert>
#include <cstring>
#include <string_view>

namespace {

class RecordBuilder {
public:
    explicit RecordBuilder(char* out) : out_(out) {}

    void Literal(std::string_view text)
    {
        std::memcpy(out_ + length_, text.data(), text.size());
        length_ += text.size();
    }
    // Left-aligned and blank-filled to its field's width; a longer text is written whole.
    void Text(std::string_view text, RecordField field)
    {
        std::size_t textLength = text.size();
        Literal(text);
        for (; textLength < WidthOf(field); ++textLength)
            out_[length_++] = ' ';
    }
    void Number(double value, RecordField field, bool alwaysSigned = false)
    {
        length_ += FormatWholeNumber(out_ + length_, value, static_cast<int>(WidthOf(field)), alwaysSigned);
    }
    std::size_t Length() const { return length_; }

private:
    char* out_;
    std::size_t length_ = 0;
};

// A record whose every field keeps to its columns, line feed included.
constexpr std::size_t kRecordLength = 75;

// The texts' fields, which kMaxTestRecord counts at the longest texts instead.
static_assert(WidthOf(RecordField::Net) < sizeof(PadRecord::net) &&
              WidthOf(RecordField::Reference) < sizeof(PadRecord::reference) &&
              WidthOf(RecordField::Pin) < sizeof(PadRecord::pin));

} // namespace

std::size_t FormatTestRecord(const RoundedPad& pad, char* out)
{
    RecordBuilder record(out);
    bool through = pad.kind == PadKind::Through;

    // Operation code, net, reference and pin
    record.Literal(through ? "317" : "327");
    record.Text(pad.net, RecordField::Net);
    record.Literal("   ");
    record.Text(pad.reference, RecordField::Reference);
    record.Literal("-");
    record.Text(pad.pin, RecordField::Pin);

    // Hole diameter (plated, both sides) or the access side of a surface pad
    if (through) {
        record.Literal(" D");
        record.Number(pad.holeDiameter, RecordField::Hole);
        record.Literal("PA00");
    } else {
        char access[] = "      PA00"; // no longer than " D", a number and "PA00"
        access[8] = static_cast<char>('0' + pad.layer / 10);
        access[9] = static_cast<char>('0' + pad.layer % 10);
        record.Literal(access);
    }

    // Centre, size and rotation
    record.Literal("X");
    record.Number(pad.centerX, RecordField::Coordinate, true);
    record.Literal("Y");
    record.Number(pad.centerY, RecordField::Coordinate, true);
    record.Literal("X");
    record.Number(pad.sizeX, RecordField::Size);
    record.Literal("Y");
    record.Number(pad.sizeY, RecordField::Size);
    record.Literal("R");
    record.Number(pad.rotation, RecordField::Rotation);
    record.Literal(" S0\n");
    // Every field keeps to its columns but those wideFields names.
    assert((record.Length() == kRecordLength) == (pad.wideFields == 0));
    return record.Length();
}
