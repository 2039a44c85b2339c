// Pad lines passed over, behind EndComp:: or in a component without P1: counted
// as the same line inside a component records, and never a reason to stop.
#include "app/run_driver.hpp"
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

const std::string kHead = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n";

struct Conversion {
    int status;
    std::string printed; // behind the banner
    std::string diagnostics;
    std::size_t records = 0;
};

Conversion Convert(const std::string& body)
{
    std::string printed, diagnostics;
    Console console(printed), errors(diagnostics);
    std::optional<std::string> output;
    Conversion run{ConvertBytes(kHead + body, "board.ipc", console, errors, output), "", diagnostics};
    run.printed = printed.substr(printed.find('\n') + 1);
    for (std::size_t at = 0; output && at < output->size(); at = output->find("\r\n", at) + 2) {
        if (output->compare(at, 3, "317") == 0 || output->compare(at, 3, "327") == 0)
            ++run.records;
    }
    run.diagnostics = diagnostics;
    return run;
}

std::size_t Occurrences(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct Case {
    const char* parameters; // behind "Pad::"
    std::size_t records;    // inside a component
    bool malformed;         // inside a component: the run stops at it
};

const Case kCases[] = {
    {" Type: S1 Center: 1,2", 1, false},
    {" Type: \"S1\" Center: 1mm,2mm", 1, false},
    {" Layer:\"Signals\" Type:S3 Center:1,2", 1, false},
    {" Center: 1,2 Type:\tS2", 1, false},
    {"Type: T2 Center: 1,2", 1, false},
    {" Type: T0 Center: 1,2", 0, false},
    {" Type: T3 Center: 1,2", 0, false},
    {" Center: 1,2", 0, false},
    // T0 and T3 leave the kind an earlier Type gave.
    {" Type: T0 Type: T1 Center: 1,2", 1, false},
    {" Type: T1 Type: T3 Center: 1,2", 1, false},
    {" SubType: S1 Center: 1,2", 0, false},
    // A byte that ends a number list ends its value: the next name begins behind it.
    {" Center: 1,2 Rotation: 90\xB0\xB0Type: S1", 1, false},
    {" Center: 1,2 Rotation: 90\xC2\xB0\xB0Type: S1", 1, false}, // the degree sign in UTF-8
    {" Center: 1,2 Size: 1mm\x01Type: S1", 1, false},
    // Type only as part of another name: "\xB0Type", "mm Type", "a  Type".
    {" Center: 1,2 Rotation: 90\xC3\xB0Type: S1", 0, false},
    {" Center: 1mm,2mm\rmm Type: S3", 0, false},
    {" Center: 1,2 Signal:\"x Pin: \"a  Type: S2", 0, false},
    // Lines the reader stops at inside a component, whatever their type.
    {" Type: S4 Center: 1,2", 0, true},
    {" Type: s1 Center: 1,2", 0, true},
    {" Type: S1", 0, true},
    {" Type: S1 Center: 1,2 Size: 1,2,3", 0, true},
    {" Type: S1 Center: 1e999,2", 0, true},
    {" Center: broken Type: S1", 0, true},
    // A name right behind a unit mark, in either form of the degree sign.
    {" Center: 1,2 Rotation: 90\xB0Type: S1", 0, true},
    {" Center: 1,2 Rotation: 90\xC2\xB0Type: S1", 0, true},
    {" Type: T0 Center: 1,2 Size: 1,2,3", 0, true},
    {" ", 0, true},
};

TEST(PassedOverPads, CountAsTheSameLineRecordsInsideAComponent)
{
    // A component with one record in front, so that no board here is without one.
    const std::string recorded = "Component:: P1: R1\nPad:: Type: S1 Center: 5,5 Pin: 1\nEndComp::\n";
    for (const Case& c : kCases) {
        const std::string pad = std::string("Pad::") + c.parameters + "\n";
        SCOPED_TRACE(pad);

        Conversion inside = Convert("Component:: P1: U1\n" + pad + "EndComp::\n");
        EXPECT_EQ(inside.status, c.malformed ? 2 : 1) << inside.printed;
        EXPECT_EQ(inside.records, c.records);

        // Passed over, the same line is counted, told nothing of its own and stops nothing.
        Conversion outside = Convert(recorded + pad + pad);
        EXPECT_EQ(outside.status, 1);
        EXPECT_EQ(outside.printed, "board.ipc created successfully\n");
        EXPECT_EQ(outside.records, 1u);
        EXPECT_EQ(Occurrences(outside.diagnostics, "warning: pad outside any component is not converted"),
                  2 * c.records);
        EXPECT_EQ(Occurrences(outside.diagnostics, "warning:"), 2 * c.records) << outside.diagnostics;

        Conversion unread = Convert(recorded + "Component:: Value: 10k\n" + pad + pad + "EndComp::\n");
        EXPECT_EQ(unread.status, 1);
        EXPECT_EQ(unread.records, 1u);
        std::string told = "warning: component without P1: its " + std::to_string(2 * c.records) + " pads are";
        EXPECT_EQ(Occurrences(unread.diagnostics, told), c.records == 0 ? 0u : 1u) << unread.diagnostics;
        EXPECT_EQ(Occurrences(unread.diagnostics, "warning:"), c.records == 0 ? 0u : 1u) << unread.diagnostics;
    }
}

} // namespace
