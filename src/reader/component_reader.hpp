// Reads the component section's lines, components and their pads, into the pad set.
#pragma once

#include "pads/pad_record.hpp"
#include "pads/pad_set.hpp"
#include "pads/record_field.hpp"
#include "reader/component_warnings.hpp"
#include "reader/input_reader.hpp"
#include "reader/pad_line.hpp"
#include "reader/parse_error.hpp"
#include "reader/passed_over_pad.hpp"
#include "reader/strict_pad_checks.hpp"

#include <cstddef>
#include <cstdint>
#include <stop_token>

// What became of the pad lines, for the run's summary.
struct ComponentCounts {
    std::uint64_t components = 0; // opened by a P1
    std::uint64_t padsOfUnrecordedType = 0;      // T0, T3 or no Type, inside a component
    std::uint64_t padsOutsideComponents = 0;     // of a recorded type
    std::uint64_t padsInComponentsWithoutP1 = 0; // of a recorded type
    std::uint64_t componentsInHeader = 0; // passed over before the header completed
    std::uint64_t padsInHeader = 0;       // of any type, passed over before the header completed
    // Lines for the warnings told once the whole board is read; 0 for none.
    std::uint64_t firstPadNotConvertedLine = 0;
    std::uint64_t firstZeroedPadLine = 0; // a recorded pad with a length in a default unit of 0
    std::uint64_t openComponentLine = 0;  // the component the input ends inside, its EndComp:: missing
    // By RecordField: the line of the pad whose record comes first in the netlist with the field wide.
    std::uint64_t firstWideLine[kRecordFields] = {};
};

// Inserts a copy of every recorded pad into pads, telling warnings to
// reader.diagnostics and parse errors as reader.errors has it.
class ComponentReader {
public:
    ComponentReader(InputReader& reader, double defaultUnitScale, PadSet& pads);
    ComponentReader(const ComponentReader&) = delete;
    ComponentReader& operator=(const ComponentReader&) = delete;

    // Reads lines until the input ends or pauses: true, or false where the
    // errors' limit ends the reading. Once stopBefore asks it to stop, it
    // stops (true) in front of the next Component:: line: that line is in
    // the buffer, not read.
    bool ReadLines(std::stop_token stopBefore = {});
    // ReadLines stopped in front of a Component:: line.
    bool StoppedBeforeComponent() const { return stoppedBeforeComponent_; }
    // Reads no further than this many Component:: lines, as if asked to stop at the next.
    void StopAfterComponentLines(std::uint64_t count) { stopAfterComponentLines_ = count; }

    // Takes over what later, a reader of its own, read from where this one's
    // input paused on (its first line a Component:: line), lineOffset lines
    // further on than later counted, as if this reader had read its lines; in
    // two steps, between which both sets of records may be sorted. First the
    // pins it followed: false where only reading them in turn would tell the
    // same: a component open here or where later stopped, a reference of
    // later's that came before, or pins named like generated ones. A component without P1 open here may have
    // ended by then, as later's first line ends it in turn too.
    bool TakeOverPins(ComponentReader& later, std::uint64_t lineOffset);
    // Then its records and its counts.
    void TakeOverRecords(ComponentReader& later, std::uint64_t lineOffset);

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
    std::uint64_t stopAfterComponentLines_ = UINT64_MAX;
    std::size_t referenceLength_ = 0;
    std::uint64_t componentLine_ = 0; // of the open component's Component:: line
    ComponentCounts counts_;
};
