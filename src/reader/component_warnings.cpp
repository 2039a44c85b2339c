// The warnings of the component section: what each checks, and what it tells.
#include "reader/component_warnings.hpp"

#include "diagnostics/diagnostic_text.hpp"
#include "diagnostics/near_miss.hpp"
#include "reader/byte_location.hpp"

#include "reader/white_space.hpp"

#include <cmath>
#include <cstring>

namespace {

// "p1", "Pl", "PI" and "P1 ": a P1 typed wrong; not P2 to P9, which real files carry.
bool LooksLikeP1(const char* name)
{
    // A P followed by l, I, i or | is taken as a misspelt P1, and so is a lowercase p1. An
    // uppercase P1 counts only when blanks trail it: "P1 " leaves rest "1" with name[2] a blank,
    // which is true, while a bare "P1" ends at name[2] and gives false.
    if (name[0] != 'P' && name[0] != 'p')
        return false;
    std::string_view rest(name + 1);
    while (!rest.empty() && IsWhiteSpace(rest.back()))
        rest.remove_suffix(1);
    return rest == "l" || rest == "I" || rest == "i" || rest == "|" || (rest == "1" && name[0] == 'p') ||
           (rest == "1" && name[2] != '\0');
}

} // namespace

// With no diagnostics it returns before counting, so part_.told stays untouched. With diagnostics,
// told rises even when the cap hides the warning, so a part whose warnings are all capped still
// counts as having told something.
bool ComponentWarnings::Shown(Warning kind)
{
    if (!diagnostics_)
        return false;
    ++part_.told;
    return diagnostics_->CountWithinCap(kind);
}

SourceLocation ComponentWarnings::Locate(const char* at) const
{
    return ::Locate(reader_, at);
}

// Walks back from the byte before the value to the colon, or to the line's start, then back by the
// name's length, taking the name as written right in front of its colon. For example, with "Layer:
// Top" and value at 'T', the colon is at 5 and the name "Layer" starts at 0.
const char* ComponentWarnings::NameStart(const char* value) const
{
    const char* colon = value - 1;
    while (colon > reader_.line && *colon != ':')
        --colon;
    return colon - std::strlen(reader_.param.name);
}

// Only the first name on a Component:: line that looks like P1 is kept.
void ComponentWarnings::OtherComponentParameter(const char* value)
{
    if (!misspeltP1_ && LooksLikeP1(reader_.param.name))
        misspeltP1_ = NameStart(value);
}

void ComponentWarnings::ComponentOpened(const char (&reference)[kPinFieldSize], std::size_t referenceLength,
                                        const PadSet& pads)
{
    // A component that did get a reference makes any misspelt name seen on its line moot.
    misspeltP1_ = nullptr;
    part_.pins.OpenComponent(reference, referenceLength, reader_.lineNumber, pads);
}

void ComponentWarnings::ComponentWithoutReferenceOpened(const char* line)
{
    // The place is located now, while the line is in the buffer; the warning itself waits until
    // the component ends and its dropped pads are known. It points at the misspelt name where
    // there is one, else at the line.
    unreadAt_ = Locate(misspeltP1_ ? misspeltP1_ : line);
    unreadMisspelt_ = misspeltP1_ != nullptr;
    misspeltP1_ = nullptr;
}

void ComponentWarnings::ComponentWithoutReferenceEnded(std::uint64_t droppedPads)
{
    // A component without P1 and without dropped pads tells nothing and is not counted. With
    // droppedPads 1 the text reads "its 1 pad is".
    if (droppedPads == 0 || !Shown(Warning::ComponentWithoutReference))
        return;
    DiagnosticText text;
    text << "component without P1: its " << droppedPads << (droppedPads == 1 ? " pad is" : " pads are")
         << " not converted";
    diagnostics_->Warn(unreadAt_, text.View());
    if (unreadMisspelt_)
        diagnostics_->NoteOnce(unreadAt_, "this name looks like a misspelt P1, the component's reference");
}

void ComponentWarnings::PadOutsideComponent(const char* line)
{
    if (Shown(Warning::PadOutsideComponent))
        diagnostics_->Warn(Locate(line), "pad outside any component is not converted");
}

void ComponentWarnings::UnknownPadParameter(const char* value, std::span<const std::string_view> known)
{
    if (!Shown(Warning::UnknownPadParameter))
        return;
    std::string_view name(reader_.param.name);
    DiagnosticText text;
    text << "Pad:: parameter ";
    text.Quoted(name);
    text << " is not read";
    // An empty guess from NearMiss means no known name was close enough, so nothing is suggested.
    if (std::string_view guess = NearMiss(name, known); !guess.empty())
        text << "; did you mean '" << guess << "'?";
    SourceLocation at = Locate(NameStart(value));
    diagnostics_->Warn(at, text.View());
    if (name.find_first_of(" \t") != std::string_view::npos)
        diagnostics_->NoteOnce(at, "the name holds a blank: the text in front of it may be a value with blanks, "
                                   "which needs double quotes, as in Layer: \"Top Copper\"");
}

void ComponentWarnings::RecordedPad(const PadRecord& pad, const PadLineFacts& line, std::size_t pinLength,
                                    const PadSet& pads)
{
    // The hole counts as 0 when it is below half a thousandth: 0.0004 gives 0.4 and warns, while
    // 0.0005 gives 0.5 and does not. Shown is called last, so only a pad that fails the test is
    // counted.
    if (pad.kind == PadKind::Through && std::abs(pad.holeDiameter) * 1000.0 < 0.5 &&
        Shown(Warning::ThroughPadWithoutHole)) {
        diagnostics_->Warn(Locate(line.typeAt),
                           line.hasHole ? "through-hole pad with a hole that rounds to 0: its record gets "
                                          "drill diameter 0 (D0000)"
                                        : "through-hole pad without Hole: its record gets drill diameter 0 "
                                          "(D0000)");
    }
    if (line.rotationInTurns && Shown(Warning::RotationInTurns))
        WarnRotationInTurns(line);
    if (!line.copperLayerMeant.empty() && Shown(Warning::LayerNearCopper))
        WarnLayerNearCopper(line);
    // The net's length and place are this line's only when it has a Signal.
    std::string_view net(pad.net, pad.net[0] == '\0' ? 0 : line.netLength);
    // Pins are followed on every recorded pad, whether or not any warning is shown, since a later
    // pad is compared against them.
    PinNets::Conflict conflict = part_.pins.Recorded(pad.pin, pinLength, net, reader_.lineNumber, pads);
    if (!conflict.found)
        return;
    // Which of the two kinds is counted depends on sameNet, and each has its own cap.
    if (conflict.sameNet ? Shown(Warning::PinWrittenTwice) : Shown(Warning::PinOnTwoNets))
        WarnPinMetAgain(pad, conflict, line);
}

void ComponentWarnings::WarnPinMetAgain(const PadRecord& pad, const PinNets::Conflict& conflict,
                                        const PadLineFacts& line)
{
    DiagnosticText text;
    text << "pin ";
    text.Escaped(pad.reference) << "-";
    text.Escaped(pad.pin);
    if (conflict.sameNet) {
        text << " is written twice on net ";
        text.Quoted(pad.net);
        text << (conflict.otherComponent ? ", here and in another component of the same reference"
                                         : ", here and on an earlier pad")
             << ": a tester cannot tell the two records apart";
    } else {
        text << " is on net ";
        text.Quoted(pad.net);
        text << " here and on net ";
        text.Quoted(conflict.otherNet);
        if (conflict.otherComponent)
            text << " in another component of the same reference";
    }
    // Only a pad with a Signal is followed, so the line has one.
    diagnostics_->Warn(Locate(line.netAt), text.View());
    // The earlier line is no longer in the buffer: its place alone, as "previous definition is here".
    DiagnosticText earlier;
    // For a pin in an earlier component of the same reference, the note points at where that
    // component begins.
    if (conflict.otherComponent) {
        earlier << "the component of the same reference with pin ";
        earlier.Escaped(pad.pin) << " on net ";
        earlier.Quoted(conflict.otherNet);
        earlier << " begins here";
    } else {
        earlier << "pin ";
        earlier.Escaped(pad.pin) << " is on net ";
        earlier.Quoted(conflict.otherNet);
        earlier << " here";
    }
    // Only the earlier line's number is kept, so the note points at its column 1.
    diagnostics_->Note(LineAndColumn(conflict.otherLine, 1), earlier.View());
}

void ComponentWarnings::WarnLayerNearCopper(const PadLineFacts& line)
{
    std::string_view written(line.layer);
    DiagnosticText text;
    text << "layer ";
    text.Quoted(written);
    text << " is no copper layer, so the pad has no side and its record gets access code A00; did you mean '"
         << line.copperLayerMeant << "'?";
    SourceLocation at = Locate(line.layerAt);
    diagnostics_->Warn(at, text.View());
    // A bare Layer: Top Copper reads as Top alone.
    std::string_view meant = line.copperLayerMeant;
    // With "Top" written and "Top Copper" meant, the size is 3 against 10, meant[3] is a blank and
    // the first word matches ignoring case, so the note applies. A layer value that already opens
    // with a double quote gets no note.
    const bool firstWordAlone = written.size() < meant.size() && meant[written.size()] == ' ' &&
                                EqualButCase(written, meant.substr(0, written.size()));
    if (!firstWordAlone || *line.layerAt == '"')
        return;
    DiagnosticText note;
    note << "a value with blanks needs double quotes, as in Layer: \"" << meant << "\"";
    diagnostics_->Note(at, note.View());
}

void ComponentWarnings::WarnRotationInTurns(const PadLineFacts& line)
{
    DiagnosticText text;
    // A rotation of 0.25 turns is reported as "0.25 turns, 90 degrees".
    text << "rotation without the degree mark counts in turns: " << line.rotationTurns << " turns, "
         << line.rotationTurns * 360.0 << " degrees";
    SourceLocation at = Locate(line.rotationAt);
    diagnostics_->Warn(at, text.View());
    diagnostics_->NoteOnce(at, "degrees are written with the degree sign, the byte 0xB0, right behind the number");
}
