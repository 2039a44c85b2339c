// Working out the aliases and clipped values in one pass over the sorted set, and declaring them.
#include "writer/strict_aliases.hpp"

#include "pads/generated_pin_name.hpp"
#include "pads/record_field.hpp"
#include "writer/halves_on_two_threads.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <tuple>

namespace {

constexpr std::size_t kLineWidth = 80;
// "NNAME" and five digits fill the alias's columns 4 to 13.
constexpr std::size_t kMostNetAliases = 99999;
constexpr std::size_t kNetAliasColumns = 10;

// The generated name of a pad without Pin, which the strict columns write in their own form.
bool IsGeneratedPin(std::string_view pin)
{
    std::uint32_t k = DefaultGeneratedPinNumber(pin);
    return k != 0 && k <= kMostStrictGeneratedPins;
}

// Appends the whole-number digits of value; a huge one in exponent form.
void AppendNumber(std::string& line, double value)
{
    char digits[32] = {};
    auto end = std::fabs(value) < 1e15 ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed)
                                       : std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, end.ptr);
}

// Writes name escaped behind the prefix of its first line, and behind the
// prefix of the later lines as far as it needs them: each line at most 80
// columns, an escape never cut, each line ending in a line feed (the output writes CR LF).
void WriteNameLines(TextOutput& output, std::string_view firstPrefix, std::string_view laterPrefix,
                    std::string_view name, bool escapeBlank)
{
    std::string line(firstPrefix);
    ForEachEscaped(name, escapeBlank, [&](std::string_view piece) {
        if (line.size() + piece.size() > kLineWidth) {
            line.append("\n");
            output.Write(line);
            line.assign(laterPrefix);
        }
        line.append(piece);
    });
    line.append("\n");
    output.Write(line);
}

} // namespace

// What one stretch of the order needs declared, gathered on one thread.
struct StrictAliases::Gathered {
    std::vector<std::string_view> nets; // in order, each once
    std::vector<std::string_view> referencesNeeding;
    std::vector<std::string_view> referencesAsIs; // only those with "$", the one byte an alias has
    std::vector<PinAlias> pinsNeeding;
    std::vector<PinAlias> pinsAsIs; // only those that begin with "$", as a pin's alias does
    std::vector<Clip> clips;
    std::size_t generatedPins = 0;
    bool tooFar = false;
};

void StrictAliases::Gather(const PadSet& pads, std::size_t first, std::size_t last, Gathered& gathered)
{
    bool firstRecord = true;
    std::string_view lastNet;
    constexpr unsigned kClipped = BitOf(RecordField::Size) | BitOf(RecordField::Hole);
    pads.VisitInOrder(first, last, [&](const RoundedPad& pad) {
        // The records of one net come together, in the order of the nets.
        if (firstRecord || pad.net != lastNet) {
            firstRecord = false;
            lastNet = pad.net;
            if (!pad.net.empty() && !IsStrictNet(pad.net))
                gathered.nets.push_back(pad.net);
        }
        // A component's records mostly come together within a net: each reference once a run.
        auto addOnce = [](std::vector<std::string_view>& references, std::string_view reference) {
            if (references.empty() || references.back() != reference)
                references.push_back(reference);
        };
        if (!IsStrictName(pad.reference, kStrictReferenceWidth))
            addOnce(gathered.referencesNeeding, pad.reference);
        else if (pad.reference.find('$') != std::string_view::npos)
            addOnce(gathered.referencesAsIs, pad.reference);
        if (IsGeneratedPin(pad.pin))
            ++gathered.generatedPins;
        else if (!IsStrictName(pad.pin, kStrictPinWidth))
            gathered.pinsNeeding.push_back({pad.reference, pad.pin, {}});
        else if (pad.pin[0] == '$')
            gathered.pinsAsIs.push_back({pad.reference, pad.pin, {}});
        if (pad.wideFields != 0) [[unlikely]] {
            gathered.tooFar = gathered.tooFar || (pad.wideFields & BitOf(RecordField::Coordinate)) != 0;
            if ((pad.wideFields & kClipped) != 0)
                gathered.clips.push_back({pad.reference, pad.pin, pad.sizeXThou, pad.sizeYThou, pad.holeDiameterThou,
                                          pad.kind == PadKind::Through});
        }
    });
}

std::string StrictAliases::Build(const PadSet& pads)
{
    // A large set is gathered in two halves, the second on another thread.
    constexpr std::size_t kLeastForTwoThreads = 1 << 14;
    Gathered first;
    Gathered second;
    const bool apart = HalvesOnTwoThreads(
        SecondHalfFrom(pads.Size(), kLeastForTwoThreads), pads.Size(),
        [&](std::size_t from, std::size_t to, bool) { Gather(pads, from, to, first); },
        [&](std::size_t from, std::size_t to) { Gather(pads, from, to, second); });
    if (apart) {
        // A net that spans the halves is gathered by both.
        auto nets = second.nets.begin();
        if (nets != second.nets.end() && !first.nets.empty() && *nets == first.nets.back())
            ++nets;
        first.nets.insert(first.nets.end(), nets, second.nets.end());
        auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
        append(first.referencesNeeding, second.referencesNeeding);
        append(first.referencesAsIs, second.referencesAsIs);
        append(first.pinsNeeding, second.pinsNeeding);
        append(first.pinsAsIs, second.pinsAsIs);
        append(first.clips, second.clips);
        first.tooFar = first.tooFar || second.tooFar;
        first.generatedPins += second.generatedPins;
    }
    generatedPins_ = first.generatedPins;
    nets_ = std::move(first.nets);
    clips_ = std::move(first.clips);
    references_.clear();
    pins_.clear();
    if (first.tooFar)
        return "a pad's centre is 1 m or more from the origin, beyond the columns of its coordinates";
    if (nets_.size() > kMostNetAliases)
        return "more than 99999 nets need an alias, and NNAME99999 is the last that fits its columns";
    if (std::string refusal = NumberReferences(first.referencesNeeding, first.referencesAsIs); !refusal.empty())
        return refusal;
    return NumberPins(first.pinsNeeding, first.pinsAsIs);
}

std::string StrictAliases::NumberReferences(std::vector<std::string_view>& needing,
                                            std::vector<std::string_view>& asIs)
{
    std::ranges::sort(needing);
    needing.erase(std::unique(needing.begin(), needing.end()), needing.end());
    std::ranges::sort(asIs);
    references_.reserve(needing.size());
    std::uint32_t sequence = 1;
    for (std::string_view original : needing) {
        ReferenceAlias& alias = references_.emplace_back(ReferenceAlias{original, {}, 0});
        // An alias never takes the name of a reference written as it is.
        do {
            alias.length = static_cast<std::uint8_t>(FormatReferenceAlias(original, sequence++, alias.alias.data()));
            if (alias.length == 0)
                return "more than 99999 references need an alias, and $99999 is the last that fits their columns";
        } while (std::ranges::binary_search(asIs, std::string_view(alias.alias.data(), alias.length)));
    }
    return {};
}

std::string StrictAliases::NumberPins(std::vector<PinAlias>& needing, std::vector<PinAlias>& asIs)
{
    auto key = [](const PinAlias& pin) { return std::tie(pin.reference, pin.original); };
    auto byKey = [&](const PinAlias& a, const PinAlias& b) { return key(a) < key(b); };
    auto sameKey = [&](const PinAlias& a, const PinAlias& b) { return key(a) == key(b); };
    std::ranges::sort(needing, byKey);
    needing.erase(std::unique(needing.begin(), needing.end(), sameKey), needing.end());
    std::ranges::sort(asIs, byKey);
    std::uint32_t sequence = 1;
    std::string_view reference;
    for (PinAlias& pin : needing) {
        // Numbered within each component, never as a pin of it written as it is.
        if (&pin == &needing.front() || pin.reference != reference) {
            reference = pin.reference;
            sequence = 1;
        }
        do {
            if (!FormatPinAlias(sequence++, pin.alias.data()))
                return "a component has more than 999 pins that need an alias, and $999 is the last";
        } while (std::ranges::binary_search(asIs, PinAlias{pin.reference, {pin.alias.data(), kStrictPinWidth}, {}},
                                            byKey));
    }
    pins_ = std::move(needing);
    return {};
}

std::string_view StrictAliases::NetAsWritten(std::string_view net, char (&room)[kStrictNetWidth]) const
{
    if (net.empty())
        return "N/C";
    if (IsStrictNet(net))
        return net;
    auto found = std::ranges::lower_bound(nets_, net);
    std::size_t number = static_cast<std::size_t>(found - nets_.begin()) + 1;
    char* end = std::copy_n("NNAME", 5, room);
    end = std::to_chars(end, room + sizeof room, number).ptr;
    return {room, static_cast<std::size_t>(end - room)};
}

std::string_view StrictAliases::ReferenceAsWritten(std::string_view reference,
                                                   char (&room)[kStrictReferenceWidth]) const
{
    if (IsStrictName(reference, kStrictReferenceWidth))
        return reference;
    auto found = std::ranges::lower_bound(references_, reference, {}, &ReferenceAlias::original);
    std::copy_n(found->alias.data(), found->length, room);
    return {room, found->length};
}

std::string_view StrictAliases::PinAsWritten(std::string_view reference, std::string_view pin,
                                             char (&room)[kStrictPinWidth]) const
{
    if (IsGeneratedPin(pin)) {
        FormatStrictGeneratedPin(DefaultGeneratedPinNumber(pin), room);
        return {room, sizeof room};
    }
    if (IsStrictName(pin, kStrictPinWidth))
        return pin;
    auto key = [](const PinAlias& alias) { return std::tie(alias.reference, alias.original); };
    auto found = std::ranges::lower_bound(pins_, std::tie(reference, pin), {}, key);
    std::copy_n(found->alias.data(), kStrictPinWidth, room);
    return {room, sizeof room};
}

void StrictAliases::WriteDeclarations(TextOutput& output) const
{
    // P  NNAME<n> in columns 4 to 13, a blank, the name from column 15.
    for (std::size_t i = 0; i < nets_.size(); ++i) {
        std::string alias = "NNAME";
        alias.append(std::to_string(i + 1));
        alias.resize(kNetAliasColumns, ' ');
        std::string first = "P  ";
        first.append(alias).append(" ");
        std::string later = "C  ";
        later.append(alias).append(" ");
        WriteNameLines(output, first, later, nets_[i], false);
    }
    // C  REF <alias> <original>
    for (const ReferenceAlias& reference : references_) {
        std::string prefix = "C  REF ";
        prefix.append(reference.alias.data(), reference.length).append(" ");
        WriteNameLines(output, prefix, prefix, reference.original, true);
    }
    // C  PIN <reference as written> <alias> <original>
    char referenceRoom[kStrictReferenceWidth];
    for (const PinAlias& pin : pins_) {
        std::string prefix = "C  PIN ";
        prefix.append(ReferenceAsWritten(pin.reference, referenceRoom)).append(" ");
        prefix.append(pin.alias.data(), kStrictPinWidth).append(" ");
        WriteNameLines(output, prefix, prefix, pin.original, true);
    }
    // C  CLIP <reference as written> <pin as written> D|X|Y <true value>, in thousandths of a millimetre
    char pinRoom[kStrictPinWidth];
    for (const Clip& clip : clips_) {
        std::string prefix = "C  CLIP ";
        prefix.append(ReferenceAsWritten(clip.reference, referenceRoom)).append(" ");
        prefix.append(PinAsWritten(clip.reference, clip.pin, pinRoom)).append(" ");
        auto line = [&](char field, double value) {
            if (FitsFourColumns(value))
                return;
            std::string text = prefix;
            text.push_back(field);
            text.push_back(' ');
            AppendNumber(text, value);
            text.append("\n");
            output.Write(text);
        };
        if (clip.through)
            line('D', clip.holeThou);
        line('X', clip.sizeXThou);
        line('Y', clip.sizeYThou);
    }
}

StrictAliases::Counts StrictAliases::Changed() const
{
    std::size_t clipped = 0;
    for (const Clip& clip : clips_)
        clipped += (clip.through && !FitsFourColumns(clip.holeThou)) + !FitsFourColumns(clip.sizeXThou) +
                   !FitsFourColumns(clip.sizeYThou);
    return {nets_.size(), references_.size(), pins_.size(), generatedPins_, clipped};
}
