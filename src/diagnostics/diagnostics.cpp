// Writing diagnostics with their excerpts, and the cap on each kind of warning.
#include "diagnostics/diagnostics.hpp"

#include "diagnostics/diagnostic_text.hpp"

#include <algorithm>

bool Diagnostics::CountWithinCap(Warning kind)
{
    // The count grows on every call, shown or not, so WarningCount and NoteUnshown see every
    // warning. With the default cap of 10, the eleventh warning of a kind gives false. Under -q
    // without --fatal-warnings, every warning gives false.
    return ++counts_[static_cast<std::size_t>(kind)] <= shownPerKind_ && (!hideWarnings_ || warningsAsErrors_);
}

bool Diagnostics::ShowsNoteOfItsOwn()
{
    // --fatal-warnings outweighs -q here, as it does in CountWithinCap, because errors are never
    // hidden.
    return !hideWarnings_ || warningsAsErrors_;
}

std::uint64_t Diagnostics::WarningCount() const
{
    // This sums every kind, including the warnings past the cap that were never shown.
    std::uint64_t total = 0;
    for (std::uint64_t count : counts_)
        total += count;
    return total;
}

namespace {

// The escape sequences of the colours, and the one that ends them.
constexpr std::string_view kBold = "\x1B[1m";
constexpr std::string_view kReset = "\x1B[0m";

// Any severity other than error and warning, which here means note, gets the third colour.
std::string_view ColourOf(std::string_view severity)
{
    if (severity == "error")
        return "\x1B[1;31m";
    return severity == "warning" ? "\x1B[1;35m" : "\x1B[1;36m";
}

} // namespace

void Diagnostics::Error(const SourceLocation& at, std::string_view message)
{
    ++errorsTold_;
    Line(at, "error", message, true);
}

void Diagnostics::Warn(const SourceLocation& at, std::string_view message)
{
    // Under --fatal-warnings the warning is told as an error but is not added to errorsTold_,
    // because TellTotals adds WarningCount to the errors instead.
    if (!warningsAsErrors_) {
        Line(at, "warning", message, true);
        return;
    }
    DiagnosticText text;
    text << message << " [--fatal-warnings]";
    Line(at, "error", text.View(), true);
}

void Diagnostics::Note(const SourceLocation& at, std::string_view message)
{
    Line(at, "note", message, false);
}

void Diagnostics::NoteOnce(const SourceLocation& at, const char* message)
{
    // Notes are matched by address, not by text, so two equal literals at different addresses
    // count as two notes.
    const char** told = toldNotes_ + toldNoteCount_;
    if (std::find(toldNotes_ + 0, told, message) != told)
        return;
    // Once all 32 slots are taken, a new note is not remembered, and it is told again each time it
    // comes.
    if (toldNoteCount_ < std::size(toldNotes_))
        toldNotes_[toldNoteCount_++] = message;
    Note(at, message);
}

void Diagnostics::NoteUnshown()
{
    if (hideWarnings_ && !warningsAsErrors_)
        return;
    for (std::size_t kind = 0; kind < kWarningKinds; ++kind) {
        // For example, 14 warnings of one kind under a cap of 10 give "4 more warnings about ...
        // not shown (14 in all)". A cap of 0 is stored as UINT64_MAX, so no kind passes it.
        if (counts_[kind] <= shownPerKind_)
            continue;
        DiagnosticText text;
        text << (counts_[kind] - shownPerKind_) << " more warnings about " << kWarningKindNames[kind]
             << " not shown (" << counts_[kind] << " in all)";
        Note(SourceLocation{}, text.View());
    }
}

void Diagnostics::TellTotals()
{
    const bool warningsShown = !hideWarnings_ || warningsAsErrors_;
    // For example, with 1 error told and 2 warnings under --fatal-warnings, this gives "PATH: 3
    // errors" and no warning count. Under -q alone, warnings stays 0 and only the errors are told.
    const std::uint64_t errors = errorsTold_ + (warningsAsErrors_ ? WarningCount() : 0);
    const std::uint64_t warnings = warningsShown && !warningsAsErrors_ ? WarningCount() : 0;
    if (errors == 0 && warnings == 0)
        return;
    DiagnosticText text(errors_);
    text.EscapedName(path_) << ": ";
    if (errors != 0)
        text << errors << (errors == 1 ? " error" : " errors") << (warnings != 0 ? ", " : "");
    if (warnings != 0)
        text << warnings << (warnings == 1 ? " warning" : " warnings");
    text << "\n";
    // A text built onto the console prints only when its buffer fills, so without this flush the
    // rest of the line would never appear.
    text.Flush();
}

void Diagnostics::Line(const SourceLocation& at, std::string_view severity, std::string_view message, bool excerpt)
{
    DiagnosticText text(errors_); // the path is as long as it was given
    if (colour_)
        text << kBold;
    text.EscapedName(path_) << ":";
    if (at.line > 0)
        text << at.line << ":" << at.column << ":";
    if (colour_)
        text << kReset << " " << ColourOf(severity) << severity << ":" << kReset << " " << message << "\n";
    else
        text << " " << severity << ": " << message << "\n";
    if (excerpt && at.excerptLength > 0) {
        // The gutter: the line number right-aligned in five places or more.
        std::size_t places = 1;
        for (std::uint64_t rest = at.line; rest >= 10; rest /= 10)
            ++places;
        std::size_t gutter = std::max<std::size_t>(places, 5);
        text.Repeat(' ', gutter - places) << at.line << " | " << at.Excerpt() << "\n";
        // The blank gutter and " | " repeat the width of the excerpt line's prefix, so at.caret
        // spaces put the caret under that character of the excerpt.
        text.Repeat(' ', gutter) << " | ";
        text.Repeat(' ', at.caret) << "^\n";
    }
    text.Flush();
}
