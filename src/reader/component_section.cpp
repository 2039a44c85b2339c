// The component and pad section: one pad record per recorded pad line.
#include "reader/component_section.hpp"

#include "diagnostics/diagnostic_text.hpp"
#include "diagnostics/diagnostics.hpp"
#include "diagnostics/near_miss.hpp"
#include "reader/byte_location.hpp"
#include "reader/parameter_loop.hpp"
#include "reader/parse_error.hpp"
#include "reader/pin_nets.hpp"
#include "reader/recorded_pad_type.hpp"
#include "reader/unit_conversion.hpp"
#include "reader/white_space.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The same as strcmp(field, literal) == 0 for a field with room for the literal
// and its zero byte; a compare of a known size needs no call and no strlen.
template <std::size_t FieldSize, std::size_t Size>
bool Equals(const char (&field)[FieldSize], const char (&literal)[Size])
{
    static_assert(Size <= FieldSize);
    return std::memcmp(field, literal, Size) == 0;
}

template <std::size_t Size>
bool NameIs(const ParamValue& param, const char (&name)[Size])
{
    return Equals(param.name, name);
}

// A text never cut short: one too long for its field stops the run. Returns its length.
template <std::size_t Size>
std::size_t CopyText(char (&field)[Size], const char* text, const char* value)
{
    std::size_t length = std::strlen(text);
    if (length >= Size)
        FatalParseError("text parameter", value, "a reference or a pin name holds at most 127 bytes");
    std::memcpy(field, text, length + 1);
    return length;
}

// Scans a numeric list that must hold between minCount and maxCount values.
std::size_t ParseCountedNumbers(ParamValue& param, const char* value, std::uint32_t minCount,
                                std::uint32_t maxCount, const char* countError)
{
    std::size_t consumed = param.ParseNumbers(value);
    if (param.count < minCount || param.count > maxCount)
        FatalParseError(countError, value);
    return consumed;
}

// type := ("S" "0".."3") | ("T" "0".."3"); T0 and T3 leave the kind as it was.
// True when the type set the kind.
bool ApplyPadType(PadRecord& pad, const char* type, const char* value)
{
    if ((type[0] != 'S' && type[0] != 'T') || type[1] < '0' || type[1] > '3' || type[2] != '\0')
        FatalParseError("unknown pad type", value,
                        "the pad types are S0 to S3 (surface) and T0 to T3 (through-hole), in capitals");
    if (type[0] == 'S')
        pad.kind = PadKind::Surface;
    else if (type[1] == '1' || type[1] == '2')
        pad.kind = PadKind::Through;
    else
        return false;
    return true;
}

constexpr std::string_view kPadParameters[] = {"Layer", "Type", "Center", "Rotation", "Size", "Hole", "Pin", "Signal"};

class ComponentReader {
public:
    ComponentReader(InputReader& reader, double defaultUnitScale, PadSet& pads)
        : reader_(reader), param_(reader.param), defaultUnitScale_(defaultUnitScale), pads_(pads),
          diagnostics_(reader.diagnostics)
    {
    }

    ComponentCounts Run()
    {
        while (reader_.ReadRecordLine()) {
            const char* line = reader_.line;
            if (HasKeyword(line, kComponentKeyword)) {
                if (ComponentOpen())
                    FatalParseError("nested components", line,
                                    "the component before this one has no EndComp:: line");
                EndUnreadComponent();
                ReadComponentLine(line);
            } else if (!ComponentOpen()) {
                // Pads outside a component are passed over unread, but counted
                // when their type would have had them recorded.
                if (unread_.open && HasKeyword(line, kEndCompKeyword))
                    EndUnreadComponent();
                else if (HasKeyword(line, kPadKeyword) && HasRecordedPadType(line + kPadKeyword.size()))
                    PadNotRead(line);
            } else if (HasKeyword(line, kEndCompKeyword)) {
                pad_.reference[0] = '\0';
            } else if (HasKeyword(line, kPadKeyword)) {
                ReadPadLine(line);
            }
        }
        EndUnreadComponent();
        return counts_;
    }

private:
    // The working record's reference doubles as the open component's.
    bool ComponentOpen() const { return pad_.reference[0] != '\0'; }

    void ReadComponentLine(const char* line)
    {
        misspeltP1_ = nullptr;
        ScanParameters(line, kComponentKeyword.size(), param_,
                       [this](const char* value) { return ComponentParameter(value); });
        if (ComponentOpen()) {
            ++counts_.components;
            if (diagnostics_)
                pinNets_.OpenComponent(pad_.reference, referenceLength_, reader_.lineNumber, pads_);
            return;
        }
        // Its pads are passed over; how many would have been recorded is known at its end.
        unread_.open = true;
        unread_.droppedPads = 0;
        unread_.at = diagnostics_ ? Locate(reader_, misspeltP1_ ? misspeltP1_ : line) : SourceLocation{};
        unread_.misspelt = misspeltP1_ != nullptr;
    }

    std::size_t ComponentParameter(const char* value)
    {
        if (NameIs(param_, "P1")) {
            std::size_t consumed = param_.ParseTextValue(value);
            referenceLength_ = CopyText(pad_.reference, param_.text, value);
            padIndex_ = 0;
            return consumed;
        }
        if (NameIs(param_, "Rotation")) {
            // Checked, then dropped: pads carry their own rotation.
            std::size_t consumed = ParseCountedNumbers(param_, value, 1, 1, "number of rotation values");
            CheckUtf8Behind(value, consumed);
            ConvertAngle(param_);
            return consumed;
        }
        if (!misspeltP1_ && LooksLikeP1(param_.name))
            misspeltP1_ = NameStart(value);
        return param_.ParseTextValue(value);
    }

    // "p1", "Pl", "PI" and "P1 ": a P1 typed wrong; not P2 to P9, which real files carry.
    static bool LooksLikeP1(const char* name)
    {
        if (name[0] != 'P' && name[0] != 'p')
            return false;
        std::string_view rest(name + 1);
        while (!rest.empty() && IsWhiteSpace(rest.back()))
            rest.remove_suffix(1);
        return rest == "l" || rest == "I" || rest == "i" || rest == "|" || (rest == "1" && name[0] == 'p') ||
               (rest == "1" && name[2] != '\0');
    }

    // Where the name of the parameter whose value begins at value stands.
    const char* NameStart(const char* value) const
    {
        const char* colon = value - 1;
        while (colon > reader_.line && *colon != ':')
            --colon;
        return colon - std::strlen(param_.name);
    }

    void EndUnreadComponent()
    {
        if (!unread_.open)
            return;
        unread_.open = false;
        counts_.padsInComponentsWithoutP1 += unread_.droppedPads;
        if (unread_.droppedPads == 0 || !diagnostics_ || !diagnostics_->CountWithinCap(Warning::ComponentWithoutReference))
            return;
        DiagnosticText text;
        text << "component without P1: its " << unread_.droppedPads
             << (unread_.droppedPads == 1 ? " pad is" : " pads are") << " not converted";
        diagnostics_->Warn(unread_.at, text.View());
        if (unread_.misspelt)
            diagnostics_->Note(unread_.at, "this name looks like a misspelt P1, the component's reference");
    }

    void PadNotRead(const char* line)
    {
        if (unread_.open) {
            ++unread_.droppedPads;
            return;
        }
        ++counts_.padsOutsideComponents;
        if (diagnostics_ && diagnostics_->CountWithinCap(Warning::PadOutsideComponent))
            diagnostics_->Warn(Locate(reader_, line), "pad outside any component is not converted");
    }

    void ReadPadLine(const char* line)
    {
        StartPad();
        ScanParameters(line, kPadKeyword.size(), param_, [this](const char* value) { return PadParameter(value); });
        ++padIndex_;
        if (pad_.kind == PadKind::None) {
            ++counts_.padsOfUnrecordedType;
            return;
        }
        // A netlist coordinate made up for a pad without a centre would be corrupt data.
        if (!hasCenter_)
            FatalParseError("'center' must have 2 values", line, "a recorded pad needs a Center");
        // pinLength_ is this line's only when it has a Pin.
        std::size_t pinLength = pinLength_;
        if (pad_.pin[0] == '\0')
            pinLength = static_cast<std::size_t>(std::snprintf(pad_.pin, sizeof pad_.pin, ".#%.3u", padIndex_));
        RequireWritableValues(line);
        pads_.Insert(pad_);
        if (pad_.kind == PadKind::Through)
            ++counts_.throughRecords;
        else
            ++counts_.surfaceRecords;
        if (diagnostics_)
            CheckRecordedPad(pinLength);
    }

    // What a recorded pad may have bent: a hole of 0, a pin on two nets.
    void CheckRecordedPad(std::size_t pinLength)
    {
        if (pad_.kind == PadKind::Through && std::abs(pad_.holeDiameter) * 1000.0 < 0.5 &&
            diagnostics_->CountWithinCap(Warning::ThroughPadWithoutHole)) {
            SourceLocation at = Locate(reader_, typeAt_);
            diagnostics_->Warn(at, hasHole_ ? "through-hole pad with a hole that rounds to 0: its record gets "
                                              "drill diameter 0 (D0000)"
                                            : "through-hole pad without Hole: its record gets drill diameter 0 "
                                              "(D0000)");
        }
        if (rotationInTurns_ && diagnostics_->CountWithinCap(Warning::RotationInTurns))
            WarnRotationInTurns();
        // netLength_ and netAt_ are this line's only when it has a Signal.
        std::string_view net(pad_.net, pad_.net[0] == '\0' ? 0 : netLength_);
        PinNets::Conflict conflict = pinNets_.Recorded(pad_.pin, pinLength, net, reader_.lineNumber, pads_);
        if (conflict.found && diagnostics_->CountWithinCap(Warning::PinOnTwoNets)) {
            DiagnosticText text;
            text << "pin ";
            text.Escaped(pad_.reference) << "-";
            text.Escaped(pad_.pin);
            text << " is on net ";
            text.Quoted(pad_.net);
            text << " here and on net ";
            text.Quoted(conflict.otherNet);
            if (conflict.otherComponent)
                text << " in the component of the same reference at line " << conflict.otherLine;
            else
                text << " at line " << conflict.otherLine;
            diagnostics_->Warn(Locate(reader_, netAt_), text.View());
        }
    }

    // Every field but the reference starts each pad line afresh.
    void StartPad()
    {
        pad_.layer = kNoCopperLayer;
        pad_.kind = PadKind::None;
        pad_.centerX = pad_.centerY = 0;
        pad_.sizeX = pad_.sizeY = 0;
        pad_.holeDiameter = 0;
        pad_.rotation = 0;
        pad_.pin[0] = '\0';
        pad_.net[0] = '\0';
        hasCenter_ = false;
        hasHole_ = false;
        rotationInTurns_ = false;
    }

    std::size_t PadParameter(const char* value)
    {
        if (NameIs(param_, "Layer")) {
            std::size_t consumed = param_.ParseTextValue(value);
            if (Equals(param_.text, "Top Copper"))
                pad_.layer = kTopCopper;
            else if (Equals(param_.text, "Bottom Copper"))
                pad_.layer = kBottomCopper;
            return consumed;
        }
        if (NameIs(param_, "Type")) {
            std::size_t consumed = param_.ParseTextValue(value);
            if (ApplyPadType(pad_, param_.text, value))
                typeAt_ = value;
            return consumed;
        }
        if (NameIs(param_, "Center")) {
            std::size_t consumed = ParseLengths(value, 2, 2, "'center' must have 2 values");
            pad_.centerX = param_.values[0];
            pad_.centerY = param_.values[1];
            hasCenter_ = true;
            return consumed;
        }
        if (NameIs(param_, "Rotation")) {
            std::size_t consumed = ParseCountedNumbers(param_, value, 1, 1, "'rotation' must have 1 value");
            // Told only if the pad is recorded: only then is the rotation written.
            rotationInTurns_ = param_.unitMarks[0] != UnitMark::Degree && std::abs(param_.values[0]) > 1.0;
            if (rotationInTurns_) {
                rotationAt_ = value;
                rotationTurns_ = param_.values[0];
            }
            CheckUtf8Behind(value, consumed);
            ConvertAngle(param_);
            pad_.rotation = param_.values[0];
            return consumed;
        }
        if (NameIs(param_, "Size")) {
            std::size_t consumed = ParseLengths(value, 1, 2, "'size' must have 1 or 2 values");
            pad_.sizeX = param_.values[0];
            pad_.sizeY = param_.values[param_.count - 1];
            return consumed;
        }
        if (NameIs(param_, "Hole")) {
            std::size_t consumed = ParseLengths(value, 1, 1, "'hole' must have 1 value");
            pad_.holeDiameter = param_.values[0];
            hasHole_ = true;
            return consumed;
        }
        if (NameIs(param_, "Pin")) {
            std::size_t consumed = param_.ParseTextValue(value);
            pinLength_ = CopyText(pad_.pin, param_.text, value);
            return consumed;
        }
        if (NameIs(param_, "Signal")) {
            std::size_t consumed = param_.ParseTextValue(value);
            netLength_ = CopyText(pad_.net, param_.text, value);
            netAt_ = value;
            return consumed;
        }
        if (diagnostics_)
            WarnUnknownPadParameter(value);
        return param_.ParseTextValue(value);
    }

    void WarnUnknownPadParameter(const char* value)
    {
        if (!diagnostics_->CountWithinCap(Warning::UnknownPadParameter))
            return;
        std::string_view name(param_.name);
        DiagnosticText text;
        text << "Pad:: parameter ";
        text.Quoted(name);
        text << " is not read";
        if (std::string_view guess = NearMiss(name, kPadParameters); !guess.empty())
            text << "; did you mean '" << guess << "'?";
        SourceLocation at = Locate(reader_, NameStart(value));
        diagnostics_->Warn(at, text.View());
        // Behind a byte of 0x80 or above, the UTF-8 warning before it tells the cause.
        if (name.find_first_of(" \t") != std::string_view::npos && static_cast<unsigned char>(name[0]) < 0x80)
            diagnostics_->Note(at, "the name holds a blank: the text in front of it may be a value with blanks, "
                                   "which needs double quotes, as in Layer: \"Top Copper\"");
    }

    void WarnRotationInTurns()
    {
        DiagnosticText text;
        text << "rotation without the degree mark counts in turns: " << rotationTurns_ << " turns, "
             << rotationTurns_ * 360.0 << " degrees";
        SourceLocation at = Locate(reader_, rotationAt_);
        diagnostics_->Warn(at, text.View());
        diagnostics_->Note(at, "degrees are written with the degree sign, the byte 0xB0, right behind the number");
    }

    // A rotation behind which the byte C2 ended the list: the first byte of a
    // UTF-8 degree sign, in a file whose degree sign is the single byte B0.
    void CheckUtf8Behind(const char* value, std::size_t consumed)
    {
        const char* end = value + consumed;
        if (static_cast<unsigned char>(end[-1]) != 0xC2 || static_cast<unsigned char>(end[0]) != 0xB0)
            return;
        if (!diagnostics_ || !diagnostics_->CountWithinCap(Warning::Utf8InSingleByteText))
            return;
        SourceLocation at = Locate(reader_, end - 1);
        diagnostics_->Warn(at, "UTF-8 degree sign (bytes C2 B0): the file is single-byte text, so C2 ends the "
                               "number and B0 begins the next parameter's name");
        diagnostics_->Note(at, "the degree sign is the byte B0 alone; save the file in a single-byte "
                               "character set such as Latin-1");
    }

    std::size_t ParseLengths(const char* value, std::uint32_t minCount, std::uint32_t maxCount,
                             const char* countError)
    {
        std::size_t consumed = ParseCountedNumbers(param_, value, minCount, maxCount, countError);
        ConvertLengths(param_, defaultUnitScale_);
        return consumed;
    }

    // The netlist has no form for an infinity or a NaN: refuse a pad that would
    // write one rather than write a record no tester can read.
    void RequireWritableValues(const char* line) const
    {
        auto writable = [](double millimetres) { return std::isfinite(millimetres * 1000.0); };
        bool holeWritten = pad_.kind == PadKind::Through;
        if (!writable(pad_.centerX) || !writable(pad_.centerY) || !writable(pad_.sizeX) ||
            !writable(pad_.sizeY) || !std::isfinite(pad_.rotation) ||
            (holeWritten && !writable(pad_.holeDiameter)))
            FatalParseError("numeric param", line,
                            "a recorded pad's lengths and rotation must be finite numbers that the netlist can hold");
    }

    struct UnreadComponent {
        bool open = false; // a Component:: line without P1 and no EndComp:: yet
        bool misspelt = false;
        std::uint64_t droppedPads = 0;
        SourceLocation at;
    };

    InputReader& reader_;
    ParamValue& param_;
    const double defaultUnitScale_;
    PadSet& pads_;
    Diagnostics* diagnostics_;
    PadRecord pad_;
    std::uint32_t padIndex_ = 0;
    bool hasCenter_ = false;
    bool hasHole_ = false;
    std::size_t pinLength_ = 0;
    std::size_t netLength_ = 0;
    bool rotationInTurns_ = false; // a Rotation of more than one turn, without the degree mark
    double rotationTurns_ = 0;
    const char* rotationAt_ = nullptr;
    const char* typeAt_ = nullptr; // the Type value that gave the pad its kind
    const char* netAt_ = nullptr;
    const char* misspeltP1_ = nullptr;
    UnreadComponent unread_;
    std::size_t referenceLength_ = 0;
    PinNets pinNets_;
    ComponentCounts counts_;
};

} // namespace

ComponentCounts ReadComponentSection(InputReader& reader, double defaultUnitScale, PadSet& pads)
{
    return ComponentReader(reader, defaultUnitScale, pads).Run();
}
