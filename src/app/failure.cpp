// The outcome line and exit status of every failure.
#include "app/failure.hpp"

#include "app/command_line.hpp"
#include "app/console_text.hpp"
#include "app/run_report.hpp"

namespace {

// One row for each failure: its lines, then its status and whether the
// diagnostics told it; the row's overload is its failure's type.
struct OutcomeTable {
    ConsoleText& text;

    FailureTold operator()(const failure::File& file) const
    {
        text << "Cannot " << VerbOf(file.error.operation) << " \"" << file.error.path << "\"\n";
        return {kExitRunEnded, true};
    }
    FailureTold operator()(const failure::Parse& parse) const
    {
        text << "Error: " << std::string_view(parse.description) << '\n';
        return {kExitParseError, true};
    }
    FailureTold operator()(const failure::StrictRefusal& refusal) const
    {
        text << "Not converted with --strict-columns: " << refusal.why << '\n';
        return {kExitRunEnded, false};
    }
    FailureTold operator()(const failure::Board& board) const
    {
        switch (board.kind) {
        case BoardFailure::None:
        case BoardFailure::Unreadable: // a File failure
            break;
        case BoardFailure::NotCircadData:
            text << "File format error\n";
            break;
        case BoardFailure::WrongVersion:
            text << "CIRCAD Version " << board.version << " - expecting version 6\n";
            break;
        case BoardFailure::WrongFileType:
            text << "Expecting CIRCAD PCB file type\n";
            break;
        case BoardFailure::NoDefaultUnit:
            text << "Expecting Default Units definition\n";
            break;
        }
        return {kExitRunEnded, true};
    }
    FailureTold operator()(const failure::HeaderIncomplete&) const
    {
        text << "Header incomplete\n";
        return {kExitRunEnded, true};
    }
    FailureTold operator()(const failure::NoUsableNetlist&) const
    {
        text << "No usable netlist\n";
        return {kExitRunEnded, true};
    }
    FailureTold operator()(const failure::Warned&) const
    {
        text << "Warnings with --fatal-warnings\n";
        return {kExitRunEnded, true};
    }
    FailureTold operator()(const failure::OutOfMemory&) const
    {
        text << "Not enough memory\n";
        return {kExitOutOfMemory, false};
    }
    FailureTold operator()(const failure::NotConverted& refused) const
    {
        text << "Not converted: ";
        text.EscapedName(refused.why) << '\n';
        return {kExitRunEnded, false};
    }
    FailureTold operator()(const failure::Usage& usage) const
    {
        text << usage.what << '\n' << kUsageText;
        return {kExitUsage, false};
    }
};

} // namespace

FailureTold TellOutcome(Console& console, const Failure& failure)
{
    ConsoleText text(console);
    FailureTold told = std::visit(OutcomeTable{text}, failure);
    text.Flush();
    return told;
}
