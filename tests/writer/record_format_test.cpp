// One test record: its columns, texts and numbers written whole, and the fields named wider than their columns.
#include "writer/record_format.hpp"

#include "support/pad_fields.hpp"
#include "writer/number_field.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

namespace {

std::string Format(const PadRecord& pad)
{
    char record[kMaxTestRecord];
    return std::string(record, FormatTestRecord(RoundPad(pad), record));
}

struct WorkedRecord {
    PadFields pad;
    std::string_view line;
};

// Columns: code 1-3, net 4-17, reference 21-26, pin 28-31, hole or access 32-41,
// x 42-49, y 50-57, size 58-67, rotation 68-71, solder mask 73-74.
const WorkedRecord kWorkedRecords[] = {
    {{PadKind::Through, 0, "GND", "U1", "1", 12.7, -3.175, 1.524, 1.524, 0.8, 90},
     "317GND              U1    -1    D0800PA00X+012700Y-003175X1524Y1524R090 S0"},
    {{PadKind::Surface, 1, "VCC", "C12", "2", 25.4, 10.16, 1.27, 0.635, 0, 0},
     "327VCC              C12   -2         PA01X+025400Y+010160X1270Y0635R000 S0"},
    // A value rounding to zero keeps its minus sign; 1234.5 goes up.
    {{PadKind::Surface, 2, "SDA", "U7", "14", -0.0001, 0, 0.3, 1.2345, 0, -90},
     "327SDA              U7    -14        PA02X-000000Y+000000X0300Y1235R-90 S0"},
    // A long net moves every later column; the rotation is not brought into range.
    {{PadKind::Through, 0, "VERY_LONG_NET_NAME", "J100", "A12", 100, -50.8, 12.5, 10, 0, 359.5},
     "317VERY_LONG_NET_NAME   J100  -A12  D0000PA00X+100000Y-050800X12500Y10000R360 S0"},
    // 952.5 goes up; 0.0375 inch is 952.4999999999999 thousandths and goes down.
    {{PadKind::Surface, 0, "", "R5", ".#003", 1000.5, 0.0005, 0.9525, 0.0375 * 25.4, 0, 450},
     "327                 R5    -.#003      PA00X+1000500Y+000001X0953Y0952R450 S0"},
    {{PadKind::Through, 0, "N1", "C1", "2", -0.0005, -0.0, 1, 1, 1, -5},
     "317N1               C1    -2    D1000PA00X-000001Y-000000X1000Y1000R-05 S0"},
};

TEST(TestRecord, WorkedRecordsComeOutByteForByte)
{
    for (const WorkedRecord& worked : kWorkedRecords) {
        SCOPED_TRACE(worked.line);
        EXPECT_EQ(Format(MakePad(worked.pad)), std::string(worked.line) + "\n");
    }
}

TEST(TestRecord, ThroughRecordNeverCarriesTheLayerNorSurfaceTheHole)
{
    PadRecord pad = MakePad({PadKind::Through, 2, "N", "R1", "1", 0, 0, 1, 1, 0.5, 0});
    EXPECT_EQ(Format(pad), "317N                R1    -1    D0500PA00X+000000Y+000000X1000Y1000R000 S0\n");
    pad.kind = PadKind::Surface;
    EXPECT_EQ(Format(pad), "327N                R1    -1         PA02X+000000Y+000000X1000Y1000R000 S0\n");
}

TEST(TestRecord, LongestTextsAndNumbersAreWrittenWhole)
{
    PadRecord pad = MakePad({PadKind::Through, 0, "", "", "", 1e300, -1e300, 1e300, 1e300, 1e300, 1e300});
    std::memset(pad.net, 'N', 255);
    std::memset(pad.reference, 'R', 127);
    std::memset(pad.pin, 'P', 127);
    std::string line = Format(pad);
    EXPECT_EQ(line.substr(0, 3 + 255 + 3), "317" + std::string(255, 'N') + "   ");
    // Whole numbers print exactly; printf serves as the oracle for a 301-digit one.
    char coordinate[400];
    std::snprintf(coordinate, sizeof coordinate, "Y%+07.0f", -1e300 * 1000.0);
    EXPECT_NE(line.find(coordinate), std::string::npos);
    EXPECT_EQ(line.back(), '\n');

    // The longest numbers a double gives, 309 digits and a sign, fit the record
    // (the sanitizers watch the buffer).
    const double longest = -std::numeric_limits<double>::max();
    pad.centerX = pad.centerY = pad.sizeX = pad.sizeY = pad.holeDiameter = longest / 1024;
    pad.rotation = longest;
    line = Format(pad);
    EXPECT_EQ(line.size(), 3 + 255 + 3 + 127 + 1 + 127 + 2 + 310 + 4 + 5 * (1 + 310) + 4);
    EXPECT_LE(line.size(), kMaxTestRecord);
}

// Each field wider than its columns is named, numbers at the edge of their
// widths included; a record within its columns names none and is 75 bytes long.
TEST(TestRecord, NamesTheFieldsWiderThanTheirColumns)
{
    struct Case {
        const char* what;
        PadFields pad;
        unsigned wide;
    } const cases[] = {
        {"all within", {PadKind::Through, 0, "FOURTEEN_CHARS", "SIXSIX", "FOUR", 999.9994, -999.9994, 9.9994, 9.9994, 9.9994, -99}, 0},
        {"net", {PadKind::Surface, 1, "FIFTEEN_CHARS_X", "R1", "1", 0, 0, 1, 1, 0, 0}, BitOf(RecordField::Net)},
        {"reference", {PadKind::Surface, 1, "N", "SEVEN_7", "1", 0, 0, 1, 1, 0, 0}, BitOf(RecordField::Reference)},
        {"pin", {PadKind::Surface, 1, "N", "R1", ".#001", 0, 0, 1, 1, 0, 0}, BitOf(RecordField::Pin)},
        {"hole", {PadKind::Through, 0, "N", "R1", "1", 0, 0, 1, 1, 9.9995, 0}, BitOf(RecordField::Hole)},
        {"a surface pad's hole is not written", {PadKind::Surface, 0, "N", "R1", "1", 0, 0, 1, 1, 99, 0}, 0},
        {"coordinate", {PadKind::Surface, 0, "N", "R1", "1", 0, -999.9995, 1, 1, 0, 0}, BitOf(RecordField::Coordinate)},
        {"size", {PadKind::Surface, 0, "N", "R1", "1", 0, 0, 1, 10, 0, 0}, BitOf(RecordField::Size)},
        {"rotation", {PadKind::Surface, 0, "N", "R1", "1", 0, 0, 1, 1, 0, -100}, BitOf(RecordField::Rotation)},
        {"several", {PadKind::Surface, 0, "FIFTEEN_CHARS_X", "R1", ".#001", 0, 0, 1, 1, 0, -100},
         BitOf(RecordField::Net) | BitOf(RecordField::Pin) | BitOf(RecordField::Rotation)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PadRecord record = MakePad(c.pad);
        const RoundedPad pad = RoundPad(record);
        EXPECT_EQ(static_cast<unsigned>(pad.wideFields), c.wide);
        char line[kMaxTestRecord];
        EXPECT_EQ(FormatTestRecord(pad, line) == 75, c.wide == 0);
    }
}

// A number field is wide exactly when the writer's digits and sign take more
// than its width, at every edge: powers of ten, signs, a negative zero, inf and nan.
TEST(TestRecord, WideNumbersAreThoseWrittenWiderThanTheirWidth)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0, -0.0, 99, 100, -99, -100, 999, 1000, -999, -1000, 9999, 10000, -9999, -10000,
                             999999, 1000000, -999999, -1000000, 1e18, -1e300, inf, -inf, nan, -nan};
    struct Field {
        RecordField field;
        double RoundedPad::*number;
        bool alwaysSigned;
    } const fields[] = {
        {RecordField::Hole, &RoundedPad::holeDiameterThou, false},
        {RecordField::Coordinate, &RoundedPad::centerXThou, true},
        {RecordField::Coordinate, &RoundedPad::centerYThou, true},
        {RecordField::Size, &RoundedPad::sizeXThou, false},
        {RecordField::Size, &RoundedPad::sizeYThou, false},
        {RecordField::Rotation, &RoundedPad::rotationDegrees, false},
    };
    for (const Field& f : fields) {
        for (double value : values) {
            SCOPED_TRACE(std::to_string(static_cast<int>(f.field)) + " " + std::to_string(value));
            RoundedPad pad;
            pad.kind = PadKind::Through;
            pad.*f.number = value;
            char digits[kMaxNumberField];
            auto width = static_cast<int>(WidthOf(f.field));
            bool written = FormatWholeNumber(digits, value, width, f.alwaysSigned) > static_cast<std::size_t>(width);
            EXPECT_EQ(static_cast<unsigned>(WideFieldsOf(pad)), written ? BitOf(f.field) : 0u);
        }
    }
}

// Each number in its place, whether the record keeps to its columns or a
// number moves the rest: at every edge of every field, as FormatWholeNumber
// writes it alone.
TEST(TestRecord, EveryNumberIsWrittenAsItsFieldAlone)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0, -0.0, 7, -7, 99, 100, -99, -100, 999, 1000, -999, -1000, 9999, 10000, -9999, -10000,
                             999999, 1000000, -999999, -1000000, 123456.5, -0.4, 1e18, -1e300, inf, -inf, nan, -nan};
    double RoundedPad::*const numbers[] = {&RoundedPad::holeDiameterThou, &RoundedPad::centerXThou,
                                           &RoundedPad::centerYThou,      &RoundedPad::sizeXThou,
                                           &RoundedPad::sizeYThou,        &RoundedPad::rotationDegrees};
    auto field = [](double value, RecordField field, bool alwaysSigned) {
        char digits[kMaxNumberField];
        return std::string(digits, FormatWholeNumber(digits, value, static_cast<int>(WidthOf(field)), alwaysSigned));
    };
    for (PadKind kind : {PadKind::Through, PadKind::Surface}) {
        for (double RoundedPad::*number : numbers) {
            for (double value : values) {
                RoundedPad pad;
                pad.kind = kind;
                pad.layer = kBottomCopper;
                pad.net = "N";
                pad.reference = "R1";
                pad.pin = "2";
                pad.centerXThou = -1;
                pad.centerYThou = 2;
                pad.sizeXThou = pad.sizeYThou = pad.holeDiameterThou = 30;
                pad.rotationDegrees = 90;
                // Whole, as RoundPad leaves it: the halves and the small negative round here.
                pad.*number = RoundHalfAwayFromZero(value);
                pad.wideFields = WideFieldsOf(pad);
                std::string expected = kind == PadKind::Through ? "317" : "327";
                expected += "N                R1    -2   ";
                if (kind == PadKind::Through) {
                    expected += " D";
                    expected += field(pad.holeDiameterThou, RecordField::Hole, false);
                    expected += "PA00";
                } else {
                    expected += "      PA02";
                }
                for (auto [letter, value, width, alwaysSigned] :
                     {std::tuple{'X', pad.centerXThou, RecordField::Coordinate, true},
                      {'Y', pad.centerYThou, RecordField::Coordinate, true},
                      {'X', pad.sizeXThou, RecordField::Size, false},
                      {'Y', pad.sizeYThou, RecordField::Size, false},
                      {'R', pad.rotationDegrees, RecordField::Rotation, false}}) {
                    expected += letter;
                    expected += field(value, width, alwaysSigned);
                }
                expected += " S0\n";
                char line[kMaxTestRecord];
                EXPECT_EQ(std::string(line, FormatTestRecord(pad, line)), expected);
            }
        }
    }
}

} // namespace
