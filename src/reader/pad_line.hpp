// A Pad:: line read into the working pad record, each parameter by the handler its name has in one table.
#pragma once

#include "pads/pad_record.hpp"
#include "reader/param_value.hpp"

#include <cstddef>
#include <string_view>

class ComponentWarnings;

// What a pad line gave beyond its record, while the line is in the buffer:
// what the reader and the checks on a recorded pad need.
struct PadLineFacts {
    bool hasCenter = false;
    bool hasHole = false;
    bool zeroedLength = false; // a length in the default unit, which is 0
    bool rotationInTurns = false; // a Rotation of more than one turn, without the degree mark
    double rotationTurns = 0;     // that Rotation as written
    const char* typeAt = nullptr; // the Type value that gave the pad its kind
    // Where this line's Rotation, Center, Hole and Pin values begin, when it has them.
    const char* rotationAt = nullptr;
    const char* centerAt = nullptr;
    const char* holeAt = nullptr;
    const char* pinAt = nullptr;
    // Set by a Pin, and by a Signal: the line's own only when it has one.
    std::size_t pinLength = 0;
    std::size_t netLength = 0;
    const char* netAt = nullptr;
    // A Layer that names no copper layer but is close to one: the name meant,
    // and the value as written; empty otherwise.
    std::string_view copperLayerMeant;
    const char* layerAt = nullptr;
    char layer[16] = {};
};

class PadLine {
public:
    // Reads into pad, whose reference the component reader keeps; a Pad::
    // parameter of no known name goes to warnings.
    PadLine(ParamValue& param, double defaultUnitScale, PadRecord& pad, ComponentWarnings& warnings)
        : scan_{param, defaultUnitScale, pad, &warnings, {}}
    {
    }
    // Reads by the same grammar and tells nothing: for lines that are passed over.
    PadLine(ParamValue& param, double defaultUnitScale, PadRecord& pad) : scan_{param, defaultUnitScale, pad, nullptr, {}}
    {
    }

    // pad-line := "Pad::" parameters, line being the zero-terminated line buffer.
    // Every field of the record but the reference starts afresh.
    void Read(const char* line);
    const PadLineFacts& Facts() const { return scan_.facts; }
    // For a pad of a recorded kind: throws a ParseError (ThrowParseError) when it has
    // no Center, or a length or rotation the netlist cannot hold.
    void RequireWritable(const char* line) const;

    // What the handlers of the line's parameters work on.
    struct Scan {
        ParamValue& param;
        const double defaultUnitScale;
        PadRecord& pad;
        ComponentWarnings* warnings; // none: nothing is told
        PadLineFacts facts;
    };

private:
    Scan scan_;
};
