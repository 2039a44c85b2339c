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
    // Worked example: 999.9994 mm gives 999999.4 thousandths and fits; 999.9995 mm gives 999999.5
    // and is refused.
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
    // The name is taken as all four bytes of the buffer, with no terminating zero looked for.
    char name[4];
    FormatStrictGeneratedPin(padNumber, name);
    return std::string(name, sizeof name);
}

// A reference and a pad number, as the tables of names know them.
std::string KeyOf(std::string_view reference, std::uint32_t padNumber)
{
    // A zero byte parts the reference from the number, so reference "R1" with pad 23 and "R12"
    // with pad 3 make different keys.
    std::string key(reference);
    key.push_back('\0');
    key.append(std::to_string(padNumber));
    return key;
}

constexpr const char* kNamedLikeGenerated = "a pin's name is also a generated one";

} // namespace

void StrictPadChecks::ComponentOpened(const PadSet& pads)
{
    // Records inserted from now on have insertion numbers at or above this one, which is how
    // CheckNamedLikeGenerated tells the open component from earlier ones of the same reference.
    componentFirst_ = pads.Size();
    // Serial numbers start at 1 with the first component; a NamedPad keeps one to tell the same
    // component from another.
    ++component_;
}

void StrictPadChecks::Check(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t padNumber, bool generated,
                            const char* line, std::uint64_t lineNumber, const PadSet& pads,
                            ComponentWarnings& warnings)
{
    // This check runs for every pad, generated or named, before the hole check.
    if (!FitsSixDigits(pad.centerX) || !FitsSixDigits(pad.centerY))
        throw StrictRefusal("pad centre 1 m or more from the origin: its coordinates do not fit their sign and "
                            "six digits of thousandths, and a clamped one would move the probe",
                            facts.centerAt,
                            "move the board nearer its origin, or convert without --strict-columns",
                            "a pad's centre is 1 m or more from the origin");
    // A hole under half a thousandth rounds to 0; a negative one reads as no drill either.
    if (pad.kind == PadKind::Through && pad.holeDiameter * 1000.0 < 0.5) {
        // Negative is told apart only for the wording; a hole between -0.5 and 0.5 thousandths is
        // reported as rounding to 0.
        const bool negative = facts.hasHole && pad.holeDiameter * 1000.0 <= -0.5;
        // The refusal points at the Hole value when one was given, else at the Type.
        throw StrictRefusal(!facts.hasHole ? "through-hole pad without Hole: strict readers reject a through-hole "
                                             "record without a drill diameter"
                            : negative     ? "through-hole pad with a negative hole: strict readers take a negative "
                                             "drill diameter for none, and reject a through-hole record without one"
                                           : "through-hole pad with a hole that rounds to 0: strict readers reject "
                                             "a through-hole record without a drill diameter",
                            facts.hasHole ? facts.holeAt : facts.typeAt,
                            "give the pad its Hole, or make it a surface pad (Type: S1)",
                            negative ? "a through-hole pad has a negative hole" : "a through-hole pad has no hole");
    }
    // A generated pad has no pin text of its own to check; it is checked against the pins already
    // named like its name.
    if (generated) {
        CheckGenerated(pad, padNumber, line, pads);
        return;
    }
    std::string_view pin(pad.pin, facts.pinLength);
    // A pin in the default generated form is refused whatever its number, because StartFollowing
    // reads that form as generated in the records.
    if (DefaultGeneratedPinNumber(pin) != 0)
        throw StrictRefusal("pin named as the default layout names a pad without Pin (\".#\" and a number): "
                            "--strict-columns writes generated names in another form and could not tell "
                            "this one from them",
                            facts.pinAt, "rename the pin", kNamedLikeGenerated);
    // k is the pad number that a strict-form name stands for; 0 means the pin is not in that form.
    if (std::uint32_t k = StrictGeneratedPinNumber(pin); k != 0)
        CheckNamedLikeGenerated(pad, facts, k, lineNumber, pads, warnings);
}

void StrictPadChecks::CheckGenerated(const PadRecord& pad, std::uint32_t padNumber, const char* line,
                                     const PadSet& pads)
{
    // Past kMostStrictGeneratedPins no name is left for this pad.
    if (padNumber > kMostStrictGeneratedPins)
        throw StrictRefusal(Joined({"pad ", std::to_string(padNumber),
                                    " of its component has no Pin: generated pin names end at .ZZZ, that of pad ",
                                    std::to_string(kMostStrictGeneratedPins)}),
                            line, "give the component's pads Pin names, or split it",
                            "a component has more pads without Pin than generated names");
    // Until some pin is named like a generated one, nothing is recorded; StartFollowing rebuilds
    // the table from pads when that first happens.
    if (!following_)
        return;
    std::string key = KeyOf(pad.reference, padNumber);
    // A pin that already holds this pad's generated name refuses the pad; the serial number tells
    // whether that pin is in the same component.
    if (auto named = named_.find(key); named != named_.end())
        throw StrictRefusal(Joined({"pad without Pin: its generated name ", GeneratedName(padNumber),
                                    " is the Pin of the pad at line ", std::to_string(named->second.line),
                                    named->second.component == component_
                                        ? " of the same component"
                                        : ", in another component of the same reference"}),
                            line, "rename that pin, or give this pad a Pin", kNamedLikeGenerated);
    // pads.Size(), taken before the insert, is this record's insertion number, counted as
    // StartFollowing counts them; emplace keeps the first record of a key.
    generated_.emplace(std::move(key), pads.Size());
}

void StrictPadChecks::CheckNamedLikeGenerated(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t k,
                                              std::uint64_t lineNumber, const PadSet& pads,
                                              ComponentWarnings& warnings)
{
    // On the first such pin, the generated names of records already in pads are collected before
    // this pin's key is looked up.
    if (!following_)
        StartFollowing(pads);
    std::string key = KeyOf(pad.reference, k);
    if (auto generated = generated_.find(key); generated != generated_.end()) {
        // An insertion at or past componentFirst_ lies in the open component; an earlier one is
        // traced back to its component's line through warnings.
        std::string where = generated->second >= componentFirst_
                                ? std::string("of the same component")
                                : Joined({"of the component of the same reference at line ",
                                          std::to_string(warnings.ComponentLineOf(generated->second, pads))});
        throw StrictRefusal(Joined({"pin ", std::string_view(pad.pin, facts.pinLength),
                                    " is also the name generated for pad ", std::to_string(k), " ", where,
                                    ", which has no Pin"}),
                            facts.pinAt, "rename the pin, or give that pad a Pin", kNamedLikeGenerated);
    }
    // emplace leaves an existing entry, so only the first pin of a key is kept.
    named_.emplace(std::move(key), NamedPad{lineNumber, component_});
}

void StrictPadChecks::StartFollowing(const PadSet& pads)
{
    following_ = true;
    // Every record advances the count, generated or not, so the numbers match the pads.Size()
    // values that CheckGenerated stores.
    std::uint64_t insertion = 0;
    pads.VisitInArrival([&](const RoundedPad& record) {
        // A real pin named so is refused, so only generated names read so.
        if (std::uint32_t k = DefaultGeneratedPinNumber(record.pin); k != 0)
            generated_.emplace(KeyOf(record.reference, k), insertion);
        ++insertion;
    });
}
