// Reads the component section's lines, components and their pads, into the pad set.
#pragma once

#include "pads/pad_record.hpp"
#include "pads/pad_set.hpp"
#include "reader/component_part.hpp"
#include "reader/component_warnings.hpp"
#include "reader/input_reader.hpp"
#include "reader/pad_line.hpp"
#include "reader/parse_error.hpp"
#include "reader/passed_over_pad.hpp"
#include "reader/strict_pad_checks.hpp"

#include <cstddef>
#include <cstdint>
#include <stop_token>

// Where a reading stops early, in front of a Component:: line, which is
// then in the buffer, not read.
struct ReadingStop {
    std::stop_token asked;
    std::uint64_t afterComponentLines = UINT64_MAX; // as if asked to in front of the next one
    bool onceTold = false; // once the part has told a warning or a note
};

// Inserts a copy of every recorded pad into pads, telling warnings to
// reader.diagnostics and parse errors as reader.errors has it. What it found
// besides the records is its part (see ComponentPart).
class ComponentReader {
public:
    ComponentReader(InputReader& reader, double defaultUnitScale, PadSet& pads);
    ComponentReader(const ComponentReader&) = delete;
    ComponentReader& operator=(const ComponentReader&) = delete;

    // Reads lines until the input ends or pauses: true, or false where the
    // errors' limit ends the reading. Once stop asks it to, it stops (true)
    // in front of the next Component:: line.
    bool ReadLines(const ReadingStop& stop = {});
    // ReadLines stopped in front of a Component:: line.
    bool StoppedBeforeComponent() const { return stoppedBeforeComponent_; }

    // What it read so far, besides its records (pads).
    ComponentPart& Part() { return part_; }
    PadSet& Records() { return pads_; }
    // Its last line read leaves a component open, with P1 or one whose Component:: line failed.
    bool InsideComponent() const { return !BetweenComponents(); }
    // Its last line read leaves a component without P1 open.
    bool InsideComponentWithoutP1() const { return unread_.open; }
    // Its records follow the names a pin shares with a generated one (see StrictPadChecks).
    bool FollowsGeneratedNames() const { return strictChecks_.FollowsNames(); }
    // The line behind its last is a Component:: line read by another reader,
    // which ends a component without P1 left open here.
    void ComponentLineFollows() { EndUnreadComponent(); }

    // At the end of the input: the component without P1 still open ends, and
    // what became of the lines, with the component left open, if any.
    ComponentCounts Finish();

private:
    // The working record's reference doubles as the open component's.
    bool ComponentOpen() const { return pad_.reference[0] != '\0'; }
    // Nothing of the lines before the next one is pending but a component without P1.
    bool BetweenComponents() const { return !ComponentOpen() && !failedComponentOpen_; }

    bool Tell(const ParseError& error);
    void ReadLine(const char* line, bool componentLine);
    void ReadComponentLine(const char* line);
    std::size_t ComponentParameter(const char* value);
    void EndUnreadComponent();
    void PadOutside(const char* line);
    void NotConverted();
    void PadNotRead(const char* line);
    void ReadPadLine(const char* line);
    void NoteWideLine(unsigned wide);

    struct UnreadComponent {
        bool open = false; // a Component:: line without P1 and no EndComp:: yet
        std::uint64_t droppedPads = 0;
    };

    InputReader& reader_;
    ParamValue& param_;
    PadSet& pads_;
    PadRecord pad_;
    ComponentPart part_;
    ComponentWarnings warnings_;
    PadLine padLine_;
    PassedOverPad passedOver_;
    StrictPadChecks strictChecks_;
    std::uint32_t padIndex_ = 0;
    UnreadComponent unread_;
    bool failedComponentOpen_ = false; // a Component:: line with a parse error, and no EndComp:: yet
    bool stoppedBeforeComponent_ = false;
    std::uint64_t componentLines_ = 0;
    std::uint64_t lastComponentLine_ = 0; // of the Component:: line read last, open or not
    std::size_t referenceLength_ = 0;
    std::uint64_t componentLine_ = 0; // of the open component's Component:: line
};
