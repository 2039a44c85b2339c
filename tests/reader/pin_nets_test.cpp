// One pin met again, on two nets or on one: in one component, across the components of one reference, on boards of any size.
#include "reader/pin_nets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A text and a number behind it. Built by appending: g++ 12's optimised build
// warns falsely (-Wrestrict) on a literal added to a temporary string.
std::string Joined(std::string_view text, std::uint64_t number)
{
    std::string joined(text);
    joined += std::to_string(number);
    return joined;
}

// Feeds components and pads to a PinNets as the component section does, one
// line each, and tells each pad's conflict as text.
class Lines {
public:
    Lines() = default;
    // As for a large board: the tables start at a huge page.
    explicit Lines(bool plannedForMany)
    {
        if (plannedForMany) {
            pads_.PlanForManyRecords();
            pinNets_.PlanForManyReferences();
        }
    }

    // The line of the component.
    std::uint64_t Component(const std::string& reference)
    {
        char field[kPinFieldSize] = {};
        std::memcpy(field, reference.data(), reference.size());
        std::strcpy(record_.reference, field);
        pinNets_.OpenComponent(field, reference.size(), ++line_, pads_);
        return line_;
    }

    // "" when the pad meets no earlier one; else "A at 3" for an earlier pad at
    // line 3 on net A, "A in 3" for a pad on net A in the component at line 3,
    // and "=A at 3", "=A in 3" for one on the same net (the pin written twice).
    std::string Pad(const std::string& pin, const std::string& net = "")
    {
        std::memset(record_.pin, 0, sizeof record_.pin);
        std::memcpy(record_.pin, pin.data(), pin.size());
        std::strcpy(record_.net, net.c_str());
        pads_.Insert(record_);
        PinNets::Conflict conflict = pinNets_.Recorded(record_.pin, pin.size(), net, ++line_, pads_);
        if (!conflict.found)
            return "";
        std::string told = conflict.sameNet ? "=" : "";
        told += conflict.otherNet;
        told += conflict.otherComponent ? " in " : " at ";
        told += std::to_string(conflict.otherLine);
        return told;
    }

    std::uint64_t Line() const { return line_; }

private:
    PadSet pads_;
    PinNets pinNets_;
    PadRecord record_ = [] {
        PadRecord pad;
        pad.kind = PadKind::Surface;
        return pad;
    }();
    std::uint64_t line_ = 0;
};

// Within a component: the first pad of a pin with a net is the one compared,
// a pad without a net contradicts nothing, pins of the same name in other
// references are others.
TEST(PinNets, PinOnTwoNetsInOneComponent)
{
    Lines lines;
    lines.Component("U1");
    EXPECT_EQ(lines.Pad("1"), "");     // line 2
    EXPECT_EQ(lines.Pad("1", "A"), ""); // line 3
    EXPECT_EQ(lines.Pad("2", "A"), "");
    EXPECT_EQ(lines.Pad("1", "A"), "=A at 3");
    EXPECT_EQ(lines.Pad("1"), "");
    EXPECT_EQ(lines.Pad("1", "B"), "A at 3");
    EXPECT_EQ(lines.Pad("1", "C"), "A at 3");
    EXPECT_EQ(lines.Pad("10", "B"), "");
    lines.Component("U2");
    EXPECT_EQ(lines.Pad("1", "B"), "");
    EXPECT_EQ(lines.Pad("2", "B"), "");
}

// Each later component of a reference is checked against all the components
// of that reference before it, and against its own pads.
TEST(PinNets, PinOnTwoNetsAcrossTheComponentsOfOneReference)
{
    Lines lines;
    std::uint64_t first = lines.Component("U1");
    lines.Pad("1", "A");
    lines.Pad("2");
    std::uint64_t other = lines.Component("R1");
    lines.Pad("3", "C");
    std::uint64_t second = lines.Component("U1");
    EXPECT_EQ(lines.Pad("1", "A"), Joined("=A in ", first));
    EXPECT_EQ(lines.Pad("1", "B"), Joined("A in ", first));
    EXPECT_EQ(lines.Pad("2", "B"), ""); // the first had it without a net
    EXPECT_EQ(lines.Pad("3", "D"), ""); // R1's pin 3 is another pin
    std::uint64_t padOfFour = lines.Line() + 1;
    EXPECT_EQ(lines.Pad("4", "E"), "");
    EXPECT_EQ(lines.Pad("4", "F"), Joined("E at ", padOfFour));
    lines.Component("U1");
    EXPECT_EQ(lines.Pad("1", "C"), Joined("A in ", first));
    EXPECT_EQ(lines.Pad("2", "C"), Joined("B in ", second));
    EXPECT_EQ(lines.Pad("3", "C"), Joined("D in ", second));
    EXPECT_EQ(lines.Pad("4", "E"), Joined("=E in ", second));
    EXPECT_EQ(lines.Pad("5", "G"), "");
    lines.Component("R1");
    EXPECT_EQ(lines.Pad("3", "D"), Joined("C in ", other));
    EXPECT_EQ(lines.Pad("5", "H"), "");
}

// A component without records is no reference's first: the first with records is.
TEST(PinNets, TheFirstComponentWithRecordsStandsForItsReference)
{
    Lines lines;
    lines.Component("U1");
    std::uint64_t first = lines.Component("U1");
    lines.Pad("1", "A");
    lines.Component("U1");
    EXPECT_EQ(lines.Pad("1", "B"), Joined("A in ", first));
}

// Three components of one reference, the pin first in the second on one net
// and in the third on another: told whether the first has records or not.
TEST(PinNets, APinFirstSeenInTheSecondComponentOfThree)
{
    for (bool firstHasRecords : {true, false}) {
        SCOPED_TRACE(firstHasRecords ? "the first has a record" : "the first has none");
        Lines lines;
        lines.Component("U1");
        if (firstHasRecords)
            lines.Pad("1", "X");
        std::uint64_t second = lines.Component("U1");
        EXPECT_EQ(lines.Pad("7", "A"), "");
        lines.Component("U1");
        EXPECT_EQ(lines.Pad("7", "B"), Joined("A in ", second));
    }
}

// One component of many pads of one pin, then many components reusing its
// reference: each is checked against the first, and against those between.
TEST(PinNets, ManyComponentsOfOneReference)
{
    constexpr int kComponents = 3000;
    Lines lines;
    std::uint64_t first = lines.Component("U1");
    ASSERT_EQ(lines.Pad("P", "A"), "");
    for (int pad = 1; pad < kComponents; ++pad)
        ASSERT_EQ(lines.Pad("P", "A"), "=A at 2");
    // Each later component: P on A again, and one of Q0 to Q6, on N in the first
    // seven of them and on M in every one behind.
    std::vector<std::uint64_t> componentLines;
    for (int component = 0; component < kComponents; ++component) {
        componentLines.push_back(lines.Component("U1"));
        ASSERT_EQ(lines.Pad("P", "A"), Joined("=A in ", first)) << component;
        std::string expected = component < 7 ? "" : Joined("N in ", componentLines[component % 7]);
        ASSERT_EQ(lines.Pad(Joined("Q", component % 7), component < 7 ? "N" : "M"), expected) << component;
    }
    lines.Component("U1");
    EXPECT_EQ(lines.Pad("P", "B"), Joined("A in ", first));
}

// No count of references or of pins switches the check off.
TEST(PinNets, FoundFarBeyondAnyFixedSize)
{
    // Tables that grow from small ones or start large, as for a large board.
    for (bool plannedForMany : {false, true}) {
        SCOPED_TRACE(plannedForMany ? "planned for many" : "not planned");
        constexpr int kReferences = 30000;
        constexpr int kPins = 5000;
        Lines lines(plannedForMany);
        std::vector<std::uint64_t> componentLines;
        for (int reference = 0; reference < kReferences; ++reference) {
            componentLines.push_back(lines.Component(Joined("R", reference)));
            lines.Pad("1", Joined("N", reference));
        }
        std::uint64_t wide = lines.Component("U1");
        for (int pin = 0; pin < kPins; ++pin)
            ASSERT_EQ(lines.Pad(std::to_string(pin), Joined("N", pin)), "");
        std::uint64_t lastPad = lines.Line();
        EXPECT_EQ(lines.Pad(std::to_string(kPins - 1), "X"), Joined("N4999 at ", lastPad));

        lines.Component("R0");
        EXPECT_EQ(lines.Pad("1", "X"), Joined("N0 in ", componentLines.front()));
        lines.Component("R29999");
        EXPECT_EQ(lines.Pad("1", "N29999"), Joined("=N29999 in ", componentLines.back()));
        EXPECT_EQ(lines.Pad("1", "X"), Joined("N29999 in ", componentLines.back()));
        lines.Component("U1");
        EXPECT_EQ(lines.Pad("4000", "N4000"), Joined("=N4000 in ", wide));
        EXPECT_EQ(lines.Pad("4001", "X"), Joined("N4001 in ", wide));
        EXPECT_EQ(lines.Pad(std::to_string(kPins - 1), "Y"), Joined("N4999 in ", wide));
    }
}

// A component's pin table grows as it fills: every pin, the first one too,
// is still found behind each growth.
TEST(PinNets, EveryPinStaysFoundWhereTheTableGrows)
{
    // The table doubles at three quarters of 256 slots, then of 512.
    for (int pins : {191, 192, 193, 194, 383, 384, 385}) {
        SCOPED_TRACE(pins);
        Lines lines;
        lines.Component("U1");
        std::vector<std::uint64_t> padLines;
        for (int pin = 0; pin < pins; ++pin) {
            ASSERT_EQ(lines.Pad(std::to_string(pin), Joined("N", pin)), "");
            padLines.push_back(lines.Line());
        }
        for (int pin = 0; pin < pins; ++pin)
            ASSERT_EQ(lines.Pad(std::to_string(pin), "X"), Joined(Joined("N", pin) + " at ", padLines[pin])) << pin;
    }
}

} // namespace
