// The first line's scan: the version it reads and where it leaves the input.
#include "reader/file_version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drains the input one byte at a time until Peek gives a negative value, so a case can compare
// everything the scan left unread, line ends included.
std::string Rest(TextInput& input)
{
    std::string rest;
    for (int c = input.Peek(); c >= 0; c = input.Peek()) {
        rest.push_back(static_cast<char>(c));
        input.Skip();
    }
    return rest;
}

// What the check reads and where it leaves the input for the header section.
TEST(FirstLine, ReadsVersionAndStopsWhereTheScanStopped)
{
    // numbersRead is how many version numbers the scan should take, from 0 to 2, and major and
    // minor are compared only that far. The wide values show the 32-bit range: 4294967302 is 2^32
    // + 6 and is expected to read as 6, while -1 and the 23-digit number are expected as
    // 4294967295.
    struct Case {
        std::string text;
        int numbersRead;
        std::uint32_t major;
        std::uint32_t minor;
        std::string rest;
    } const cases[] = {
        {"Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\n", 2, 6, 0, "File Type: PCB\n"},
        {"Contents: CIRCAD Version 6.12 Data File.\r\n\r\n  \nUnits::", 2, 6, 12, "Units::"},
        {"\n\n  Contents: CIRCAD Version 6.3 Data File.\n", 2, 6, 3, ""},
        {"Contents:CIRCADVersion6.0DataFile.X", 2, 6, 0, "X"},
        {"Contents: CIRCAD Version 6.0\nFile Type: PCB\n", 2, 6, 0, "File Type: PCB\n"},
        {"Contents: CIRCAD Version 6.0 Data File. More words\n", 2, 6, 0, "More words\n"},
        {"Contents: CIRCAD Version 6.0 Data Fil\n", 2, 6, 0, "\n"},
        {"Contents: CIRCAD Version 6 . 0 Data File.", 1, 6, 0, " . 0 Data File."},
        {"Contents: CIRCAD Version 6. 7 Data File.", 2, 6, 7, ""},
        {"Contents: CIRCAD Version +6.-0 Data File.", 2, 6, 0, ""},
        {"Contents: CIRCAD Version -1.0", 2, 4294967295u, 0, ""},
        {"Contents: CIRCAD Version 4294967302.0", 2, 6, 0, ""},
        {"Contents: CIRCAD Version 99999999999999999999999.1", 2, 4294967295u, 1, ""},
        {"Contents: CIRCAD Version 5.1 Data File.\n", 2, 5, 1, ""},
        {"Contents: CIRCAD Version 6 Data File.\n", 1, 6, 0, " Data File.\n"},
        {"contents: CIRCAD Version 6.0 Data File.\n", 0, 0, 0, "contents: CIRCAD Version 6.0 Data File.\n"},
        {"Contents: CIRCAD Version x6.0", 0, 0, 0, "x6.0"},
        {"", 0, 0, 0, ""},
        {"\xEF\xBB\xBF" "Contents: CIRCAD Version 6.0 Data File.\n", 0, 0, 0,
         "\xEF\xBB\xBF" "Contents: CIRCAD Version 6.0 Data File.\n"},
        {"Contents: CIRCAD Version 6.0 Data File.\n\x1A" "File Type: PCB\n", 2, 6, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextInput input = TextInput::FromBytes(c.text);
        FileVersion version = ScanFileVersion(input);
        // complete holds only when both numbers were read, so "Version 6 Data File." leaves it
        // false.
        EXPECT_EQ(version.complete, c.numbersRead == 2);
        if (c.numbersRead >= 1) {
            EXPECT_EQ(version.major, c.major);
        }
        if (c.numbersRead == 2) {
            EXPECT_EQ(version.minor, c.minor);
        }
        // Shows where the scan stopped: past a matching trailer and any blank lines after it,
        // right after the last number when the trailer does not match, or untouched when the first
        // word already differs.
        EXPECT_EQ(Rest(input), c.rest);
    }
}

} // namespace
