// Every failure's outcome line, exit status and whether the diagnostics told it already.
#include "app/failure.hpp"

#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Failure, EachHasItsLineStatusAndTeller)
{
    struct Case {
        Failure failure;
        std::string lines;
        int status;
        bool toldOnDiagnostics;
    };
    const std::vector<Case> cases = {
        {failure::File{FileError::FromErrno(FileOperation::Open, "in.pcb", 2)}, "Cannot open \"in.pcb\"\n",
         kExitRunEnded, true},
        {failure::File{FileError::FromErrno(FileOperation::Read, "in.pcb", 5)}, "Cannot read \"in.pcb\"\n",
         kExitRunEnded, true},
        {failure::File{{FileOperation::Create, "out.ipc", FileError::Kind::IsTheInput, 0, "in.pcb", {}}},
         "Cannot create \"out.ipc\"\n", kExitRunEnded, true},
        {failure::File{FileError::FromErrno(FileOperation::Write, "out.ipc", 28)}, "Cannot write \"out.ipc\"\n",
         kExitRunEnded, true},
        {failure::Parse{"numeric param"}, "Error: numeric param\n", kExitParseError, true},
        {failure::StrictRefusal{"pad centre 1 m or more from the origin"},
         "Not converted with --strict-columns: pad centre 1 m or more from the origin\n", kExitRunEnded, false},
        {failure::Board{BoardFailure::NotCircadData}, "File format error\n", kExitRunEnded, true},
        {failure::Board{BoardFailure::WrongVersion, 5}, "CIRCAD Version 5 - expecting version 6\n", kExitRunEnded,
         true},
        {failure::Board{BoardFailure::WrongFileType}, "Expecting CIRCAD PCB file type\n", kExitRunEnded, true},
        {failure::Board{BoardFailure::NoDefaultUnit}, "Expecting Default Units definition\n", kExitRunEnded, true},
        {failure::HeaderIncomplete{}, "Header incomplete\n", kExitRunEnded, true},
        {failure::NoUsableNetlist{}, "No usable netlist\n", kExitRunEnded, true},
        {failure::Warned{}, "Warnings with --fatal-warnings\n", kExitRunEnded, true},
        {failure::OutOfMemory{}, "Not enough memory\n", kExitOutOfMemory, false},
        // The refusal names files, escaped as every name on the console is.
        {failure::NotConverted{"a.ipc\n is b.ipc"}, "Not converted: a.ipc\\x0A is b.ipc\n", kExitRunEnded, false},
        {failure::Usage{"no input file"}, "no input file\n" + std::string(kUsageText), kExitUsage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string printed;
        Console console(printed);
        FailureTold told = TellOutcome(console, c.failure);
        EXPECT_EQ(printed, c.lines);
        EXPECT_EQ(told.status, c.status);
        EXPECT_EQ(told.onDiagnostics, c.toldOnDiagnostics);
    }
}

// A long path is printed whole, not cut at the size of one message's room.
TEST(Failure, LongPathsComeOutWhole)
{
    const std::string path(2000, 'p');
    std::string printed;
    Console console(printed);
    TellOutcome(console, failure::File{FileError::FromErrno(FileOperation::Open, path, 2)});
    EXPECT_EQ(printed, "Cannot open \"" + path + "\"\n");
}

} // namespace
