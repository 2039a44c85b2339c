// Diagnostics on standard error, as compilers write them: PATH:LINE:COLUMN: error|warning|note: text.
#pragma once

#include "platform/console.hpp"
#include "reader/source_location.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The kinds of warning, each capped on its own.
enum class Warning : std::uint8_t {
    UnknownPadParameter,
    ComponentWithoutReference,
    PadOutsideComponent,
    ThroughPadWithoutHole,
    DefaultUnitWithoutMark,
    RotationInTurns,
    Utf8InSingleByteText,
    PinOnTwoNets,
    NoRecord,
    WideField,
};
inline constexpr std::size_t kWarningKinds = 10;

class Diagnostics {
public:
    // At most this many warnings of one kind are shown; one note counts the rest.
    static constexpr std::uint64_t kShownPerKind = 10;

    // path is the data file's path as given, which every diagnostic begins with.
    Diagnostics(Console& errors, std::string_view path) : errors_(errors), path_(path) {}

    // Counts a warning of this kind; true while it is among the first
    // kShownPerKind, so the caller builds and shows it only then.
    bool Count(Warning kind);

    // The message, then, when the location has one, the excerpt and a caret
    // under its column. A location with line 0 stands for the whole file.
    void Error(const SourceLocation& at, std::string_view message);
    void Warn(const SourceLocation& at, std::string_view message);
    // A note on the diagnostic before it: its location, without the excerpt.
    void Note(const SourceLocation& at, std::string_view message);

    // One note per kind of warning that went beyond the cap, with how many
    // were not shown; after the last warning.
    void NoteUnshown();

    std::uint64_t WarningCount() const;
    Console& Errors() { return errors_; }
    std::string_view Path() const { return path_; }

private:
    void Line(const SourceLocation& at, std::string_view severity, std::string_view message, bool excerpt);

    Console& errors_;
    std::string_view path_;
    std::uint64_t counts_[kWarningKinds] = {};
};
