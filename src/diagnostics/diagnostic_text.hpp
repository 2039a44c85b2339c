// A diagnostic's text, built in a fixed buffer: no memory is taken to report.
#pragma once

#include "platform/console.hpp"
#include "text/text_builder.hpp"

#include <cstddef>
#include <string_view>

// Built to be handed on whole (View), it holds every message there is: the
// longest, four names or a test record of the widest fields, takes under 4 KB
// escaped; anything beyond its room is cut and marked "...". Built onto a
// console, it prints what it holds whenever it is full, so a line of any
// length (a path is unbounded) comes out whole, and one that fits goes out in
// one write.
class DiagnosticText : public FixedText<8192> {
public:
    DiagnosticText() : FixedText("...") {}
    explicit DiagnosticText(Console& sink) : FixedText(SinkOf<&Console::Print>(sink)) {}

    // Bytes of the input between single quotes, those outside printable ASCII as \xNN.
    DiagnosticText& Quoted(std::string_view bytes)
    {
        *this << '\'';
        Escaped(bytes);
        *this << '\'';
        return *this;
    }
};
