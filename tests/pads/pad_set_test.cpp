// The pad set: order by net, reference and pin, equal keys in arrival order, packed copies intact.
#include "pads/pad_set.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

namespace {

// tag comes back as the centre's x in thousandths.
PadRecord Pad(const char* net, const char* reference, const char* pin, int tag = 0)
{
    PadRecord pad;
    pad.kind = PadKind::Surface;
    std::strcpy(pad.net, net);
    std::strcpy(pad.reference, reference);
    std::strcpy(pad.pin, pin);
    pad.centerX = tag / 1000.0;
    return pad;
}

// Each visited record as "net/reference/pin@tag", after sorting.
std::string Described(const RoundedPad& pad)
{
    return std::string(pad.net) + "/" + std::string(pad.reference) + "/" + std::string(pad.pin) + "@" +
           std::to_string(static_cast<int>(pad.centerXThou));
}

std::vector<std::string> Visit(PadSet& pads)
{
    pads.Sort();
    std::vector<std::string> seen;
    pads.VisitInOrder([&](const RoundedPad& pad) { seen.push_back(Described(pad)); });
    return seen;
}

// Before the sort a record's pin and net can be read back by its arrival.
TEST(PadSet, PinAndNetByArrivalBeforeTheSort)
{
    PadSet pads;
    pads.Insert(Pad("VCC", "R1", "2"));
    pads.Insert(Pad("", "R1", ".#002"));
    pads.Insert(Pad(std::string(255, 'N').c_str(), "R2", "1"));
    EXPECT_EQ(pads.InsertedPinAndNet(0).pin, "2");
    EXPECT_EQ(pads.InsertedPinAndNet(0).net, "VCC");
    EXPECT_EQ(pads.InsertedPinAndNet(1).pin, ".#002");
    EXPECT_EQ(pads.InsertedPinAndNet(1).net, "");
    EXPECT_EQ(pads.InsertedPinAndNet(2).net, std::string(255, 'N'));
}

// Insert tells which wide fields the record is now the first of in pad order,
// so a report can be placed at the line of the record it quotes.
TEST(PadSet, InsertTellsTheFirstWideRecordInPadOrder)
{
    const unsigned pin = BitOf(RecordField::Pin);
    const unsigned net = BitOf(RecordField::Net);
    const std::string longNet(15, 'N');
    struct Step {
        PadRecord pad;
        unsigned first;
    };
    const Step steps[] = {
        {Pad("B", "U1", "10000"), pin},         // the first wide pin
        {Pad("B", "U1", "2"), 0},               // no wide field
        {Pad("C", "U1", "10000"), 0},           // after the first
        {Pad("B", "U1", "10000"), 0},           // equal to the first: after it, as the sort keeps them
        {Pad("A", "U1", "99999"), pin},         // before it
        {Pad(longNet.c_str(), "U1", "1"), net}, // the first wide net
        {Pad(longNet.c_str(), "A1", "12345"), net}, // before that one, but its pin comes after "A/U1/99999"
    };
    PadSet pads;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.pad.net) + "/" + step.pad.reference + "/" + step.pad.pin);
        EXPECT_EQ(pads.Insert(step.pad), step.first);
    }
}

TEST(PadSet, EmptySetYieldsNothing)
{
    PadSet pads;
    EXPECT_TRUE(Visit(pads).empty());
}

// Records are counted by kind as they come. The nets of a sorted set are the
// different names, long ones alike in their first bytes too, and each record
// without a net; an insertion has them counted again.
TEST(PadSet, CountsRecordsByKindAndTheirNets)
{
    PadSet pads;
    pads.Sort();
    EXPECT_EQ(pads.CountNets().Total(), 0u);
    auto insert = [&](PadKind kind, const std::string& net) {
        PadRecord pad = Pad(net.c_str(), "R1", "1");
        pad.kind = kind;
        pads.Insert(pad);
    };
    const std::string longNet(40, 'N');
    for (const char* net : {"GND", "VCC", "GND"})
        insert(PadKind::Surface, net);
    insert(PadKind::Through, longNet + "1");
    insert(PadKind::Through, longNet + "2");
    pads.Sort();
    EXPECT_EQ(pads.Count(PadKind::Through), 2u);
    EXPECT_EQ(pads.Count(PadKind::Surface), 3u);
    EXPECT_EQ(pads.CountNets().named, 4u);
    EXPECT_EQ(pads.CountNets().withoutNet, 0u);

    insert(PadKind::Surface, "");
    insert(PadKind::Surface, "");
    pads.Sort();
    EXPECT_EQ(pads.Count(PadKind::Surface), 5u);
    EXPECT_EQ(pads.CountNets().named, 4u);
    EXPECT_EQ(pads.CountNets().withoutNet, 2u);
    EXPECT_EQ(pads.CountNets().Total(), 6u);
}

// Sorting is a step of its own: a later insertion needs another, and a visit
// without one is a mistake of the caller's.
TEST(PadSet, InsertionAfterASortNeedsAnotherSort)
{
    PadSet pads;
    pads.Insert(Pad("B", "R", "1"));
    EXPECT_EQ(Visit(pads), std::vector<std::string>{"B/R/1@0"});
    pads.Insert(Pad("A", "R", "1"));
    EXPECT_DEBUG_DEATH(pads.VisitInOrder([](const RoundedPad&) {}), "Sort after the last Insert");
    EXPECT_EQ(Visit(pads), (std::vector<std::string>{"A/R/1@0", "B/R/1@0"}));
    EXPECT_EQ(Visit(pads), (std::vector<std::string>{"A/R/1@0", "B/R/1@0"})); // sorting twice changes nothing
}

TEST(PadSet, OrdersByNetThenReferenceThenPinAsUnsignedBytes)
{
    struct Case {
        const char* name;
        std::vector<PadRecord> inserted; // in the order of insertion
        std::vector<std::string> visited;
    };
    const Case cases[] = {
        {"empty net first", {Pad("A", "R1", "1"), Pad("", "R1", "1")}, {"/R1/1@0", "A/R1/1@0"}},
        {"upper case before lower case",
         {Pad("gnd", "R1", "1"), Pad("VCC", "R1", "1"), Pad("GND", "R1", "1")},
         {"GND/R1/1@0", "VCC/R1/1@0", "gnd/R1/1@0"}},
        {"digits as characters", {Pad("N", "R2", "1"), Pad("N", "R10", "1"), Pad("N", "R1", "2"), Pad("N", "R1", "10")},
         {"N/R1/10@0", "N/R1/2@0", "N/R10/1@0", "N/R2/1@0"}},
        {"a beginning comes first", {Pad("GNDA", "R", "1"), Pad("GND1", "R", "1"), Pad("GND", "R", "1")},
         {"GND/R/1@0", "GND1/R/1@0", "GNDA/R/1@0"}},
        {"generated pins before digits and letters", {Pad("N", "R", "A"), Pad("N", "R", "1"), Pad("N", "R", ".#001")},
         {"N/R/.#001@0", "N/R/1@0", "N/R/A@0"}},
        {"high bytes after every 7-bit byte", {Pad("\xB5V", "R", "1"), Pad("zz", "R", "1"), Pad("~", "R", "1")},
         {"zz/R/1@0", "~/R/1@0", "\xB5V/R/1@0"}},
        {"long nets differing behind the first eight bytes",
         {Pad("NET_0000B", "R", "1"), Pad("NET_0000A", "R", "1"), Pad("NET_0000", "R", "1")},
         {"NET_0000/R/1@0", "NET_0000A/R/1@0", "NET_0000B/R/1@0"}},
        {"net decides before reference", {Pad("B", "A", "1"), Pad("A", "B", "1")}, {"A/B/1@0", "B/A/1@0"}},
        {"a net ends before the reference begins", {Pad("AB", "C", "1"), Pad("A", "BC", "1")},
         {"A/BC/1@0", "AB/C/1@0"}},
        {"texts that tie in their first 24 bytes differ behind them",
         {Pad("NET_LONGER_THAN_THE_KEY_2", "R", "1"), Pad("NET_LONGER_THAN_THE_KEY_1", "R", "1"),
          Pad("NET_LONGER_THAN_THE_KEY_", "R", "1")},
         {"NET_LONGER_THAN_THE_KEY_/R/1@0", "NET_LONGER_THAN_THE_KEY_1/R/1@0", "NET_LONGER_THAN_THE_KEY_2/R/1@0"}},
        {"pins at the end of the key and behind it",
         {Pad("SIXTEEN_BYTES_NE", "U100", "B2"), Pad("SIXTEEN_BYTES_NE", "U100", "B10"),
          Pad("SIXTEEN_BYTES_NE", "U100", "A\xC4"), Pad("SIXTEEN_BYTES_NE", "U100", "B"),
          Pad("SIXTEEN_BYTES_NE", "U100", "B1")},
         {"SIXTEEN_BYTES_NE/U100/A\xC4@0", "SIXTEEN_BYTES_NE/U100/B@0", "SIXTEEN_BYTES_NE/U100/B1@0",
          "SIXTEEN_BYTES_NE/U100/B10@0", "SIXTEEN_BYTES_NE/U100/B2@0"}},
        {"all three texts in exactly 24 bytes, and longer ones",
         {Pad("NET_FOURTEEN__", "REF_5", "PI1"), Pad("NET_FOURTEEN__", "REF_5", "PI"),
          Pad("NET_FOURTEEN__", "REF_5", "PI00"), Pad("NET_FOURTEEN__", "REF_5", "PI0")},
         {"NET_FOURTEEN__/REF_5/PI@0", "NET_FOURTEEN__/REF_5/PI0@0", "NET_FOURTEEN__/REF_5/PI00@0",
          "NET_FOURTEEN__/REF_5/PI1@0"}},
        {"high bytes in the later key words",
         {Pad("NET_0000_0000_\xFF", "R", "1"), Pad("NET_0000_0000_~", "R", "1"),
          Pad("NET_0000_0000_A", "R\x80", "1"), Pad("NET_0000_0000_A", "R", "1")},
         {"NET_0000_0000_A/R/1@0", "NET_0000_0000_A/R\x80/1@0", "NET_0000_0000_~/R/1@0",
          "NET_0000_0000_\xFF/R/1@0"}},
        {"equal long keys keep their arrival order",
         {Pad("A_NET_NAME_OF_MORE_THAN_24_BYTES", "R", "1", 1), Pad("A_NET_NAME_OF_MORE_THAN_24_BYTES", "R", "1", 2),
          Pad("A_NET_NAME_OF_MORE_THAN_24_BYTE", "R", "1", 3), Pad("A_NET_NAME_OF_MORE_THAN_24_BYTES", "R", "1", 4)},
         {"A_NET_NAME_OF_MORE_THAN_24_BYTE/R/1@3", "A_NET_NAME_OF_MORE_THAN_24_BYTES/R/1@1",
          "A_NET_NAME_OF_MORE_THAN_24_BYTES/R/1@2", "A_NET_NAME_OF_MORE_THAN_24_BYTES/R/1@4"}},
        {"equal keys keep their arrival order, a later smaller key goes first",
         {Pad("N", "R", "1", 1), Pad("N", "R", "1", 2), Pad("M", "R", "1", 3), Pad("N", "R", "1", 4)},
         {"M/R/1@3", "N/R/1@1", "N/R/1@2", "N/R/1@4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadSet pads;
        for (const PadRecord& pad : c.inserted)
            pads.Insert(pad);
        EXPECT_EQ(Visit(pads), c.visited);
    }
}

TEST(PadSet, KeepsCopiesAndEqualKeysAcrossManyBlocks)
{
    // Planned for many records or not: the blocks and the order start small or at a huge page.
    for (bool planned : {false, true}) {
        SCOPED_TRACE(planned ? "planned for many records" : "not planned");
        PadSet pads;
        if (planned)
            pads.PlanForManyRecords();
        PadRecord working = Pad("N", "R", "1");
        const int count = 200000; // records of several blocks
        for (int i = 0; i < count; ++i) {
            working.centerX = count - 1 - i;
            std::strcpy(working.net, i % 2 ? "B" : "A");
            pads.Insert(working);
        }
        std::strcpy(working.net, "changed after insertion");
        int visited = 0;
        double lastA = -1, lastB = -1;
        pads.Sort();
        pads.VisitInOrder([&](const RoundedPad& pad) {
            bool isA = pad.net == "A";
            EXPECT_EQ(isA, visited < count / 2) << visited;
            double& last = isA ? lastA : lastB;
            EXPECT_TRUE(last < 0 || pad.centerXThou < last) << "arrival order lost at " << visited;
            last = pad.centerXThou;
            ++visited;
        });
        EXPECT_EQ(visited, count);
        // The visit in arrival reads the blocks straight through, sorted or not.
        int arrived = 0;
        pads.VisitInArrival([&](const RoundedPad& pad) {
            EXPECT_EQ(pad.centerXThou, (count - 1 - arrived) * 1000.0) << arrived; // thousandths
            EXPECT_EQ(pad.net, arrived % 2 ? "B" : "A") << arrived;
            ++arrived;
        });
        EXPECT_EQ(arrived, count);
        // From any record: the first of a block, the last of one, or within.
        for (int from : {0, 1, 2000, 4321, 6000, 99999, 100000, 150001, count - 1}) {
            int next = from;
            const int to = std::min(count, from + 30000);
            pads.VisitInArrival(static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                                [&](const RoundedPad& pad) {
                                    EXPECT_EQ(pad.centerXThou, (count - 1 - next) * 1000.0)
                                        << from << " to " << to << " at " << next;
                                    ++next;
                                });
            EXPECT_EQ(next, to) << from;
        }
    }
}

// Keys equal in their first 24 bytes, one of them ending right behind those
// bytes, the others further on: every arrival order must give the one order.
TEST(PadSet, KeysTiedInTheirFirst24BytesInEveryArrivalOrder)
{
    // net (20 bytes and its zero), reference (1 and its zero): the pin begins at byte 23.
    const std::string net(20, 'S');
    std::vector<std::string> pins = {"P", "P0", "P00", "P1", "P\x80"};
    std::sort(pins.begin(), pins.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    const std::vector<std::string> sorted = pins;
    do {
        PadSet pads;
        for (const std::string& pin : pins)
            pads.Insert(Pad(net.c_str(), "R", pin.c_str()));
        std::vector<std::string> visited;
        pads.Sort();
        pads.VisitInOrder([&](const RoundedPad& pad) { visited.emplace_back(pad.pin); });
        EXPECT_EQ(visited, sorted) << "arrival order " << testing::PrintToString(pins);
    } while (std::next_permutation(pins.begin(), pins.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    }));
}

// Each visited record must hold exactly what was inserted, its numbers rounded
// as the netlist writes them: every field, the longest texts and every byte
// value, numbers of both packed forms and at their bounds, also when the
// records fill many blocks.
TEST(PadSet, VisitsExactCopiesOfEveryField)
{
    const double kSpecials[] = {0.0,      -0.0,        1e-300,      -123.456,     std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), 1e300, 32.767,      -32.768,
                                32.768,   -32.769,     -0.0004,     2147483.647,  -2147483.648, 2147483.648};
    constexpr int kKinds = static_cast<int>(std::size(kSpecials));
    std::vector<PadRecord> inserted;
    PadSet pads;
    const int count = 30000; // several blocks of the longest records
    for (int i = 0; i < count; ++i) {
        PadRecord pad;
        pad.layer = static_cast<std::int8_t>(i % 3);
        pad.kind = i % 2 ? PadKind::Through : PadKind::Surface;
        pad.centerX = kSpecials[(i + 2) % kKinds];
        pad.centerY = kSpecials[i % kKinds];
        pad.sizeX = kSpecials[(i + 1) % kKinds];
        pad.sizeY = -i * 0.001;
        pad.holeDiameter = kSpecials[(i + 3) % kKinds];
        pad.rotation = kSpecials[(i / 7 + 5) % kKinds] * 1000;
        // Texts of full length, with bytes 1 to 255; the number of the record in front.
        std::size_t netLength = i % 5 == 0 ? 255 : i % 40;
        std::size_t referenceLength = i % 3 == 0 ? 127 : 1 + i % 10;
        std::size_t pinLength = i % 7 == 0 ? 127 : 1 + i % 4;
        std::snprintf(pad.reference, sizeof pad.reference, "%06d", i);
        for (std::size_t k = 6; k < referenceLength; ++k)
            pad.reference[k] = static_cast<char>(1 + (i + k) % 255);
        pad.reference[std::max<std::size_t>(referenceLength, 6)] = '\0';
        for (std::size_t k = 0; k < pinLength; ++k)
            pad.pin[k] = static_cast<char>(1 + (3 * i + k) % 255);
        pad.pin[pinLength] = '\0';
        for (std::size_t k = 0; k < netLength; ++k)
            pad.net[k] = static_cast<char>(1 + (7 * i + k) % 255);
        pad.net[netLength] = '\0';
        std::memset(pad.net, 'N', std::min<std::size_t>(netLength, 1)); // one net name for all but the empty ones
        pads.Insert(pad);
        inserted.push_back(pad);
    }
    ASSERT_EQ(pads.Size(), static_cast<std::size_t>(count));

    auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::vector<bool> seen(count);
    int visited = 0;
    pads.Sort();
    pads.VisitInOrder([&](const RoundedPad& pad) {
        int i = std::stoi(std::string(pad.reference.substr(0, 6)));
        ASSERT_TRUE(i >= 0 && i < count && !seen[i]) << visited;
        seen[i] = true;
        const RoundedPad expected = RoundPad(inserted[i]);
        EXPECT_EQ(pad.layer, expected.layer) << i;
        EXPECT_EQ(pad.kind, expected.kind) << i;
        EXPECT_TRUE(sameBits(pad.centerXThou, expected.centerXThou)) << i;
        EXPECT_TRUE(sameBits(pad.centerYThou, expected.centerYThou)) << i;
        EXPECT_TRUE(sameBits(pad.sizeXThou, expected.sizeXThou)) << i;
        EXPECT_TRUE(sameBits(pad.sizeYThou, expected.sizeYThou)) << i;
        EXPECT_TRUE(sameBits(pad.holeDiameterThou, expected.holeDiameterThou)) << i;
        EXPECT_TRUE(sameBits(pad.rotationDegrees, expected.rotationDegrees)) << i;
        EXPECT_EQ(pad.reference, expected.reference) << i;
        EXPECT_EQ(pad.pin, expected.pin) << i;
        EXPECT_EQ(pad.net, expected.net) << i;
        EXPECT_EQ(pad.wideFields, expected.wideFields) << i;
        ++visited;
    });
    EXPECT_EQ(visited, count);
}

// The numbers come back rounded to whole thousandths and degrees, whichever
// form keeps them: the short one up to its 32-bit centres and 16-bit sizes,
// the wide one beyond.
TEST(PadSet, KeepsTheRoundedNumbers)
{
    struct Case {
        const char* name;
        double centerX, sizeX, rotation;          // as read: millimetres and degrees
        double thousandthsX, thousandthsSize, degrees; // as visited
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"halves away from zero", 0.0005, -0.0015, 44.5, 1, -2, 45},
        {"zeros keep their sign", -0.0004, -0.0, -0.4, -0.0, -0.0, -0.0},
        {"short form at its bounds", 2147483.647, 32.767, -32768, 2147483647, 32767, -32768},
        {"short form at its lower bounds", -2147483.648, -32.768, 32767, -2147483648.0, -32768, 32767},
        {"centre beyond 32 bits", 2147483.648, 1, 0, 2147483648.0, 1000, 0},
        {"size beyond 16 bits", 1, 32.768, 0, 1000, 32768, 0},
        {"rotation beyond 16 bits", 1, 1, -32769, 1000, 1000, -32769},
        {"huge and infinite", 1e300, inf, -inf, 1e300 * 1000.0, inf, -inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadSet pads;
        PadRecord record = Pad("N", "R", "1");
        record.centerX = c.centerX;
        record.sizeX = c.sizeX;
        record.rotation = c.rotation;
        record.centerY = -0.0; // the sign of a zero kept in the wide form too
        pads.Insert(record);
        pads.Sort();
        pads.VisitInOrder([&](const RoundedPad& pad) {
            EXPECT_EQ(pad.centerXThou, c.thousandthsX);
            EXPECT_EQ(std::signbit(pad.centerXThou), std::signbit(c.thousandthsX));
            EXPECT_EQ(pad.sizeXThou, c.thousandthsSize);
            EXPECT_EQ(std::signbit(pad.sizeXThou), std::signbit(c.thousandthsSize));
            EXPECT_EQ(pad.rotationDegrees, c.degrees);
            EXPECT_EQ(std::signbit(pad.rotationDegrees), std::signbit(c.degrees));
            EXPECT_TRUE(pad.centerYThou == 0 && std::signbit(pad.centerYThou));
        });
    }
}

// A large set where a few keys are alone with one other in their bucket:
// under the first key byte and deeper, each pair in both arrival orders. Every
// bucket of two must be sorted too.
TEST(PadSet, PiecesOfTwoInALargeSetAreSorted)
{
    std::vector<std::array<std::string, 3>> inserted;
    for (int i = 0; i < 70000; ++i) { // buckets of thousands under "A" and "R1" to "R8"
        std::string reference = "R";
        reference += std::to_string(1 + i % 8);
        reference += std::to_string(i);
        inserted.push_back({"A", reference, "1"});
    }
    const std::array<std::string, 3> pairs[] = {
        {"B", "U2", "1"},  {"B", "U1", "1"},  {"C", "U1", "1"}, {"C", "U2", "1"}, // alone under their first byte
        {"D", "U1", "2"},  {"D", "U1", "1"},                                      // told apart by the pin
        {"A", "R02", "1"}, {"A", "R01", "1"}, {"A", "R91", "1"}, {"A", "R92", "1"}, // alone under their digit
    };
    inserted.insert(inserted.end(), std::begin(pairs), std::end(pairs));

    PadSet pads;
    for (const auto& [net, reference, pin] : inserted)
        pads.Insert(Pad(net.c_str(), reference.c_str(), pin.c_str()));
    std::vector<std::string> expected;
    std::sort(inserted.begin(), inserted.end());
    for (const auto& [net, reference, pin] : inserted)
        expected.push_back(net + "/" + reference + "/" + pin + "@0");
    EXPECT_EQ(Visit(pads), expected);
}

// The visit against a plain stable sort of the same records, over texts drawn
// from a few bytes so that keys tie often, in and behind their first 24 bytes;
// enough records for the radix sort to part them several key bytes deep.
TEST(PadSet, AgreesWithAStableSortOfTheTexts)
{
    std::mt19937 random(20240611);
    const char alphabet[] = {'A', 'B', '_', '\x7F', '\x80', '\xFF'};
    auto text = [&](char* field, std::size_t maxLength) {
        std::size_t length = random() % (maxLength + 1);
        // Long shared beginnings push the differences behind the key.
        std::size_t shared = random() % 2 ? std::min<std::size_t>(length, 20) : 0;
        for (std::size_t k = 0; k < length; ++k)
            field[k] = k < shared ? 'S' : alphabet[random() % sizeof alphabet];
        field[length] = '\0';
    };
    struct Inserted {
        std::string net, reference, pin;
        int tag;
    };
    std::vector<Inserted> inserted;
    PadSet pads;
    PadRecord pad;
    pad.kind = PadKind::Surface;
    for (int i = 0; i < 100000; ++i) {
        text(pad.net, 30);
        text(pad.reference, 4);
        text(pad.pin, 3);
        pad.centerX = i;
        pads.Insert(pad);
        inserted.push_back({pad.net, pad.reference, pad.pin, i});
    }
    std::stable_sort(inserted.begin(), inserted.end(), [](const Inserted& a, const Inserted& b) {
        if (int c = std::strcmp(a.net.c_str(), b.net.c_str()))
            return c < 0;
        if (int c = std::strcmp(a.reference.c_str(), b.reference.c_str()))
            return c < 0;
        return std::strcmp(a.pin.c_str(), b.pin.c_str()) < 0;
    });
    std::vector<int> expected, visited;
    for (const Inserted& record : inserted)
        expected.push_back(record.tag);
    pads.Sort();
    pads.VisitInOrder([&](const RoundedPad& pad) { visited.push_back(static_cast<int>(pad.centerXThou / 1000)); });
    EXPECT_EQ(visited, expected);
}

} // namespace

namespace {

// A set that takes over another's records holds what one set given them all
// in turn holds: the same visit, equal keys in arrival order across the two,
// the same counts, and the first wide records Insert would have told. Sets
// sorted each on its own beforehand merge into the same order.
TEST(PadSet, AppendIsInsertingTheOtherSetsRecordsInTurn)
{
    for (bool sortedFirst : {false, true}) {
        SCOPED_TRACE(sortedFirst ? "both sorted before" : "neither sorted");
        std::mt19937 random(7);
        const std::string longNet(15, 'W');
        auto draw = [&](int tag) {
            const char* nets[] = {"A", "B", longNet.c_str(), ""};
            const char* pins[] = {"1", "2", "10000", "20000"};
            PadRecord pad = Pad(nets[random() % 4], random() % 2 ? "U1" : "R7", pins[random() % 4], tag);
            pad.kind = random() % 3 ? PadKind::Surface : PadKind::Through;
            return pad;
        };
        for (int split : {0, 1, 500, 2999, 3000}) {
            SCOPED_TRACE(split);
            PadSet whole, first, second;
            unsigned firstsInTurn = 0;
            for (int i = 0; i < 3000; ++i) {
                PadRecord pad = draw(i);
                unsigned told = whole.Insert(pad);
                if (i < split) {
                    first.Insert(pad);
                } else {
                    firstsInTurn |= told;
                    second.Insert(pad);
                }
            }
            const std::size_t surface = whole.Count(PadKind::Surface);
            if (sortedFirst) {
                first.Sort(std::stop_token());
                second.Sort(std::stop_token());
            }
            EXPECT_EQ(first.Append(std::move(second)), firstsInTurn);
            EXPECT_EQ(second.Size(), 0u);
            EXPECT_EQ(first.Size(), whole.Size());
            EXPECT_EQ(first.Count(PadKind::Surface), surface);
            // Merged orders need no sort of their own.
            EXPECT_EQ(Visit(first), Visit(whole));
            // A record inserted behind the appended ones still comes last among equals.
            first.Insert(Pad("A", "U1", "1", 5000));
            whole.Insert(Pad("A", "U1", "1", 5000));
            auto arrivals = [](const PadSet& pads) {
                std::vector<int> tags;
                pads.VisitInArrival([&](const RoundedPad& pad) { tags.push_back(static_cast<int>(pad.centerXThou)); });
                return tags;
            };
            const std::vector<int> arrived = arrivals(whole);
            EXPECT_EQ(arrivals(first), arrived);
            EXPECT_EQ(Visit(first), Visit(whole));
            // A range of the arrival order starts in whichever block, the other set's first ones too.
            const std::size_t size = arrived.size();
            for (auto [from, to] : {std::pair<std::size_t, std::size_t>{0, size}, {0, 0}, {size, size},
                                    {size - 1, size}, {1, size / 2}, {size / 2, size}, {2999, 3000}}) {
                std::vector<int> tags;
                first.VisitInArrival(from, to,
                                     [&](const RoundedPad& pad) { tags.push_back(static_cast<int>(pad.centerXThou)); });
                EXPECT_EQ(tags, std::vector<int>(arrived.begin() + static_cast<std::ptrdiff_t>(from),
                                                 arrived.begin() + static_cast<std::ptrdiff_t>(to)))
                    << from << " to " << to;
            }
            if (split > 0) {
                std::vector<int> tags;
                first.VisitInArrival(static_cast<std::size_t>(split) - 1, static_cast<std::size_t>(split) + 1,
                                     [&](const RoundedPad& pad) { tags.push_back(static_cast<int>(pad.centerXThou)); });
                EXPECT_EQ(tags, (std::vector<int>{arrived[static_cast<std::size_t>(split) - 1],
                                                  arrived[static_cast<std::size_t>(split)]}))
                    << "across the two sets' records";
            }
        }
    }
}

// A sort on one thread asked to stop leaves the set unsorted, so that the
// next Sort does the whole of it.
TEST(PadSet, ASortGivenUpLeavesTheSetToBeSortedAgain)
{
    PadSet given, whole;
    for (int i = 0; i < 2000; ++i) {
        char net[16], reference[16];
        std::snprintf(net, sizeof net, "N%d", (i * 7919) % 613);
        std::snprintf(reference, sizeof reference, "U%d", i % 37);
        given.Insert(Pad(net, reference, "1", i));
        whole.Insert(Pad(net, reference, "1", i));
    }
    std::stop_source stop;
    stop.request_stop();
    given.Sort(stop.get_token());
    EXPECT_EQ(Visit(given), Visit(whole));
}

// Sorted sets appended keep two orders, walked together: the same visit as
// one set given all, from any place to any other, and the same nets.
TEST(PadSet, SortedSetsAppendedVisitAsOneOrder)
{
    std::mt19937 random(11);
    const std::string longNet(15, 'Q');
    for (auto [firstCount, secondCount] : {std::pair{15000, 17000}, std::pair{30000, 20}, std::pair{1, 20000}}) {
        SCOPED_TRACE(testing::Message() << firstCount << " and " << secondCount);
        PadSet whole, first, second;
        for (int i = 0; i < firstCount + secondCount; ++i) {
            char net[32], reference[16], pin[16];
            std::snprintf(net, sizeof net, "%s%u", random() % 8 == 0 ? longNet.c_str() : "N",
                          static_cast<unsigned>(random() % 5000));
            std::snprintf(reference, sizeof reference, "U%u", static_cast<unsigned>(random() % 300));
            std::snprintf(pin, sizeof pin, "%u", static_cast<unsigned>(random() % 40));
            const PadRecord pad = Pad(net, reference, pin, i);
            whole.Insert(pad);
            (i < firstCount ? first : second).Insert(pad);
        }
        first.Sort(std::stop_token());
        second.Sort(std::stop_token());
        first.Append(std::move(second));
        const std::vector<std::string> all = Visit(whole);
        EXPECT_EQ(Visit(first), all);
        EXPECT_EQ(first.CountNets().Total(), whole.CountNets().Total());
        // Stretches as the writers take them, starting anywhere.
        const std::size_t size = all.size();
        for (auto [from, to] : {std::pair<std::size_t, std::size_t>{0, 1}, {size - 1, size}, {size / 3, size / 3 * 2},
                                {4095, 8192}, {0, size}}) {
            std::vector<std::string> seen;
            first.VisitInOrder(from, to, [&](const RoundedPad& pad) { seen.push_back(Described(pad)); });
            EXPECT_EQ(seen, std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                                     all.begin() + static_cast<std::ptrdiff_t>(to)))
                << from << " to " << to;
        }
    }
}

} // namespace
