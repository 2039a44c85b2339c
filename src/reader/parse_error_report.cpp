// Telling a parse error: its headline names what stood at the fault.
#include "reader/parse_error_report.hpp"

#include "diagnostics/diagnostic_text.hpp"
#include "reader/byte_location.hpp"

namespace {

// What the headline names: the word at the position, up to a blank or a
// separator, or the byte there, or the line end; at most 40 bytes of it.
std::string_view WordAt(const char* position)
{
    auto ends = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == ',' || c == ';'; };
    std::size_t length = 0;
    if (position[0] == '"') {
        // A quoted value is shown with its quotes.
        length = 1;
        while (length < 40 && position[length] != '\0' && position[length] != '\n' && position[length] != '"')
            ++length;
        if (position[length] == '"')
            ++length;
        return {position, length};
    }
    while (length < 40 && !ends(position[length]))
        ++length;
    if (length == 0 && position[0] != '\0' && position[0] != '\n' && position[0] != '\r')
        length = 1;
    return {position, length};
}

// The headline of a parse error, with what was found.
void AppendHeadline(DiagnosticText& text, const ParseError& error)
{
    text << std::string_view(error.Headline());
    switch (error.WhatFound()) {
    case ParseError::Found::Nothing:
        break;
    case ParseError::Found::Word:
        if (std::string_view word = WordAt(error.Position()); word.empty()) {
            text << " the line end";
        } else {
            text << " ";
            text.Quoted(word);
        }
        break;
    case ParseError::Found::Count:
        text << " " << error.CountFound();
        break;
    }
}

} // namespace

void ReportParseError(Diagnostics& diagnostics, const InputReader& reader, const ParseError& error)
{
    SourceLocation at = Locate(reader, error.Position());
    DiagnosticText headline;
    AppendHeadline(headline, error);
    diagnostics.Error(at, headline.View());
    if (error.Note())
        diagnostics.NoteOnce(at, error.Note());
    // The earlier line is no longer in the buffer: its place alone.
    if (error.EarlierLine() != 0)
        diagnostics.Note(LineAndColumn(error.EarlierLine(), 1), error.EarlierNote());
    // A piece of an over-long line ends where the buffer did, not where the line does.
    bool cutHere = reader.length == kLineBufferSize - 1 && reader.line[reader.length - 1] != '\n' &&
                   error.Position() >= reader.line + reader.length - 1;
    if (cutHere)
        diagnostics.NoteOnce(at, "the line is longer than 4095 bytes and is read in pieces of 4095; this piece ends "
                             "here");
}
