// A format a conversion writes the board in: the writer behind one output of the run plan.
#pragma once

#include "app/failure.hpp"
#include "diagnostics/diagnostics.hpp"
#include "pads/pad_set.hpp"
#include "platform/text_output.hpp"

#include <string>
#include <string_view>

// What every format is given: the sorted pads, and the netlist's file name,
// which titles and captions carry.
struct BoardToWrite {
    const PadSet& pads;
    std::u32string_view fileName;
    // By RecordField, the line of the first pad whose record has it wide; 0: none known.
    const std::uint64_t* firstWideLines = nullptr;
};

// One per output of a conversion, so it may keep what it found while writing
// until its output is whole in its place.
class OutputWriter {
public:
    OutputWriter() = default;
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;
    virtual ~OutputWriter() = default;

    // Before any output of the conversion is created: why this one cannot be
    // written, if it cannot. What it works out is the writer's to keep.
    virtual Result<void> Prepare(const BoardToWrite&) { return {}; }
    // Work for this output that needs no file of its own, done while the
    // output before it goes to disk. Memory running out here is left for
    // Write to meet again.
    virtual void WorkAhead(const BoardToWrite&) {}
    virtual void Write(TextOutput& output, const BoardToWrite& board) = 0;
    // Once the output is whole in its place: what it has to tell (warnings on
    // what was written). An output that failed tells nothing.
    virtual void ReportWritten(Diagnostics&) {}
    // --fatal-warnings: tells before any output is made the warnings that
    // ReportWritten would give once this one is written.
    virtual void ReportBeforeWriting(Diagnostics&, const BoardToWrite&) {}
};
