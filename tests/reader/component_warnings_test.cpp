// The warnings on components and pads that no parse error stops: which lines
// are told and which are not, through the whole conversion, in memory.
#include "app/run_driver.hpp"
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const std::string kHead = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n";

struct Diagnosed {
    std::string diagnostics;
    std::string netlist;
};

Diagnosed Convert(const std::string& body)
{
    std::string printed, diagnostics;
    Console console(printed), errors(diagnostics);
    std::optional<std::string> output;
    ConvertBytes(kHead + body, "board.ipc", console, errors, output);
    return {diagnostics, output.value_or("")};
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A Layer close to a copper layer's name is told with the name meant; other
// layer names, real ones among them, are not. Either way the pad has no side.
TEST(LayerNearCopper, IsToldWithTheNameMeant)
{
    const struct {
        const char* layer;
        const char* meant; // nullptr: not told
        bool quoteNote = false;
    } cases[] = {
        {"\"Top Coper\"", "Top Copper"},
        {"\"top copper\"", "Top Copper"},
        {"\"BOTTOM COPPER\"", "Bottom Copper"},
        {"\"Botom Coppr\"", "Bottom Copper"},
        {"\"TopCopper\"", "Top Copper"},
        {"Top", "Top Copper", true},
        {"bottom", "Bottom Copper", true},
        {"\"Bottom\"", "Bottom Copper"},
        {"\"Signals\"", nullptr},
        {"\"Top Silk\"", nullptr},
        {"\"Bottom Paste\"", nullptr},
        {"\"Top Solder\"", nullptr},
        {"Copper", nullptr},
        {"\"Inner Copper 1\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        Diagnosed run = Convert(std::string("Component:: P1: U1\nPad:: Type: S1 Center: 1,2 Layer: ") + c.layer +
                                " Pin: 1 Signal: A\nEndComp::\n");
        EXPECT_NE(run.netlist.find("PA00X"), std::string::npos) << run.netlist;
        if (!c.meant) {
            EXPECT_EQ(run.diagnostics, "");
            continue;
        }
        EXPECT_NE(run.diagnostics.find("board.pcb:5:35: warning: layer '"), std::string::npos) << run.diagnostics;
        EXPECT_NE(run.diagnostics.find("access code A00; did you mean '" + std::string(c.meant) + "'?\n"),
                  std::string::npos)
            << run.diagnostics;
        EXPECT_EQ(run.diagnostics.find("needs double quotes") != std::string::npos, c.quoteNote) << run.diagnostics;
    }
    // A pad that is not recorded has no record to warn of.
    EXPECT_EQ(Convert("Component:: P1: U1\nPad:: Type: T0 Center: 1,2 Layer: \"Top Coper\"\n"
                      "Pad:: Type: S1 Center: 1,2 Layer: \"Top Copper\" Pin: 2\nEndComp::\n")
                  .diagnostics,
              "");
}

// A reference and pin written twice is told at the second pad, with a note
// at the first; on two nets it is the pin-on-two-nets warning alone.
TEST(PinWrittenTwice, IsToldOncePerPairWithItsEarlierPlace)
{
    const struct {
        const char* name;
        std::string body;
        std::size_t twice;  // warnings of a pin written twice
        std::size_t twoNets; // warnings of a pin on two nets
        const char* note;    // the note at the earlier place, or nullptr
    } cases[] = {
        {"same net, one component",
         "Component:: P1: R1\nPad:: Type: S1 Center: 1,2 Pin: 1 Signal: A\n"
         "Pad:: Type: S1 Center: 3,2 Pin: 1 Signal: A\nEndComp::\n",
         1, 0, "board.pcb:5:1: note: pin 1 is on net 'A' here\n"},
        {"same net, two components of one reference",
         "Component:: P1: R1\nPad:: Type: S1 Center: 1,2 Pin: 1 Signal: A\nEndComp::\n"
         "Component:: P1: R1\nPad:: Type: S1 Center: 3,2 Pin: 1 Signal: A\nEndComp::\n",
         1, 0, "board.pcb:4:1: note: the component of the same reference with pin 1 on net 'A' begins here\n"},
        {"two nets: told as a pin on two nets only",
         "Component:: P1: R1\nPad:: Type: S1 Center: 1,2 Pin: 1 Signal: A\nEndComp::\n"
         "Component:: P1: R1\nPad:: Type: S1 Center: 3,2 Pin: 1 Signal: B\nEndComp::\n",
         0, 1, nullptr},
        {"three components: the second and the third each against the first",
         "Component:: P1: R1\nPad:: Type: S1 Center: 1,2 Pin: 1 Signal: A\nEndComp::\n"
         "Component:: P1: R1\nPad:: Type: S1 Center: 3,2 Pin: 1 Signal: A\nEndComp::\n"
         "Component:: P1: R1\nPad:: Type: S1 Center: 5,2 Pin: 1 Signal: A\nEndComp::\n",
         2, 0, nullptr},
        {"generated names of two components of one reference",
         "Component:: P1: R1\nPad:: Type: S1 Center: 1,2 Signal: A\nEndComp::\n"
         "Component:: P1: R1\nPad:: Type: S1 Center: 3,2 Signal: A\nEndComp::\n",
         1, 0, nullptr},
        {"other references, other pins, no net: not told",
         "Component:: P1: R1\nPad:: Type: S1 Center: 1,2 Pin: 1 Signal: A\nPad:: Type: S1 Center: 1,2 Pin: 2 "
         "Signal: A\nPad:: Type: S1 Center: 1,2 Pin: 3\nPad:: Type: S1 Center: 1,2 Pin: 3\nEndComp::\n"
         "Component:: P1: R2\nPad:: Type: S1 Center: 3,2 Pin: 1 Signal: A\nEndComp::\n",
         0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnosed run = Convert(c.body);
        EXPECT_EQ(Count(run.diagnostics, ": a tester cannot tell the two records apart\n"), c.twice) << run.diagnostics;
        EXPECT_EQ(Count(run.diagnostics, "' here and on net '"), c.twoNets) << run.diagnostics;
        if (c.note) {
            EXPECT_NE(run.diagnostics.find(c.note), std::string::npos) << run.diagnostics;
        }
    }
}

} // namespace
