// Diagnostics on standard error, as compilers write them: PATH:LINE:COLUMN: error|warning|note: text.
#pragma once

#include "diagnostics/source_location.hpp"
#include "platform/console.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// The kinds of warning, each capped on its own, with what the note on those
// not shown calls them: one list, so no kind can lack its name or its count.
#define CIRCAD2IPC_WARNING_KINDS(X)                                  \
    X(UnknownPadParameter, "unknown Pad:: parameters")               \
    X(ComponentWithoutReference, "components without P1")            \
    X(PadOutsideComponent, "pads outside any component")             \
    X(ThroughPadWithoutHole, "through-hole pads without a hole")     \
    X(DefaultUnitWithoutMark, "default units without a mark")        \
    X(RotationInTurns, "rotations in turns")                         \
    X(PinOnTwoNets, "pins on two nets")                              \
    X(PinWrittenTwice, "pins written twice")                         \
    X(LayerNearCopper, "layer names close to a copper layer's")      \
    X(InputCutShort, "inputs that may be cut short")                 \
    X(NoRecord, "netlists without records")                          \
    X(LineInHeader, "lines before the header is complete")           \
    X(WideField, "fields wider than their columns")                  \
    X(LargePreview, "previews too large for some viewers")

enum class Warning : std::uint8_t {
#define CIRCAD2IPC_WARNING_ENUMERATOR(kind, name) kind,
    CIRCAD2IPC_WARNING_KINDS(CIRCAD2IPC_WARNING_ENUMERATOR)
#undef CIRCAD2IPC_WARNING_ENUMERATOR
};

inline constexpr std::string_view kWarningKindNames[] = {
#define CIRCAD2IPC_WARNING_NAME(kind, name) name,
    CIRCAD2IPC_WARNING_KINDS(CIRCAD2IPC_WARNING_NAME)
#undef CIRCAD2IPC_WARNING_NAME
};
inline constexpr std::size_t kWarningKinds = std::size(kWarningKindNames);

class Diagnostics {
public:
    // At most this many warnings of one kind are shown unless told otherwise;
    // one note counts the rest.
    static constexpr std::uint64_t kShownPerKind = 10;

    // path is the data file's path as given, which every diagnostic begins with.
    Diagnostics(Console& errors, std::string_view path) : errors_(errors), path_(path) {}

    // -q: warnings are counted but none is shown, nor the note on those not shown.
    void HideWarnings() { hideWarnings_ = true; }
    // --max-warnings: at most this many of each kind shown; 0 shows all.
    void ShowPerKind(std::uint64_t count) { shownPerKind_ = count == 0 ? UINT64_MAX : count; }
    // --fatal-warnings: warnings are told as errors, and none is hidden.
    void WarningsAsErrors() { warningsAsErrors_ = true; }
    // --color: the location bold, the severity in its colour (error red,
    // warning magenta, note cyan), as compilers colour theirs.
    void UseColour() { colour_ = true; }
    // -v: the summary line is shown also where standard error is not a terminal.
    void ShowSummaryAlways() { showSummaryAlways_ = true; }
    bool ShowsSummary() const { return showSummaryAlways_ || errors_.IsTerminal(); }

    // Counts a warning of this kind; true while it is among the first
    // shown per kind and warnings are shown, so the caller builds and shows it
    // only then.
    bool CountWithinCap(Warning kind);
    // A note that stands on its own, after no diagnostic: true when it is to
    // be shown (not under -q).
    bool ShowsNoteOfItsOwn();

    // The message, then, when the location has one, the excerpt and a caret
    // under its column. A location with line 0 stands for the whole file.
    void Error(const SourceLocation& at, std::string_view message);
    void Warn(const SourceLocation& at, std::string_view message);
    // A note on the diagnostic before it: its location, without the excerpt.
    void Note(const SourceLocation& at, std::string_view message);
    // A note whose text is the same wherever it stands (a string literal,
    // known by its address): told the first time only, so twenty errors of
    // one kind do not repeat a long hint twenty times.
    void NoteOnce(const SourceLocation& at, const char* message);

    // One note per kind of warning that went beyond the cap, with how many
    // were not shown; after the last warning.
    void NoteUnshown();

    // "PATH: 2 errors, 1 warning" after the file's last diagnostic, as compilers
    // end; nothing for a file without either. Under -q the warnings are not counted.
    void TellTotals();

    std::uint64_t WarningCount() const;
    Console& Errors() { return errors_; }
    std::string_view Path() const { return path_; }

private:
    void Line(const SourceLocation& at, std::string_view severity, std::string_view message, bool excerpt);

    Console& errors_;
    std::string_view path_;
    std::uint64_t counts_[kWarningKinds] = {};
    std::uint64_t errorsTold_ = 0;
    // The notes told once so far; beyond their room, notes are told each time.
    const char* toldNotes_[32] = {};
    std::size_t toldNoteCount_ = 0;
    std::uint64_t shownPerKind_ = kShownPerKind;
    bool hideWarnings_ = false;
    bool warningsAsErrors_ = false;
    bool showSummaryAlways_ = false;
    bool colour_ = false;
};
