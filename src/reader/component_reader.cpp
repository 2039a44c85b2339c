// Reading the component section's lines: one pad record per recorded pad line.
#include "reader/component_reader.hpp"

#include "reader/parameter_fields.hpp"
#include "reader/parameter_loop.hpp"
#include "reader/parse_error.hpp"
#include "reader/unit_conversion.hpp"
#include "reader/utf8_degree_sign.hpp"

#include <cstdint>
#include <cstdio>
#include <utility>

ComponentReader::ComponentReader(InputReader& reader, double defaultUnitScale, PadSet& pads)
    : reader_(reader), param_(reader.param), pads_(pads), warnings_(reader, part_),
      padLine_(reader.param, defaultUnitScale, pad_, warnings_), passedOver_(reader.param, defaultUnitScale)
{
    // Some 80,000 pads and more, or a part of them read on a thread of its own.
    constexpr std::uint64_t kManyPadsBytes = std::uint64_t{8} << 20;
    if (reader.input.RegularFileSize() >= kManyPadsBytes) {
        pads.PlanForManyRecords();
        warnings_.PlanForManyComponents();
    }
}

bool ComponentReader::ReadLines(const ReadingStop& stop)
{
    while (reader_.NextLine()) {
        const char* line = reader_.line;
        const bool componentLine = HasKeyword(line, kComponentKeyword);
        if (componentLine && (++componentLines_ > stop.afterComponentLines || stop.asked.stop_requested() ||
                              (stop.onceTold && part_.told != 0)))
            return stoppedBeforeComponent_ = true;
        if (componentLine)
            lastComponentLine_ = reader_.lineNumber;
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
            ParseError nested("nested components", line, "the component before this one has no EndComp:: line");
            if (!Tell(nested.GoesBackTo(componentLine_, "the component left open begins here")))
                return false;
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
        part_.told += NoteUtf8DegreeSign(reader_);
        if (!read)
            return false;
    }
    return true;
}

ComponentCounts ComponentReader::Finish()
{
    if (!BetweenComponents() || unread_.open)
        part_.counts.openComponentLine = lastComponentLine_;
    EndUnreadComponent();
    return part_.counts;
}

// Tells a parse error and reads on, or throws it on where the first one
// ends the run. False once the errors' limit is reached.
bool ComponentReader::Tell(const ParseError& error)
{
    if (!reader_.errors.Tell(reader_, error))
        ThrowParseError(error);
    return !reader_.errors.LimitReached();
}

void ComponentReader::ReadLine(const char* line, bool componentLine)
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

void ComponentReader::ReadComponentLine(const char* line)
{
    ScanParameters(line, kComponentKeyword.size(), param_,
                   [this](const char* value) { return ComponentParameter(value); });
    if (ComponentOpen()) {
        componentLine_ = reader_.lineNumber;
        ++part_.counts.components;
        warnings_.ComponentOpened(pad_.reference, referenceLength_, pads_);
        if (reader_.strictColumns)
            strictChecks_.ComponentOpened(pads_);
        return;
    }
    // Its pads are passed over; how many would have been recorded is known at its end.
    unread_.open = true;
    unread_.droppedPads = 0;
    warnings_.ComponentWithoutReferenceOpened(line);
}

std::size_t ComponentReader::ComponentParameter(const char* value)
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
        ConvertAngle(param_);
        return consumed;
    }
    warnings_.OtherComponentParameter(value);
    return param_.ParseTextValue(value);
}

void ComponentReader::EndUnreadComponent()
{
    if (!unread_.open)
        return;
    unread_.open = false;
    part_.counts.padsInComponentsWithoutP1 += unread_.droppedPads;
    warnings_.ComponentWithoutReferenceEnded(unread_.droppedPads);
}

void ComponentReader::PadOutside(const char* line)
{
    NotConverted();
    if (passedOver_.WouldBeRecorded(line))
        PadNotRead(line);
}

void ComponentReader::NotConverted()
{
    if (part_.counts.firstPadNotConvertedLine == 0)
        part_.counts.firstPadNotConvertedLine = reader_.lineNumber;
}

void ComponentReader::PadNotRead(const char* line)
{
    if (unread_.open) {
        ++unread_.droppedPads;
        return;
    }
    ++part_.counts.padsOutsideComponents;
    warnings_.PadOutsideComponent(line);
}

void ComponentReader::ReadPadLine(const char* line)
{
    padLine_.Read(line);
    const PadLineFacts& facts = padLine_.Facts();
    ++padIndex_;
    if (pad_.kind == PadKind::None) {
        NotConverted();
        ++part_.counts.padsOfUnrecordedType;
        return;
    }
    padLine_.RequireWritable(line);
    // The pin's length is this line's only when it has a Pin.
    std::size_t pinLength = facts.pinLength;
    const bool generated = pad_.pin[0] == '\0';
    if (generated)
        pinLength = static_cast<std::size_t>(std::snprintf(pad_.pin, sizeof pad_.pin, ".#%.3u", padIndex_));
    if (reader_.strictColumns)
        strictChecks_.Check(pad_, facts, padIndex_, generated, line, reader_.lineNumber, pads_, warnings_);
    if (unsigned wide = pads_.Insert(pad_); wide != 0)
        NoteWideLine(wide);
    if (facts.zeroedLength && part_.counts.firstZeroedPadLine == 0)
        part_.counts.firstZeroedPadLine = reader_.lineNumber;
    warnings_.RecordedPad(pad_, facts, pinLength, pads_);
}

// Rare: only a record that comes first in pad order with a field wider than its columns comes here.
void ComponentReader::NoteWideLine(unsigned wide)
{
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if ((wide & BitOf(static_cast<RecordField>(field))) != 0)
            part_.counts.firstWideLine[field] = reader_.lineNumber;
    }
}
