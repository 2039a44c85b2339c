// The header section: file type lines, the default unit and where the section ends.
#include "reader/header_section.hpp"

#include "support/expect_parse_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HeaderRun {
    HeaderSection header;
    std::string nextLine; // the first line left for the component section
};

// Reads the header, then one more line from the same reader. When NextLine finds nothing left,
// nextLine stays empty, which is how a test sees that the section ran to the end of the input.
HeaderRun ReadHeader(const std::string& text)
{
    TextInput input = TextInput::FromBytes(text);
    InputReader reader(input);
    HeaderRun run{ReadHeaderSection(reader), ""};
    if (reader.NextLine())
        run.nextLine = reader.line;
    return run;
}

// Which lines count as a file type line, and where the section ends.
TEST(HeaderSection, FileTypeLines)
{
    const std::string units = "Units:: Default: 1mm\n";
    // A type word of 255 characters still makes a file type line, which is then judged wrong. At
    // 256 characters the line is no file type line at all and is passed over, as the next test
    // shows.
    const std::string word255(255, 'W');
    struct Case {
        std::string line;
        BoardFailure failure;
    } const cases[] = {
        {"File Type: PCB\n", BoardFailure::None},
        {"File Type:PCB\n", BoardFailure::None},
        {"FileType: PCB\n", BoardFailure::None},
        {"File \t Type: \t PCB and more words\n", BoardFailure::None},
        {"File Type: PCB\v\r\n", BoardFailure::None},
        {"File Type: pcb\n", BoardFailure::WrongFileType},
        {"File Type: PCBX\n", BoardFailure::WrongFileType},
        {"File Type: PC\n", BoardFailure::WrongFileType},
        {"File Type: P\n", BoardFailure::WrongFileType},
        {"File Type: PCB\xA0\n", BoardFailure::WrongFileType}, // 0xA0 is no white space
        {"File Type: Schematic\n", BoardFailure::WrongFileType},
        {"File Type: " + word255 + "\n", BoardFailure::WrongFileType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The Units line gives the header its second fact so that it ends, and Next is then the
        // first line left over. A 1mm unit gives a scale of 1.0.
        HeaderRun run = ReadHeader(c.line + units + "Next\n");
        EXPECT_EQ(run.header.failure, c.failure);
        if (c.failure == BoardFailure::None) {
            EXPECT_EQ(run.header.defaultUnitScale, 1.0);
            EXPECT_EQ(run.nextLine, "Next\n");
        }
    }
}

TEST(HeaderSection, LinesThatAreNoFileTypeLineArePassedOver)
{
    // Each line misses the file type pattern: a lowercase or misspelled word, a leading space, no
    // type, or a 256-character type. None of them is judged, so the PCB line after it still
    // counts.
    const std::string lines[] = {
        "file Type: SCH\n", " File Type: SCH\n", "File Type:\n", "File Type: " + std::string(256, 'W') + "\n",
        "File Typ: SCH\n", "File Types: SCH\n", "Fil Type: SCH\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        HeaderRun run = ReadHeader(line + "File Type: PCB\nUnits:: Default: 2mm\nNext\n");
        EXPECT_EQ(run.header.failure, BoardFailure::None);
        EXPECT_EQ(run.nextLine, "Next\n");
    }
}

// A bare number takes the unit in force. With no unit yet, 1 gives 0.0, and after 1mm a bare 3
// gives 3.0. A later Default replaces an earlier one, and one inch gives 25.4.
TEST(HeaderSection, DefaultUnit)
{
    struct Case {
        std::string lines;
        double scale;
    } const cases[] = {
        {"Units:: Default: 1mm\n", 1.0},
        {"Units:: Default: 1\"\n", 25.4},
        {"Units:: Default: 0.001\"\n", 0.001 * 25.4},
        {"Units:: Default: 1\n", 0.0},
        {"Units:: Default: 1\xB0\n", 0.0},
        {"Units:: Default: 1mm Default: 3\n", 3.0},
        {"Units:: Default: 1mm Defaults: 2mm Defaul: 3mm default: 4mm\n", 1.0},
        {"Units:: Default: 1mm\nUnits:: Table: 2\nUnits:: Default: 2\n", 2.0},
        {"Units:: Default:1.000\" Table:25400\xB5m,25.4mm\n", 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        HeaderRun run = ReadHeader(c.lines + "File Type: PCB\nNext\n");
        EXPECT_EQ(run.header.failure, BoardFailure::None);
        EXPECT_DOUBLE_EQ(run.header.defaultUnitScale, c.scale);
        EXPECT_EQ(run.nextLine, "Next\n");
    }
}

TEST(HeaderSection, EndsAfterTheSecondFactOrAtTheEndOfTheInput)
{
    // The Component line between the two facts is passed over. The section ends after File Type,
    // so the second Units line is left unread and the scale stays 1.0.
    HeaderRun run = ReadHeader("Units:: Default: 1mm\nComponent:: P1: U1\nFile Type: PCB\nUnits:: Default: 5mm\n");
    EXPECT_EQ(run.header.defaultUnitScale, 1.0);
    EXPECT_EQ(run.nextLine, "Units:: Default: 5mm\n");

    // With no Units line the section reads to the end of the input. It reports no failure, yet the
    // scale stays 0.0 and no line is left.
    run = ReadHeader("File Type: PCB\nComponent:: P1: U1\n");
    EXPECT_EQ(run.header.failure, BoardFailure::None);
    EXPECT_EQ(run.header.defaultUnitScale, 0.0);
    EXPECT_EQ(run.nextLine, "");
}

TEST(HeaderSection, Failures)
{
    // A Units line without Default, coming before the default unit is known, fails whichever fact
    // comes first.
    EXPECT_EQ(ReadHeader("Units:: Table: 1\nFile Type: PCB\n").header.failure, BoardFailure::NoDefaultUnit);
    EXPECT_EQ(ReadHeader("File Type: PCB\nUnits:: Table: 1\n").header.failure, BoardFailure::NoDefaultUnit);
    // Once the default unit is known, a Units line without it is fine.
    EXPECT_EQ(ReadHeader("Units:: Default: 1mm\nUnits:: Table: 1\nFile Type: PCB\n").header.failure,
              BoardFailure::None);
    // One fact does not end the section, so a second file type line is still judged.
    EXPECT_EQ(ReadHeader("File Type: PCB\nFile Type: SCH\n").header.failure, BoardFailure::WrongFileType);

    // Only the exact name Default gives the unit.
    for (const char* name : {"Defaults", "Defaul", "default", "Default "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadHeader(std::string("Units:: ") + name + ": 1mm\nFile Type: PCB\n").header.failure,
                  BoardFailure::NoDefaultUnit);
    }
    // These fail in parsing, with the given fragment in the message, rather than with a
    // BoardFailure: an empty Units line, a space after the last value, and a 1m unit.
    EXPECT_PARSE_ERROR(ReadHeader("Units::\n"), "parameter name");
    EXPECT_PARSE_ERROR(ReadHeader("Units:: Default: 1mm \n"), "parameter name");
    EXPECT_PARSE_ERROR(ReadHeader("Units:: Default: 1m\n"), "mili-meters");
    // Other lines are never parsed here.
    EXPECT_EQ(ReadHeader("Component:: :::\nPad::\nFile Type: PCB\nUnits:: Default: 1mm\n").header.failure,
              BoardFailure::None);
    // A single colon or a lowercase units makes a line no Units line, so it is passed over.
    EXPECT_EQ(ReadHeader("Units: Table: 1\nunits:: Table: 1\nFile Type: PCB\nUnits:: Default: 1mm\n").header.failure,
              BoardFailure::None);
}

// Default holds exactly one value; no number at all, or a fifth, is the list scanner's error.
TEST(HeaderSection, DefaultValueCount)
{
    EXPECT_PARSE_ERROR(ReadHeader("Units:: Default:\n"), "numeric param");
    EXPECT_EQ(ReadHeader("Units:: Default: 2mm\nFile Type: PCB\n").header.defaultUnitScale, 2.0);
    // Two or four values are scanned as a list and then refused with the default unit message.
    EXPECT_PARSE_ERROR(ReadHeader("Units:: Default: 1mm,2mm\n"), "default unit");
    EXPECT_PARSE_ERROR(ReadHeader("Units:: Default: 1mm;2mm;3mm;4mm\n"), "default unit");
    EXPECT_PARSE_ERROR(ReadHeader("Units:: Default: 1;2;3;4;5\n"), "expected parameter");
}

} // namespace
