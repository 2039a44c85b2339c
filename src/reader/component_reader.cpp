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
    : reader_(reader), param_(reader.param), pads_(pads), warnings_(reader),
      padLine_(reader.param, defaultUnitScale, pad_, warnings_), passedOver_(reader.param, defaultUnitScale)
{
    // Some 80,000 pads and more, or a part of them read on a thread of its own.
    constexpr std::uint64_t kManyPadsBytes = std::uint64_t{8} << 20;
    if (reader.input.RegularFileSize() >= kManyPadsBytes) {
        pads.PlanForManyRecords();
        warnings_.PlanForManyComponents();
    }
}

bool ComponentReader::ReadLines(std::stop_token stopBefore)
{
    while (reader_.ReadRecordLine()) {
        const char* line = reader_.line;
        const bool componentLine = HasKeyword(line, kComponentKeyword);
        if (componentLine && (++componentLines_ > stopAfterComponentLines_ || stopBefore.stop_requested()))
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
        NoteUtf8DegreeSign(reader_);
        if (!read)
            return false;
    }
    return true;
}

ComponentCounts ComponentReader::Finish()
{
    if (!BetweenComponents() || unread_.open)
        counts_.openComponentLine = lastComponentLine_;
    EndUnreadComponent();
    return counts_;
}

bool ComponentReader::TakeOverPins(ComponentReader& later, std::uint64_t lineOffset)
{
    // Where later stopped, a fresh reader must be able to go on.
    if (!BetweenComponents() || !later.BetweenComponents() || later.unread_.open)
        return false;
    // The names a pin shares with a generated one are followed by one reader only.
    if (strictChecks_.FollowsNames() || later.strictChecks_.FollowsNames())
        return false;
    // Later's first line opens a component, which ends this reader's component without P1.
    EndUnreadComponent();
    const std::uint64_t records = pads_.Size();
    // Where later read to the end of the input, no record follows to compare with its pins.
    const bool recordsFollow = later.StoppedBeforeComponent();
    return warnings_.TakeOverPins(later.warnings_, later.pads_.Size(), records, lineOffset, recordsFollow);
}

void ComponentReader::TakeOverRecords(ComponentReader& later, std::uint64_t lineOffset)
{
    const unsigned firstWide = pads_.Append(std::move(later.pads_));
    const ComponentCounts& theirs = later.counts_;
    counts_.components += theirs.components;
    counts_.padsOfUnrecordedType += theirs.padsOfUnrecordedType;
    counts_.padsOutsideComponents += theirs.padsOutsideComponents;
    counts_.padsInComponentsWithoutP1 += theirs.padsInComponentsWithoutP1;
    if (counts_.firstPadNotConvertedLine == 0 && theirs.firstPadNotConvertedLine != 0)
        counts_.firstPadNotConvertedLine = theirs.firstPadNotConvertedLine + lineOffset;
    if (counts_.firstZeroedPadLine == 0 && theirs.firstZeroedPadLine != 0)
        counts_.firstZeroedPadLine = theirs.firstZeroedPadLine + lineOffset;
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if ((firstWide & BitOf(static_cast<RecordField>(field))) != 0)
            counts_.firstWideLine[field] = theirs.firstWideLine[field] + lineOffset;
    }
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
        ++counts_.components;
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
    counts_.padsInComponentsWithoutP1 += unread_.droppedPads;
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
    if (counts_.firstPadNotConvertedLine == 0)
        counts_.firstPadNotConvertedLine = reader_.lineNumber;
}

void ComponentReader::PadNotRead(const char* line)
{
    if (unread_.open) {
        ++unread_.droppedPads;
        return;
    }
    ++counts_.padsOutsideComponents;
    warnings_.PadOutsideComponent(line);
}

void ComponentReader::ReadPadLine(const char* line)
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
        strictChecks_.Check(pad_, facts, padIndex_, generated, line, reader_.lineNumber, pads_, warnings_);
    if (unsigned wide = pads_.Insert(pad_); wide != 0)
        NoteWideLine(wide);
    if (facts.zeroedLength && counts_.firstZeroedPadLine == 0)
        counts_.firstZeroedPadLine = reader_.lineNumber;
    warnings_.RecordedPad(pad_, facts, pinLength, pads_);
}

// Rare: only a record that comes first in pad order with a field wider than its columns comes here.
void ComponentReader::NoteWideLine(unsigned wide)
{
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        if ((wide & BitOf(static_cast<RecordField>(field))) != 0)
            counts_.firstWideLine[field] = reader_.lineNumber;
    }
}
