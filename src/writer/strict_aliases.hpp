// The aliases of the names the strict columns cannot write as they are, and the true values of clipped numbers.
#pragma once

#include "pads/pad_set.hpp"
#include "platform/text_output.hpp"
#include "writer/strict_names.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Worked out from a sorted set in one pass before a byte is written; the
// texts view the set's and stay valid as long as it. Lookups are const and
// may run on several threads at once.
class StrictAliases {
public:
    // Empty when every record can be written, or why not: more aliases than
    // their forms number, a coordinate the columns cannot hold.
    std::string Build(const PadSet& pads);

    // What each field of a record is written as; room for the alias.
    std::string_view NetAsWritten(std::string_view net, char (&room)[kStrictNetWidth]) const;
    std::string_view ReferenceAsWritten(std::string_view reference, char (&room)[kStrictReferenceWidth]) const;
    std::string_view PinAsWritten(std::string_view reference, std::string_view pin,
                                  char (&room)[kStrictPinWidth]) const;

    // The alias lines, each ending in a line feed: nets, references, pins, clipped values.
    void WriteDeclarations(TextOutput& output) const;

    // What the strict columns changed, for the summary: the aliases of each
    // kind, the generated pin names written in the strict form (.001 for .#001),
    // the sizes and holes written 9999.
    struct Counts {
        std::size_t nets, references, pins, generatedPins, clippedValues;
    };
    Counts Changed() const;

private:
    struct ReferenceAlias {
        std::string_view original;
        std::array<char, kStrictReferenceWidth> alias;
        std::uint8_t length;
    };
    struct PinAlias {
        std::string_view reference;
        std::string_view original;
        std::array<char, kStrictPinWidth> alias;
    };
    // The record's original reference and pin and its true sizes and hole.
    struct Clip {
        std::string_view reference;
        std::string_view pin;
        double sizeXThou;
        double sizeYThou;
        double holeThou;
        bool through;
    };

    struct Gathered;
    static void Gather(const PadSet& pads, std::size_t first, std::size_t last, Gathered& gathered);
    std::string NumberReferences(std::vector<std::string_view>& needing, std::vector<std::string_view>& asIs);
    std::string NumberPins(std::vector<PinAlias>& needing, std::vector<PinAlias>& asIs);

    std::vector<std::string_view> nets_; // aliased nets in output order: NNAME1 is the first
    std::vector<ReferenceAlias> references_; // by original
    std::vector<PinAlias> pins_;             // by reference, then original
    std::vector<Clip> clips_;                // in output order
    std::size_t generatedPins_ = 0;
};

// A size or hole that its four columns hold as the record writes it.
inline bool FitsFourColumns(double whole)
{
    return whole > -1000 && whole < 10000;
}
