// The run's diagnostics beyond those of the reader: file reasons, the first line, the netlist's fields, a summary.
#include "app/run_report.hpp"

#include "diagnostics/diagnostic_text.hpp"
#include "pads/record_field.hpp"
#include "reader/byte_location.hpp"
#include "reader/header_section.hpp"
#include "writer/svg_preview.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The program's name, which opens every line ReportFileError prints, as in `circad2ipc: cannot
// open "board.cad": ...`.
constexpr std::string_view kProgram = "circad2ipc";

// One row per record field: the name a wide-field warning gives the field and the columns it
// should fit in. ReportWideFields indexes kFieldNames by the field's number, so the rows follow
// the order of the list macro.
struct FieldName {
    std::string_view name;
    std::string_view columns;
};

// By RecordField, from the list that makes it.
constexpr FieldName kFieldNames[] = {
#define CIRCAD2IPC_RECORD_FIELD_NAME(field, width, name, columns) {name, columns},
    CIRCAD2IPC_RECORD_FIELDS(CIRCAD2IPC_RECORD_FIELD_NAME)
#undef CIRCAD2IPC_RECORD_FIELD_NAME
};

// Widens the set's size to the 64-bit type of the summary's other counts, so the same value both
// prints and picks the plural.
std::uint64_t Count(const PadSet& pads)
{
    return static_cast<std::uint64_t>(pads.Size());
}

// Where the first line's check stopped, or where the major version stands,
// with the bytes of that line it took and the rest of the line as far as the
// input holds it ahead.
SourceLocation FirstLineAt(const InputReader& reader, const BoardReading& reading)
{
    // taken holds the bytes of the stop line from column taken.from on. A stop before that has no
    // bytes to show, so only the line and the 1-based column are given: stopColumn 3 with from 10
    // gives column 4.
    const LineBytes& taken = reading.stopLineBytes;
    if (reading.stopColumn < taken.from)
        return LineAndColumn(reading.stopLine, reading.stopColumn + 1);
    std::string line = taken.bytes;
    // When the line runs past what was taken, the rest comes from the reader's buffer up to the
    // first CR or LF. find_first_of gives npos when no line end is buffered, and min then caps the
    // rest at kLineBufferSize bytes.
    if (reading.stopLineGoesOn) {
        std::string_view ahead = reader.input.Buffered();
        line.append(ahead.substr(0, std::min(ahead.find_first_of("\r\n"), kLineBufferSize)));
    }
    // The stop's offset inside the rebuilt line is stopColumn minus from. It is never negative
    // here, because the earlier return caught every stop before from.
    return LocateInText(line, reading.stopLine, taken.from,
                        static_cast<std::size_t>(reading.stopColumn - taken.from));
}

} // namespace

// Open, Read and Create return their verb from the switch. Write breaks out, and so does any other
// value, to the closing "write".
std::string_view VerbOf(FileOperation operation)
{
    switch (operation) {
    case FileOperation::Open:
        return "open";
    case FileOperation::Read:
        return "read";
    case FileOperation::Create:
        return "create";
    case FileOperation::Write:
        break;
    }
    return "write";
}

namespace {

// Another folder helps where this one is shut or full, not where the process
// itself is short of descriptors or memory.
bool ElsewhereHelps(int errorNumber)
{
    // Only these four numbers add the "write elsewhere" hint to a temporary-file failure. Any
    // other number returns false and leaves the hint out.
    switch (errorNumber) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
        return true;
    default:
        return false;
    }
}

} // namespace

// Builds one line on errors: the program name, the verb, the escaped path in quotes, and then a
// reason chosen by the error's kind. The line ends with a newline and is flushed as one piece.
// elsewhere is the option the hints name, such as a PlannedOutput's "-o".
void ReportFileError(Console& errors, const FileError& error, std::string_view elsewhere)
{
    DiagnosticText text(errors); // the path is as long as it was given
    text << kProgram << ": cannot " << VerbOf(error.operation) << " \"";
    text.EscapedName(error.path) << "\"";
    // A System error with errno 0 has no reason text, so the colon is left off and the line ends
    // after the quoted path.
    if (error.kind != FileError::Kind::System || error.errorNumber != 0)
        text << ": ";
    switch (error.kind) {
    case FileError::Kind::System:
        if (error.errorNumber != 0)
            text << std::string_view(std::strerror(error.errorNumber));
        // For Create, only a denied or read-only target gets the hint. ENOSPC is not among them
        // here, though the temporary-file case below counts it through ElsewhereHelps.
        if (error.operation == FileOperation::Create &&
            (error.errorNumber == EACCES || error.errorNumber == EPERM || error.errorNumber == EROFS))
            text << "; write elsewhere with " << elsewhere;
        break;
    case FileError::Kind::NoTemporaryFile:
        text << "cannot create a temporary file in \"";
        text.EscapedName(error.where) << "\": " << std::string_view(std::strerror(error.errorNumber));
        if (ElsewhereHelps(error.errorNumber))
            text << "; write elsewhere with " << elsewhere;
        break;
    case FileError::Kind::UnsafeLink:
        text << "\"";
        text.EscapedName(error.where) << "\" is a symbolic link in a sticky folder that everyone may write, and neither you nor the "
                "folder's owner own it: not followed";
        break;
    case FileError::Kind::PlantedFile:
        text << "it is " << error.fileKind
             << " in a sticky folder that everyone may write, and neither you nor the folder's owner own it: not "
                "written";
        break;
    case FileError::Kind::Unwritable:
        text << "it is " << error.fileKind << ": only regular files, character devices and FIFOs are written";
        break;
    case FileError::Kind::FifoWithoutReader:
        text << "it is a FIFO that nobody reads: start its reader first";
        break;
    case FileError::Kind::IsTheInput:
        text << "it is the input \"";
        text.EscapedName(error.where) << "\"";
        break;
    case FileError::Kind::AccessNotKept:
        text << "who may use it (its access control list) cannot be kept: "
             << std::string_view(std::strerror(error.errorNumber));
        break;
    case FileError::Kind::HeldOpen:
        text << "another program has it open: close it there, or write elsewhere with " << elsewhere;
        break;
    }
    text << "\n";
    text.Flush();
}

// The error and its note share one location, found from the refusal's position in the input.
void ReportStrictRefusal(Diagnostics& diagnostics, const InputReader& reader, const StrictRefusal& refusal)
{
    SourceLocation at = Locate(reader, refusal.Position());
    diagnostics.Error(at, refusal.what());
    diagnostics.Note(at, refusal.Note());
}

void ReportBoardFailure(Diagnostics& diagnostics, const InputReader& reader, const BoardReading& reading)
{
    // None adds nothing. Every other failure gives one error, placed at the first line's check, at
    // the failing word, or, for Unreadable, as a file line on the diagnostics' error console.
    switch (reading.failure) {
    case BoardFailure::None:
        break;
    case BoardFailure::WrongVersion: {
        DiagnosticText text;
        // The message quotes the version read and names 6 as the only one accepted.
        text << "version " << reading.version << " data file: only version 6 is read (any minor version)";
        diagnostics.Error(FirstLineAt(reader, reading), text.View());
        break;
    }
    case BoardFailure::NotCircadData: {
        SourceLocation at = FirstLineAt(reader, reading);
        diagnostics.Error(at, "not a CirCAD data file: the first line must read "
                              "\"Contents: CIRCAD Version 6.0 Data File.\" (any minor version)");
        std::string_view ahead = reader.input.Buffered();
        auto startsWith = [&](std::string_view bytes) { return ahead.substr(0, bytes.size()) == bytes; };
        if (reading.stopLine == 1 && reading.stopColumn == 0 && startsWith("\xEF\xBB\xBF"))
            diagnostics.Note(at, "the file begins with a UTF-8 byte-order mark (bytes EF BB BF); CirCAD data "
                                 "files are single-byte text: save it without one");
        else if (reading.stopLine == 1 && reading.stopColumn == 0 && (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")))
            diagnostics.Note(at, "the file is UTF-16 text (it begins with a byte-order mark); CirCAD data files "
                                 "are single-byte text");
        else if (!ahead.empty() && ahead[0] == '\0')
            diagnostics.Note(at, "a zero byte stands here: the file may be UTF-16 text; CirCAD data files are "
                                 "single-byte text");
        else if (reading.stopLine == 1 && reading.stopColumn == 0 && ahead.empty())
            diagnostics.Note(at, "the file is empty");
        break;
    }
    case BoardFailure::WrongFileType: {
        // failureAt points into the input at the type word. The word ends at a NUL, a space or any
        // byte from tab to carriage return, so "pcb\r\n" gives length 3.
        const char* word = reading.failureAt;
        std::size_t length = 0;
        while (word[length] != '\0' && word[length] != ' ' && (word[length] < '\t' || word[length] > '\r'))
            ++length;
        DiagnosticText text;
        text << "file type ";
        text.Quoted({word, length});
        text << ": only PCB files hold the pads of a board";
        SourceLocation at = Locate(reader, word);
        diagnostics.Error(at, text.View());
        const std::string_view type(word, length);
        // ASCII-only upper-casing, without the locale. The note is added only when the
        // three-letter word equals PCB apart from case, such as "Pcb".
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (type.size() == 3 && upper(type[0]) == 'P' && upper(type[1]) == 'C' && upper(type[2]) == 'B')
            diagnostics.Note(at, "the file type is compared with its case: write PCB in capitals");
        break;
    }
    // Placed at failureAt, the position the reading recorded for this Units:: line.
    case BoardFailure::NoDefaultUnit:
        diagnostics.Error(Locate(reader, reading.failureAt),
                          "this Units:: line has no Default parameter, and no default unit is known before it");
        break;
    case BoardFailure::Unreadable:
        ReportFileError(diagnostics.Errors(), *reading.readError);
        break;
    }
}

// As a warning, the report is dropped once CountWithinCap refuses LineInHeader. As an error it is
// always given. Both the message and its note sit at column 1 of the input's last line.
void ReportHeaderIncomplete(Diagnostics& diagnostics, const BoardReading& reading, bool asError)
{
    if (!asError && !diagnostics.CountWithinCap(Warning::LineInHeader))
        return;
    SourceLocation at = LineAndColumn(reading.lastLine, 1);
    DiagnosticText text;
    text << "the input ends inside the header, which still waits for "
         << HeaderWaitsFor(reading.fileTypeMissing, reading.defaultUnitMissing);
    if (asError)
        diagnostics.Error(at, text.View());
    else
        diagnostics.Warn(at, text.View());
    diagnostics.Note(at, "the header's File Type: PCB and Units:: Default lines come before the first component");
}

namespace {

// Told at the first pad line not converted, or else at the input's last line.
void ReportNoRecord(Diagnostics& diagnostics, const ComponentCounts& counts, std::uint64_t lastLine, bool asError)
{
    if (!asError && !diagnostics.CountWithinCap(Warning::NoRecord))
        return;
    std::uint64_t line = counts.firstPadNotConvertedLine != 0 ? counts.firstPadNotConvertedLine : lastLine;
    SourceLocation file = LineAndColumn(line, line != 0 ? 1 : 0);
    if (asError)
        diagnostics.Error(file, "no pad was converted: a netlist without a test record is not written");
    else
        diagnostics.Warn(file, "no pad was converted: the netlist holds no test record");
    // Skips zero counts and matches the verb to the number: 1 gives "1 pad outside any component
    // is not read", and 3 gives "3 pads ... are not read".
    auto note = [&](std::uint64_t count, std::string_view what, std::string_view why) {
        if (count == 0)
            return;
        DiagnosticText text;
        text << count << (count == 1 ? " pad " : " pads ") << what << (count == 1 ? " is " : " are ") << why;
        diagnostics.Note(file, text.View());
    };
    note(counts.padsOfUnrecordedType, "of type T0 or T3, or without Type,", "never recorded");
    note(counts.padsOutsideComponents, "outside any component", "not read");
    note(counts.padsInComponentsWithoutP1, "in components without P1", "not read");
    note(counts.padsInHeader, "before the header is complete", "not read");
    // This note appears only when every one of these five counts is zero, components in the header
    // included.
    if (counts.components == 0 && counts.padsOutsideComponents == 0 && counts.padsInComponentsWithoutP1 == 0 &&
        counts.componentsInHeader == 0 && counts.padsInHeader == 0)
        diagnostics.Note(file, "the file holds no component with a P1 reference");
}

// The warning on the Default line itself has told why; this tells that records came of it.
void ReportZeroDefaultUnit(Diagnostics& diagnostics, const BoardReading& reading)
{
    // The error points at the Default line and column, and the note points at column 1 of the
    // first pad whose length became 0.
    diagnostics.Error(LineAndColumn(reading.defaultUnitLine, reading.defaultUnitColumn),
                      "the default unit is 0, so the lengths of recorded pads without mm or \" became 0: "
                      "their records would test the wrong places");
    diagnostics.Note(LineAndColumn(reading.counts.firstZeroedPadLine, 1), "the first such pad is here");
}

// The design program ends its files with a line end, and every component with EndComp::.
bool ReportCutShort(Diagnostics& diagnostics, const BoardReading& reading, bool asError)
{
    if (!asError && !diagnostics.CountWithinCap(Warning::InputCutShort))
        return false;
    // A component left open is named in preference to an unended last line, even when both are
    // true.
    const std::uint64_t open = reading.counts.openComponentLine;
    SourceLocation at = LineAndColumn(open != 0 ? open : reading.lastLine, 1);
    std::string_view message = open != 0 ? "the input ends inside this component, before its EndComp:: line: "
                                           "the file may have been cut short"
                                         : "the input's last line has no line end: the file may have been cut "
                                           "short";
    if (asError)
        diagnostics.Error(at, message);
    else
        diagnostics.Warn(at, message);
    diagnostics.Note(at, "a file the design program writes ends with a line end, and closes every component "
                         "with EndComp::");
    // The return is true only when the report is an error. A warning, or a warning dropped by the
    // cap, does not fail the run.
    return asError;
}

} // namespace

// The three checks run in turn and each can report. No records fails only as errors, and the
// zero-unit check runs only as errors. The cut-short result is ORed in, so an earlier failure is
// kept.
bool ReportDoubtfulBoard(Diagnostics& diagnostics, const BoardReading& reading, std::size_t records, bool asErrors)
{
    bool failed = false;
    if (records == 0) {
        ReportNoRecord(diagnostics, reading.counts, reading.lastLine, asErrors);
        failed = asErrors;
    }
    // The one-argument form has its warning at the Default line alone.
    if (asErrors && reading.counts.firstZeroedPadLine != 0) {
        ReportZeroDefaultUnit(diagnostics, reading);
        failed = true;
    }
    if (reading.counts.openComponentLine != 0 || reading.lastLineUnended)
        failed |= ReportCutShort(diagnostics, reading, asErrors);
    return failed;
}

void ReportWideFields(Diagnostics& diagnostics, const WideFieldReport& wide, const std::uint64_t* firstLines)
{
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        std::uint64_t records = wide.records[field];
        // The cap is asked only for fields that hold wide records.
        if (records == 0 || !diagnostics.CountWithinCap(Warning::WideField))
            continue;
        std::uint64_t line = firstLines ? firstLines[field] : 0;
        SourceLocation file = LineAndColumn(line, line != 0 ? 1 : 0);
        DiagnosticText text;
        // The field's name and its columns come from kFieldNames, and the wording follows the
        // count: 1 gives "1 record has a ...", and 2 gives "2 records have a ... these records".
        text << records << (records == 1 ? " record has a " : " records have a ") << kFieldNames[field].name
             << " wider than " << kFieldNames[field].columns
             << ": it is written whole, the columns behind it shift, and strict readers may reject "
             << (records == 1 ? "the record" : "these records");
        diagnostics.Warn(file, text.View());
        DiagnosticText first;
        first << (records == 1 ? "the record: " : "the first of them: ");
        first.Escaped({wide.first[field], wide.firstLength[field]});
        diagnostics.Note(file, first.View());
        // No six digits hold a centre 1 m out: strict columns refuse it rather than move the probe.
        if (static_cast<RecordField>(field) == RecordField::Coordinate)
            diagnostics.NoteOnce(file, "the conventional form's --strict-columns refuses such records: move the board "
                                   "nearer its origin");
        else
            diagnostics.NoteOnce(file, "the conventional form's --strict-columns writes such records within their columns");
    }
}

void ReportLargePreview(Diagnostics& diagnostics, std::size_t elements)
{
    // Only a count strictly above kManyPreviewElements warns, so exactly that many passes. The
    // warning carries an empty SourceLocation, since it belongs to no input line.
    if (elements <= kManyPreviewElements || !diagnostics.CountWithinCap(Warning::LargePreview))
        return;
    DiagnosticText text;
    text << "the preview holds " << elements << " SVG elements: some viewers refuse files of more than "
         << kManyPreviewElements << "; the netlist is not affected";
    diagnostics.Warn(SourceLocation{}, text.View());
    diagnostics.Note(SourceLocation{}, "past that size the pads carry no titles of their own; their nets' groups keep theirs");
}

// Prints one line on errors, after the path, only when the summary is shown: for example, "aliases
// for 1 net, 2 references and 0 pins; ...". Each count picks its singular form only at exactly 1.
void ReportStrictColumns(Diagnostics& diagnostics, const StrictAliases::Counts& changed)
{
    if (!diagnostics.ShowsSummary())
        return;
    // Writes the count, a space and the noun in singular or plural, so 0 takes the plural, as in
    // "0 nets".
    auto counted = [](DiagnosticText& text, std::uint64_t count, std::string_view one, std::string_view more) {
        text << count << ' ' << (count == 1 ? one : more);
    };
    DiagnosticText text;
    text.EscapedName(diagnostics.Path()) << ": strict columns: aliases for ";
    counted(text, changed.nets, "net", "nets");
    text << ", ";
    counted(text, changed.references, "reference", "references");
    text << " and ";
    counted(text, changed.pins, "pin", "pins");
    text << "; ";
    counted(text, changed.generatedPins, "generated pin name", "generated pin names");
    text << " in the strict form (.001 for .#001); ";
    counted(text, changed.clippedValues, "size or hole", "sizes or holes");
    text << " written 9999 (true values on C  CLIP lines)\n";
    diagnostics.Errors().Print(text.View());
}

void ReportSummary(Diagnostics& diagnostics, const ComponentCounts& counts, const PadSet& pads, bool countWarnings)
{
    if (!diagnostics.ShowsSummary())
        return;
    // The set counts the nets on the first call, not before: most runs do not
    // print this. The preview's caption counts them alike.
    const PadSet::Nets nets = pads.CountNets();
    DiagnosticText text;
    auto plural = [](std::uint64_t count) { return count == 1 ? "" : "s"; };
    // The record count is the pad set's size, split into the through-hole and surface counts,
    // followed by the named nets. Pads without a net are listed only when there are any.
    text.EscapedName(diagnostics.Path()) << ": " << Count(pads) << " test record" << plural(Count(pads)) << " ("
         << pads.Count(PadKind::Through) << " through-hole, " << pads.Count(PadKind::Surface) << " surface), "
         << nets.named << " net" << plural(nets.named) << ", ";
    if (nets.withoutNet != 0)
        text << nets.withoutNet << " pad" << plural(nets.withoutNet) << " without a net, ";
    text << counts.components << " component"
         << plural(counts.components);
    // The sum of the four reasons ReportNoRecord also notes. The breakdown is printed only when
    // the sum is above zero.
    std::uint64_t notConverted = counts.padsOfUnrecordedType + counts.padsOutsideComponents +
                                 counts.padsInComponentsWithoutP1 + counts.padsInHeader;
    if (notConverted > 0) {
        text << "; pads not converted: ";
        // The separator starts empty, so the first reason has no comma, and every later one is
        // preceded by ", ". Counts 2 and 0 and 1 and 0 give "2 of type T0, T3 or none, 1 in
        // components without P1".
        const char* separator = "";
        auto reason = [&](std::uint64_t count, std::string_view what) {
            if (count == 0)
                return;
            text << separator << count << " " << what;
            separator = ", ";
        };
        reason(counts.padsOfUnrecordedType, "of type T0, T3 or none");
        reason(counts.padsOutsideComponents, "outside any component");
        reason(counts.padsInComponentsWithoutP1, "in components without P1");
        reason(counts.padsInHeader, "before the header is complete");
    }
    // When countWarnings is false, the warning count is left off even if warnings were given.
    std::uint64_t warnings = countWarnings ? diagnostics.WarningCount() : 0;
    if (warnings > 0)
        text << "; " << warnings << (warnings == 1 ? " warning" : " warnings");
    text << "\n";
    diagnostics.Errors().Print(text.View());
}
