// The header section: the file type line and the Units:: line with the default unit.
#include "reader/header_section.hpp"

#include "diagnostics/diagnostic_text.hpp"
#include "diagnostics/diagnostics.hpp"
#include "reader/byte_location.hpp"
#include "reader/parameter_loop.hpp"
#include "reader/parse_error.hpp"
#include "reader/unit_conversion.hpp"
#include "reader/utf8_degree_sign.hpp"
#include "reader/white_space.hpp"

#include <cstring>

namespace {

enum class FileTypeLine { No, Pcb, OtherType };

// file-type-line := "File" white space* "Type:" white space* word, the word at most
// 255 bytes; anything behind the word is not read. word is set to where the word begins.
FileTypeLine MatchFileTypeLine(const char* line, const char*& word)
{
    if (std::strncmp(line, "File", 4) != 0)
        return FileTypeLine::No;
    const char* at = line + 4;
    while (IsWhiteSpace(*at))
        ++at;
    if (std::strncmp(at, "Type:", 5) != 0)
        return FileTypeLine::No;
    at += 5;
    while (IsWhiteSpace(*at))
        ++at;
    word = at;
    while (*at != '\0' && !IsWhiteSpace(*at))
        ++at;
    std::size_t length = static_cast<std::size_t>(at - word);
    if (length == 0 || length > 255)
        return FileTypeLine::No;
    return length == 3 && std::strncmp(word, "PCB", 3) == 0 ? FileTypeLine::Pcb : FileTypeLine::OtherType;
}

// A Default without mm or an inch mark counts in the default unit of that
// moment, which before the first Default is 0: every unmarked length then becomes 0.
void WarnUnmarkedDefault(InputReader& reader, const char* value, double scaleBefore)
{
    Diagnostics* diagnostics = reader.diagnostics;
    if (!diagnostics || !diagnostics->CountWithinCap(Warning::DefaultUnitWithoutMark))
        return;
    SourceLocation at = Locate(reader, value);
    if (scaleBefore == 0.0) {
        diagnostics->Warn(at, "default unit without a unit mark: it is 0, so every length without mm or "
                              "\" becomes 0");
    } else {
        diagnostics->Warn(at, "default unit without a unit mark: it counts in the default unit set before it");
    }
    diagnostics->Note(at, "write the unit right behind the number, such as Default: 0.001\" for a "
                          "thousandth of an inch or Default: 0.0254mm");
}

// What the header still waits for, as the warnings name it.
std::string_view WaitedFor(bool fileTypeNeeded, bool defaultUnitNeeded)
{
    if (fileTypeNeeded && defaultUnitNeeded)
        return "the File Type: line and a Units:: line with Default";
    return fileTypeNeeded ? "the File Type: line" : "a Units:: line with Default";
}

// A component or pad line before the header is complete is passed over: told
// at its line, once for a component and its pads.
void PassOver(InputReader& reader, HeaderSection& header, bool& inComponent, bool fileTypeNeeded,
              bool defaultUnitNeeded)
{
    const char* line = reader.line;
    if (HasKeyword(line, kEndCompKeyword)) {
        inComponent = false;
        return;
    }
    const bool component = HasKeyword(line, kComponentKeyword);
    if (component) {
        ++header.componentsPassedOver;
        inComponent = true;
    } else if (HasKeyword(line, kPadKeyword)) {
        ++header.padsPassedOver;
        if (header.firstPadLine == 0)
            header.firstPadLine = reader.lineNumber;
        if (inComponent)
            return;
    } else {
        return;
    }
    Diagnostics* diagnostics = reader.diagnostics;
    if (!diagnostics || !diagnostics->CountWithinCap(Warning::LineInHeader))
        return;
    DiagnosticText text;
    text << (component ? "component" : "pad") << " before the header is complete, which still waits for "
         << WaitedFor(fileTypeNeeded, defaultUnitNeeded)
         << (component ? ": the component and its pads are not converted" : ": the pad is not converted");
    diagnostics->Warn(Locate(reader, line), text.View());
}

} // namespace

std::string_view HeaderWaitsFor(bool fileTypeMissing, bool defaultUnitMissing)
{
    return WaitedFor(fileTypeMissing, defaultUnitMissing);
}

HeaderSection ReadHeaderSection(InputReader& reader)
{
    HeaderSection header;
    bool fileTypeNeeded = true;
    bool defaultUnitNeeded = true;
    ParamValue& param = reader.param;
    bool inComponent = false; // a component passed over, not yet ended

    while ((fileTypeNeeded || defaultUnitNeeded) && reader.NextLine()) {
        const char* word = nullptr;
        switch (MatchFileTypeLine(reader.line, word)) {
        case FileTypeLine::Pcb:
            fileTypeNeeded = false;
            continue;
        case FileTypeLine::OtherType:
            header.failure = BoardFailure::WrongFileType;
            header.failureAt = word;
            return header;
        case FileTypeLine::No:
            break;
        }
        if (!HasKeyword(reader.line, kUnitsKeyword)) {
            PassOver(reader, header, inComponent, fileTypeNeeded, defaultUnitNeeded);
            continue;
        }

        ScanParameters(reader.line, kUnitsKeyword.size(), param, [&](const char* value) {
            if (std::strcmp(param.name, "Default") != 0)
                return param.ParseTextValue(value);
            std::size_t consumed = param.ParseNumbers(value);
            if (param.count != 1)
                ThrowParseError({"default unit", value, "the default unit is one length, such as 0.001\" or 0.0254mm",
                                 "'Default' needs 1 value, found", ParseError::Found::Count, param.count});
            if (param.unitMarks[0] != UnitMark::Millimetre && param.unitMarks[0] != UnitMark::Inch)
                WarnUnmarkedDefault(reader, value, header.defaultUnitScale);
            // Converted with the scale of this moment: 0.0 before the first Default.
            ConvertLengths(param, header.defaultUnitScale);
            header.defaultUnitScale = param.values[0];
            const SourceLocation at = Locate(reader, value);
            header.defaultUnitLine = at.line;
            header.defaultUnitColumn = at.column;
            defaultUnitNeeded = false;
            return consumed;
        });
        NoteUtf8DegreeSign(reader);
        if (defaultUnitNeeded) {
            header.failure = BoardFailure::NoDefaultUnit;
            header.failureAt = reader.line;
            return header;
        }
    }
    header.fileTypeMissing = fileTypeNeeded;
    header.defaultUnitMissing = defaultUnitNeeded;
    return header;
}
