// Did-you-mean for parameter names: letter case, one or two edits, a last word.
#include "diagnostics/near_miss.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kKnown[] = {"Layer", "Type", "Center", "Rotation", "Size", "Hole", "Pin", "Signal"};

TEST(NearMiss, SuggestsTheCloseName)
{
    struct Case {
        std::string_view name;
        std::string_view meant;
    } const cases[] = {
        {"signal", "Signal"},      {"SIGNAL", "Signal"},   {"Signl", "Signal"},  {"Sginal", "Signal"},
        {"Hol", "Hole"},           {"Centre", "Center"},   {"Cnetre", "Center"}, {"Ctr", ""},      {"Rotaton", "Rotation"},
        {"Layer ", "Layer"},       {"Pn", "Pin"},          {"Copper Type", "Type"}, {"2 Size", "Size"},
        {"Pl", ""},                {"Via", ""},            {"Foo", ""},          {"Name", ""},
        {"Net", ""},               {"Shape", ""},          {"", ""},
        // One edit allowed up to four letters, two beyond.
        {"Halo", ""},              {"Lair", "Layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NearMiss(c.name, kKnown), c.meant);
    }
}

} // namespace
