// What the strict columns cannot hold: a far centre, a through-hole pad without a drill, pins named as generated ones.
#include "reader/strict_pad_checks.hpp"

#include "pads/generated_pin_name.hpp"
#include "reader/strict_refusal.hpp"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// Six digits of thousandths: under 1 m either way as the record rounds it,
// half away from zero, so from 999999.5 thousandths on it does not fit.
bool FitsSixDigits(double millimetres)
{
    return std::fabs(millimetres * 1000.0) < 999999.5;
}

// The pieces appended in turn, which g++ 12's optimised build does not warn falsely about.
std::string Joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces)
        text.append(piece);
    return text;
}

std::string GeneratedName(std::uint32_t padNumber)
{
    char name[4];
    FormatStrictGeneratedPin(padNumber, name);
    return std::string(name, sizeof name);
}

} // namespace

void StrictPadChecks::ComponentOpened()
{
    generated_.clear();
    namedLikeGenerated_.clear();
}

void StrictPadChecks::Check(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t padNumber,
                            bool generated, const char* line, std::uint64_t lineNumber)
{
    if (!FitsSixDigits(pad.centerX) || !FitsSixDigits(pad.centerY))
        throw StrictRefusal("pad centre 1 m or more from the origin: its coordinates do not fit their sign and "
                            "six digits of thousandths, and a clamped one would move the probe",
                            facts.centerAt,
                            "move the board nearer its origin, or convert without --strict-columns",
                            "a pad's centre is 1 m or more from the origin");
    // A hole under half a thousandth rounds to 0.
    if (pad.kind == PadKind::Through && std::fabs(pad.holeDiameter * 1000.0) < 0.5)
        throw StrictRefusal(facts.hasHole ? "through-hole pad with a hole that rounds to 0: strict readers reject "
                                            "a through-hole record without a drill diameter"
                                          : "through-hole pad without Hole: strict readers reject a through-hole "
                                            "record without a drill diameter",
                            facts.hasHole ? facts.holeAt : facts.typeAt,
                            "give the pad its Hole, or make it a surface pad (Type: S1)",
                            "a through-hole pad has no hole");
    CheckPin(pad, facts, padNumber, generated, line, lineNumber);
}

void StrictPadChecks::CheckPin(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t padNumber,
                               bool generated, const char* line, std::uint64_t lineNumber)
{
    if (generated) {
        if (padNumber > kMostStrictGeneratedPins)
            throw StrictRefusal(Joined({"pad ", std::to_string(padNumber),
                                        " of its component has no Pin: generated pin names end at .ZZZ, that of pad ",
                                        std::to_string(kMostStrictGeneratedPins)}),
                                line, "give the component's pads Pin names, or split it",
                                "a component has more pads without Pin than generated names");
        for (const NamedLikeGenerated& named : namedLikeGenerated_) {
            if (named.padNumber == padNumber)
                throw StrictRefusal(Joined({"pad without Pin: its generated name ", GeneratedName(padNumber),
                                            " is the Pin of the pad at line ", std::to_string(named.line),
                                            " of the same component"}),
                                    line, "rename that pin, or give this pad a Pin",
                                    "a pin's name is also a generated one");
        }
        std::size_t word = padNumber / 64;
        if (generated_.size() <= word)
            generated_.resize(word + 1);
        generated_[word] |= std::uint64_t{1} << (padNumber % 64);
        return;
    }
    std::string_view pin(pad.pin, facts.pinLength);
    if (DefaultGeneratedPinNumber(pin) != 0)
        throw StrictRefusal("pin named as the default layout names a pad without Pin (\".#\" and a number): "
                            "--strict-columns writes generated names in another form and could not tell "
                            "this one from them",
                            facts.pinAt, "rename the pin", "a pin's name is also a generated one");
    std::uint32_t k = StrictGeneratedPinNumber(pin);
    if (k == 0)
        return;
    std::size_t word = k / 64;
    if (word < generated_.size() && (generated_[word] >> (k % 64) & 1) != 0)
        throw StrictRefusal(Joined({"pin ", std::string(pin), " is also the name generated for pad ", std::to_string(k),
                                    " of the same component, which has no Pin"}),
                            facts.pinAt, "rename the pin, or give that pad a Pin",
                            "a pin's name is also a generated one");
    namedLikeGenerated_.push_back({k, lineNumber});
}
