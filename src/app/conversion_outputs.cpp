// Writing a conversion's outputs and putting them in place, or why they are not.
#include "app/conversion.hpp"

#include "app/console_text.hpp"
#include "app/run_report.hpp"

#include <optional>
#include <string>
#include <vector>

Failure FileFailed(ConversionRun& run, const FileError& error, std::string_view elsewhere)
{
    run.diagnostics.NoteUnshown();
    ReportFileError(run.diagnostics.Errors(), error, elsewhere);
    return failure::File{error};
}

namespace {

FileResult<TextOutput> CreateOutput(ConversionRun& run, const PlannedOutput& output)
{
    switch (output.target) {
    case OutputTarget::File:
        break;
    case OutputTarget::StandardOutput:
        return run.files.CreateStandardOutput();
    case OutputTarget::Nowhere:
        return TextOutput::ToNowhere();
    }
    return run.files.CreateOutput(output.path, output.naming);
}

// A temporary file that an earlier run left beside the output started last:
// told, never removed, since it may be another run's.
void TellLeftBehind(ConversionRun& run)
{
    std::string left = run.files.LeftBehind();
    if (left.empty())
        return;
    ConsoleText text(run.diagnostics.Errors());
    text << "circad2ipc: note: \"";
    text.EscapedName(left) << "\" was left behind more than a day ago by a run that was cut off: remove it unless a "
                          "run still writes there\n";
    text.Flush();
}

// One output written whole and, for a file, flushed to disk, or why not. Its
// block goes before the next output takes its own. The next one's work ahead
// goes between its last write and its flush, while the disk takes it.
std::optional<FileError> WriteOutput(ConversionRun& run, PlannedOutput& output, const BoardToWrite& board,
                                     OutputWriter* next)
{
    FileResult<TextOutput> written = CreateOutput(run, output);
    if (!written)
        return written.Error();
    if (output.target == OutputTarget::File)
        TellLeftBehind(run);
    output.writer->Write(*written, board);
    if (next)
        next->WorkAhead(board);
    if (output.target != OutputTarget::Nowhere) {
        if (FileResult<void> finished = run.files.FinishOutput(*written); !finished)
            return finished.Error();
    }
    return std::nullopt;
}

// The rare failure between two renames: which outputs are new and which are
// as they were.
void ReportPartlyPlaced(ConversionRun& run, std::size_t placed)
{
    ConsoleText text(run.diagnostics.Errors());
    text << "circad2ipc: note:";
    std::size_t file = 0;
    for (const PlannedOutput& output : run.conversion.outputs) {
        if (output.target != OutputTarget::File)
            continue;
        text << (file == 0 ? " " : ", ") << output.what << " \"";
        text.EscapedName(output.path) << "\" " << (file < placed ? "was replaced" : "was not");
        ++file;
    }
    text << "\n";
    text.Flush();
}

// The renames, or the failure of the first that failed, told with the option
// of the output it left as it was.
Result<void> PutInPlace(ConversionRun& run)
{
    std::optional<PlacementFailure> failed = run.files.PutOutputsInPlace();
    if (!failed)
        return {};
    std::size_t file = 0;
    std::string_view elsewhere = "-o";
    for (const PlannedOutput& output : run.conversion.outputs) {
        if (output.target == OutputTarget::File && file++ == failed->placed)
            elsewhere = output.option;
    }
    Failure told = FileFailed(run, failed->error, elsewhere);
    if (failed->placed > 0)
        ReportPartlyPlaced(run, failed->placed);
    return told;
}

} // namespace

Result<void> WriteOutputs(ConversionRun& run, const BoardToWrite& board)
{
    std::vector<PlannedOutput>& outputs = run.conversion.outputs;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        OutputWriter* next = i + 1 < outputs.size() ? outputs[i + 1].writer.get() : nullptr;
        if (std::optional<FileError> failed = WriteOutput(run, outputs[i], board, next)) {
            run.files.DropOutputs();
            return FileFailed(run, *failed, outputs[i].option);
        }
    }
    // Again just before the renames: a link or a second name of the input
    // may have been made at an output's path while the input was read.
    if (std::optional<FileError> replaced = InputReplacedBy(run.conversion, run.files)) {
        run.files.DropOutputs();
        return FileFailed(run, *replaced);
    }
    if (Result<void> placed = PutInPlace(run); !placed)
        return placed;
    for (PlannedOutput& output : outputs)
        output.writer->ReportWritten(run.diagnostics);
    return {};
}
