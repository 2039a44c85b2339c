// The component and pad section: one pad record per recorded pad line.
#include "reader/component_section.hpp"

#include "reader/component_warnings.hpp"
#include "reader/pad_line.hpp"
#include "reader/parameter_fields.hpp"
#include "reader/parameter_loop.hpp"
#include "reader/parse_error.hpp"
#include "reader/passed_over_pad.hpp"
#include "reader/strict_pad_checks.hpp"
#include "reader/unit_conversion.hpp"

#include <cstdint>
#include <cstdio>

namespace {

class ComponentReader {
public:
    ComponentReader(InputReader& reader, double defaultUnitScale, PadSet& pads)
        : reader_(reader), param_(reader.param), pads_(pads), warnings_(reader),
          padLine_(reader.param, defaultUnitScale, pad_, warnings_), passedOver_(reader.param, defaultUnitScale)
    {
    }

    ComponentCounts Run()
    {
        while (reader_.ReadRecordLine()) {
            const char* line = reader_.line;
            const bool componentLine = HasKeyword(line, kComponentKeyword);
            if (failedComponentOpen_) {
                // Its pads would only repeat the fault of its Component:: line.
                if (!componentLine) {
                    failedComponentOpen_ = !HasKeyword(line, kEndCompKeyword);
                    continue;
                }
                failedComponentOpen_ = false;
            }
            if (componentLine && ComponentOpen()) {
                // The open component lacks its EndComp::; this line opens the next one all the same.
                if (!Tell({"nested components", line, "the component before this one has no EndComp:: line"}))
                    break;
                pad_.reference[0] = '\0';
            }
            bool read = true;
            try {
                ReadLine(line, componentLine);
            } catch (const ParseError& error) {
                read = Tell(error);
                // Its pads would only repeat the fault.
                if (componentLine) {
                    pad_.reference[0] = '\0';
                    failedComponentOpen_ = true;
                }
            }
            if (!read)
                break;
        }
        EndUnreadComponent();
        return counts_;
    }

private:
    // Tells a parse error and reads on, or throws it on where the first one
    // ends the run. False once the errors' limit is reached.
    bool Tell(const ParseError& error)
    {
        if (!reader_.errors.Tell(reader_, error))
            FatalParseError(error);
        return !reader_.errors.LimitReached();
    }

    void ReadLine(const char* line, bool componentLine)
    {
        if (componentLine) {
            EndUnreadComponent();
            ReadComponentLine(line);
        } else if (!ComponentOpen()) {
            // Pads outside a component are passed over, but counted when
            // they would have been recorded.
            if (unread_.open && HasKeyword(line, kEndCompKeyword))
                EndUnreadComponent();
            else if (HasKeyword(line, kPadKeyword))
                PadOutside(line);
        } else if (HasKeyword(line, kEndCompKeyword)) {
            pad_.reference[0] = '\0';
        } else if (HasKeyword(line, kPadKeyword)) {
            ReadPadLine(line);
        }
    }

    // The working record's reference doubles as the open component's.
    bool ComponentOpen() const { return pad_.reference[0] != '\0'; }

    void ReadComponentLine(const char* line)
    {
        ScanParameters(line, kComponentKeyword.size(), param_,
                       [this](const char* value) { return ComponentParameter(value); });
        if (ComponentOpen()) {
            ++counts_.components;
            warnings_.ComponentOpened(pad_.reference, referenceLength_, pads_);
            if (reader_.strictColumns)
                strictChecks_.ComponentOpened();
            return;
        }
        // Its pads are passed over; how many would have been recorded is known at its end.
        unread_.open = true;
        unread_.droppedPads = 0;
        warnings_.ComponentWithoutReferenceOpened(line);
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
            std::size_t consumed = ParseCountedNumbers(param_, value, 1, 1, "number of rotation values",
                                                         "component 'Rotation' needs 1 value, found");
            warnings_.CheckUtf8Behind(value, consumed);
            ConvertAngle(param_);
            return consumed;
        }
        warnings_.OtherComponentParameter(value);
        return param_.ParseTextValue(value);
    }

    void EndUnreadComponent()
    {
        if (!unread_.open)
            return;
        unread_.open = false;
        counts_.padsInComponentsWithoutP1 += unread_.droppedPads;
        warnings_.ComponentWithoutReferenceEnded(unread_.droppedPads);
    }

    void PadOutside(const char* line)
    {
        NotConverted();
        if (passedOver_.WouldBeRecorded(line))
            PadNotRead(line);
    }

    void NotConverted()
    {
        if (counts_.firstPadNotConvertedLine == 0)
            counts_.firstPadNotConvertedLine = reader_.lineNumber;
    }

    void PadNotRead(const char* line)
    {
        if (unread_.open) {
            ++unread_.droppedPads;
            return;
        }
        ++counts_.padsOutsideComponents;
        warnings_.PadOutsideComponent(line);
    }

    void ReadPadLine(const char* line)
    {
        padLine_.Read(line);
        const PadLineFacts& facts = padLine_.Facts();
        ++padIndex_;
        if (pad_.kind == PadKind::None) {
            NotConverted();
            ++counts_.padsOfUnrecordedType;
            return;
        }
        padLine_.RequireWritable(line);
        // The pin's length is this line's only when it has a Pin.
        std::size_t pinLength = facts.pinLength;
        const bool generated = pad_.pin[0] == '\0';
        if (generated)
            pinLength = static_cast<std::size_t>(std::snprintf(pad_.pin, sizeof pad_.pin, ".#%.3u", padIndex_));
        if (reader_.strictColumns)
            strictChecks_.Check(pad_, facts, padIndex_, generated, line, reader_.lineNumber);
        if (unsigned wide = pads_.Insert(pad_); wide != 0)
            NoteWideLine(wide);
        warnings_.RecordedPad(pad_, facts, pinLength, pads_);
    }

    // Rare: only a record that comes first in pad order with a field wider than its columns comes here.
    void NoteWideLine(unsigned wide)
    {
        for (std::size_t field = 0; field < kRecordFields; ++field) {
            if ((wide & BitOf(static_cast<RecordField>(field))) != 0)
                counts_.firstWideLine[field] = reader_.lineNumber;
        }
    }

    struct UnreadComponent {
        bool open = false; // a Component:: line without P1 and no EndComp:: yet
        std::uint64_t droppedPads = 0;
    };

    InputReader& reader_;
    ParamValue& param_;
    PadSet& pads_;
    PadRecord pad_;
    ComponentWarnings warnings_;
    PadLine padLine_;
    PassedOverPad passedOver_;
    StrictPadChecks strictChecks_;
    std::uint32_t padIndex_ = 0;
    UnreadComponent unread_;
    bool failedComponentOpen_ = false; // a Component:: line with a parse error, and no EndComp:: yet
    std::size_t referenceLength_ = 0;
    ComponentCounts counts_;
};

} // namespace

ComponentCounts ReadComponentSection(InputReader& reader, double defaultUnitScale, PadSet& pads)
{
    return ComponentReader(reader, defaultUnitScale, pads).Run();
}
