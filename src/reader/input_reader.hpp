// What the section readers share for the whole run: the input, the line buffer and the ParamValue.
#pragma once

#include "platform/text_input.hpp"
#include "reader/param_value.hpp"
#include "reader/reading_errors.hpp"
#include "reader/record_line.hpp"
#include "reader/section_cut.hpp"

#include <cstdint>

class Diagnostics;
class ProgressLine;

struct InputReader {
    explicit InputReader(TextInput& source) : input(source) {}

    // The next record line (see ReadRecordLine) into line: false at the end of the input or its pause.
    bool NextLine()
    {
        MovePastLine();
        length = ::ReadRecordLine(input, line);
        recordLinesRead += length != 0;
        return length != 0;
    }

    // Once NextLine has found the end of the input: the physical line the
    // input ends on, 1-based.
    std::uint64_t LastLine() const { return columnBase == 0 && lineNumber > 1 ? lineNumber - 1 : lineNumber; }

    // Where the next line begins in the file: where the first-line check stopped.
    void StartAt(std::uint64_t physicalLine, std::uint64_t column)
    {
        lineNumber = physicalLine;
        columnBase = column;
        length = 0;
    }

    TextInput& input;
    char line[kLineBufferSize] = {};
    std::size_t length = 0; // bytes of the line read last, its zero byte not counted
    // The physical line of line[0], 1-based, and the bytes of that physical
    // line in front of it (more than 0 for the later pieces of a cut line).
    // Lone CRs, kept in the text, end physical lines too.
    std::uint64_t lineNumber = 1;
    std::uint64_t columnBase = 0;
    std::uint64_t recordLinesRead = 0; // lines and pieces of lines, as NextLine gave them
    ParamValue param;
    Diagnostics* diagnostics = nullptr; // none: nothing is reported
    bool strictColumns = false;         // refuse the pads the strict columns cannot hold (StrictRefusal)
    bool utf8DegreeNoted = false;       // the note on a degree sign written in UTF-8 is told once
    ReadingErrors errors;               // the component section reads on past its parse errors up to their limit
    ProgressLine* progress = nullptr;   // told when the reading turns to sorting; none: nobody is
    SectionCut sectionCut;              // where a large input's component section is cut for two threads

private:
    // Cheap unless the input has kept a CR somewhere: then the line is searched for them.
    void MovePastLine()
    {
        if (length == 0)
            return;
        if (input.KeptCarriageReturn() && MovePastCarriageReturns())
            return;
        if (line[length - 1] == '\n') {
            ++lineNumber;
            columnBase = 0;
        } else {
            columnBase += length;
        }
    }
    bool MovePastCarriageReturns(); // false when the line holds none
};
