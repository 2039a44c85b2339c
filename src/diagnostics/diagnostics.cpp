// Writing diagnostics with their excerpts, and the cap on each kind of warning.
#include "diagnostics/diagnostics.hpp"

#include "diagnostics/diagnostic_text.hpp"

namespace {

// The gutter in front of an excerpt: the line number right-aligned in five
// places or more. Returns its width in front of the bar.
std::size_t PrintGutter(Console& console, std::uint64_t line)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, line).ptr;
    std::string_view number(digits, static_cast<std::size_t>(end - digits));
    for (std::size_t width = number.size(); width < 5; ++width)
        console.Print(" ");
    console.Print(number);
    console.Print(" | ");
    return number.size() < 5 ? 5 : number.size();
}

} // namespace

bool Diagnostics::CountWithinCap(Warning kind)
{
    return ++counts_[static_cast<std::size_t>(kind)] <= kShownPerKind && !hideWarnings_;
}

std::uint64_t Diagnostics::WarningCount() const
{
    std::uint64_t total = 0;
    for (std::uint64_t count : counts_)
        total += count;
    return total;
}

void Diagnostics::Error(const SourceLocation& at, std::string_view message)
{
    Line(at, "error", message, true);
}

void Diagnostics::Warn(const SourceLocation& at, std::string_view message)
{
    Line(at, "warning", message, true);
}

void Diagnostics::Note(const SourceLocation& at, std::string_view message)
{
    Line(at, "note", message, false);
}

void Diagnostics::NoteUnshown()
{
    if (hideWarnings_)
        return;
    for (std::size_t kind = 0; kind < kWarningKinds; ++kind) {
        if (counts_[kind] <= kShownPerKind)
            continue;
        DiagnosticText text;
        text << (counts_[kind] - kShownPerKind) << " more warnings about " << kWarningKindNames[kind]
             << " not shown (" << counts_[kind] << " in all)";
        Note(SourceLocation{}, text.View());
    }
}

void Diagnostics::Line(const SourceLocation& at, std::string_view severity, std::string_view message, bool excerpt)
{
    DiagnosticText head(errors_); // the path is as long as it was given
    head << path_ << ":";
    if (at.line > 0)
        head << at.line << ":" << at.column << ":";
    head << " " << severity << ": " << message << "\n";
    head.Flush();
    if (!excerpt || at.excerptLength == 0)
        return;
    std::size_t gutter = PrintGutter(errors_, at.line);
    errors_.Print(at.Excerpt());
    DiagnosticText caret;
    caret << "\n";
    for (std::size_t i = 0; i < gutter; ++i)
        caret << " ";
    caret << " | ";
    for (std::size_t i = 0; i < at.caret; ++i)
        caret << " ";
    caret << "^\n";
    errors_.Print(caret.View());
}
