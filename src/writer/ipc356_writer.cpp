// Formatting the test records and writing the whole netlist.
#include "writer/ipc356_writer.hpp"

#include "writer/number_field.hpp"
#include "writer/test_records.hpp"

#include <bit>
#include <cstring>
#include <memory>

namespace {

class RecordBuilder {
public:
    explicit RecordBuilder(char* out) : out_(out) {}

    void Literal(std::string_view text)
    {
        std::memcpy(out_ + length_, text.data(), text.size());
        length_ += text.size();
    }
    // Left-aligned and blank-filled to width; a longer text is written whole.
    void Text(std::string_view text, std::size_t width, RecordField field)
    {
        std::size_t textLength = text.size();
        Literal(text);
        if (textLength > width) {
            wide_ |= 1u << static_cast<unsigned>(field);
            beyondColumns_ += textLength - width;
        }
        for (; textLength < width; ++textLength)
            out_[length_++] = ' ';
    }
    void Number(double value, int width, bool alwaysSigned = false)
    {
        length_ += FormatWholeNumber(out_ + length_, value, width, alwaysSigned);
    }
    std::size_t Length() const { return length_; }
    // The text fields wider than their columns, and the bytes they take beyond them.
    unsigned WideTexts() const { return wide_; }
    std::size_t BeyondColumns() const { return beyondColumns_; }

private:
    char* out_;
    std::size_t length_ = 0;
    unsigned wide_ = 0;
    std::size_t beyondColumns_ = 0;
};

// A record whose every field keeps to its columns, line feed included.
constexpr std::size_t kRecordLength = 75;

unsigned Bit(RecordField field)
{
    return 1u << static_cast<unsigned>(field);
}

// Columns of the texts, which kMaxTestRecord counts at the longest texts instead.
constexpr std::size_t kNetColumn = 14;
constexpr std::size_t kReferenceColumn = 6;
constexpr std::size_t kPinColumn = 4;
static_assert(kNetColumn < sizeof(PadRecord::net) && kReferenceColumn < sizeof(PadRecord::reference) &&
              kPinColumn < sizeof(PadRecord::pin));

// The number fields of a record that came out longer than kRecordLength, found
// by formatting each again: only for the few records that need it.
unsigned WideNumbers(const RoundedPad& pad)
{
    char scratch[kMaxNumberField];
    auto wide = [&](double value, int width, bool alwaysSigned) {
        return FormatWholeNumber(scratch, value, width, alwaysSigned) > static_cast<std::size_t>(width);
    };
    unsigned fields = 0;
    if (pad.kind == PadKind::Through && wide(pad.holeDiameter, 4, false))
        fields |= Bit(RecordField::Hole);
    if (wide(pad.centerX, 7, true) || wide(pad.centerY, 7, true))
        fields |= Bit(RecordField::Coordinate);
    if (wide(pad.sizeX, 4, false) || wide(pad.sizeY, 4, false))
        fields |= Bit(RecordField::Size);
    if (wide(pad.rotation, 3, false))
        fields |= Bit(RecordField::Rotation);
    return fields;
}

} // namespace

void NoteWideFields(WideFieldReport& wide, unsigned wideFields, std::string_view record)
{
    for (; wideFields != 0; wideFields &= wideFields - 1) {
        auto field = static_cast<std::size_t>(std::countr_zero(wideFields));
        if (wide.records[field]++ == 0) {
            std::memcpy(wide.first[field], record.data(), record.size());
            wide.firstLength[field] = record.size();
        }
    }
}

void AddWideFields(WideFieldReport& total, const WideFieldReport& later)
{
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if (later.records[field] == 0)
            continue;
        if (total.records[field] == 0) {
            std::memcpy(total.first[field], later.first[field], later.firstLength[field]);
            total.firstLength[field] = later.firstLength[field];
        }
        total.records[field] += later.records[field];
    }
}

std::size_t FormatTestRecord(const RoundedPad& pad, char* out)
{
    unsigned wideFields = 0;
    return FormatTestRecord(pad, out, wideFields);
}

std::size_t FormatTestRecord(const RoundedPad& pad, char* out, unsigned& wideFields)
{
    RecordBuilder record(out);
    bool through = pad.kind == PadKind::Through;

    // Operation code, net, reference and pin
    record.Literal(through ? "317" : "327");
    record.Text(pad.net, kNetColumn, RecordField::Net);
    record.Literal("   ");
    record.Text(pad.reference, kReferenceColumn, RecordField::Reference);
    record.Literal("-");
    record.Text(pad.pin, kPinColumn, RecordField::Pin);

    // Hole diameter (plated, both sides) or the access side of a surface pad
    if (through) {
        record.Literal(" D");
        record.Number(pad.holeDiameter, 4);
        record.Literal("PA00");
    } else {
        char access[] = "      PA00"; // no longer than " D", a number and "PA00"
        access[8] = static_cast<char>('0' + pad.layer / 10);
        access[9] = static_cast<char>('0' + pad.layer % 10);
        record.Literal(access);
    }

    // Centre, size and rotation
    record.Literal("X");
    record.Number(pad.centerX, 7, true);
    record.Literal("Y");
    record.Number(pad.centerY, 7, true);
    record.Literal("X");
    record.Number(pad.sizeX, 4);
    record.Literal("Y");
    record.Number(pad.sizeY, 4);
    record.Literal("R");
    record.Number(pad.rotation, 3);
    record.Literal(" S0\n");
    wideFields = record.WideTexts();
    if (record.Length() != kRecordLength + record.BeyondColumns())
        wideFields |= WideNumbers(pad);
    return record.Length();
}

void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads)
{
    auto wide = std::make_unique<WideFieldReport>();
    WriteIpc356(output, fileName, pads, *wide);
}

void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads, WideFieldReport& wide)
{
    output.Write("P  JOB\nP  UNITS CUST 1\nP  TITLE Testpoint Report for ");
    // A control character (a line end above all) would end the title line
    // early and let the name write lines of its own.
    for (char32_t c : fileName)
        output.Put(c < 0x20 || c == 0x7F || c > 0xFF ? '?' : static_cast<char>(c));
    output.Write("\nP  VER IPC-D-356A\n");

    WriteTestRecords(output, pads, wide);

    output.Write("999\n");
}
