// The netlist: the header block, the records in pad order, the end record, the wide fields counted.
#include "writer/ipc356_writer.hpp"

#include "support/pad_fields.hpp"
#include "writer/record_format.hpp"
#include "writer/wide_field_report.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

std::string WriteToBytes(const PadSet& pads, std::u32string_view fileName)
{
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    WriteIpc356(output, fileName, pads);
    EXPECT_TRUE(output.Finish());
    return bytes;
}

TEST(WriteIpc356, EmptySetGivesHeaderAndEndRecord)
{
    EXPECT_EQ(WriteToBytes(PadSet(), U"board.ipc"),
              "P  JOB\r\nP  UNITS CUST 1\r\nP  TITLE Testpoint Report for board.ipc\r\n"
              "P  VER IPC-D-356A\r\n999\r\n");
}

TEST(WriteIpc356, TitleWritesEachCharacterAsOneByte)
{
    std::string bytes = WriteToBytes(PadSet(), U"\u00e9\u20ac.ipc");
    EXPECT_NE(bytes.find("Testpoint Report for \xE9?.ipc\r\n"), std::string::npos);
}

TEST(WriteIpc356, RecordsComeInPadOrderWithCrLf)
{
    PadSet pads;
    pads.Insert(MakePad({PadKind::Surface, 1, "VCC", "C12", "2", 25.4, 10.16, 1.27, 0.635, 0, 0}));
    pads.Insert(MakePad({PadKind::Through, 0, "GND", "U1", "1", 12.7, -3.175, 1.524, 1.524, 0.8, 90}));
    pads.Sort();
    EXPECT_EQ(WriteToBytes(pads, U"b.ipc"),
              "P  JOB\r\nP  UNITS CUST 1\r\nP  TITLE Testpoint Report for b.ipc\r\nP  VER IPC-D-356A\r\n"
              "317GND              U1    -1    D0800PA00X+012700Y-003175X1524Y1524R090 S0\r\n"
              "327VCC              C12   -2         PA01X+025400Y+010160X1270Y0635R000 S0\r\n"
              "999\r\n");
}

// A set large enough to be formatted in chunks on two threads: the bytes, the
// counts and the first record of each wide field are those of a plain visit,
// record by record. No field is wide in the first third of the order, so each
// first record comes from a later chunk.
TEST(WriteIpc356, LargeSetMatchesAVisitRecordByRecord)
{
    PadSet pads;
    std::mt19937 random(20261212);
    for (int i = 0; i < 100000; ++i) {
        char net[240], reference[32], pin[16];
        unsigned netNumber = random() % 3000;
        // The nets from N2000 on hold records long enough that their chunks
        // outgrow the room most chunks fit in.
        const std::string tail = netNumber / 100 == 20 ? std::string(220, 'L') : "";
        std::snprintf(net, sizeof net, "N%04u%s", netNumber, tail.c_str());
        std::snprintf(reference, sizeof reference, "R%d", i / 4);
        std::snprintf(pin, sizeof pin, "%d", i % 4 + 1);
        double size = 1.27, rotation = 0, hole = 0.8;
        switch (netNumber >= 1000 ? random() % 2000 : ~0u) {
        case 0: std::snprintf(net, sizeof net, "N%04u_WIDER_THAN_ITS_COLUMNS", netNumber); break;
        case 1: std::strcpy(reference, "REFERENCE_TOO_WIDE"); break;
        case 2: std::strcpy(pin, "12345"); break;
        case 3: hole = 12.5; break;
        case 4: size = 12.5; break;
        case 5: rotation = -100; break;
        }
        pads.Insert(MakePad({i % 2 ? PadKind::Through : PadKind::Surface, 1, net, reference, pin, i * 0.01,
                             -i * 0.02, size, size, hole, rotation}));
    }
    pads.Sort();

    std::string expected = "P  JOB\r\nP  UNITS CUST 1\r\nP  TITLE Testpoint Report for b.ipc\r\nP  VER IPC-D-356A\r\n";
    auto expectedWide = std::make_unique<WideFieldReport>();
    char record[kMaxTestRecord];
    pads.VisitInOrder([&](const RoundedPad& pad) {
        std::size_t length = FormatTestRecord(pad, record);
        expected.append(record, length - 1).append("\r\n");
        if (pad.wideFields != 0)
            NoteWideFields(*expectedWide, pad.wideFields, {record, length - 1});
    });
    expected += "999\r\n";

    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    auto wide = std::make_unique<WideFieldReport>();
    WriteIpc356(output, U"b.ipc", pads, *wide);
    EXPECT_TRUE(output.Finish());
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected) << "the records differ";
    // The report --fatal-warnings gathers without writing is the written one.
    auto gathered = std::make_unique<WideFieldReport>();
    GatherWideFields(pads, *gathered);
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        SCOPED_TRACE(field);
        EXPECT_GT(expectedWide->records[field], 0u);
        for (const WideFieldReport* report : {wide.get(), gathered.get()}) {
            EXPECT_EQ(report->records[field], expectedWide->records[field]);
            EXPECT_EQ(std::string_view(report->first[field], report->firstLength[field]),
                      std::string_view(expectedWide->first[field], expectedWide->firstLength[field]));
        }
    }
}

} // namespace
