// The run's files in memory: one input for every path, outputs kept under their paths once finished whole.
#include "platform/memory_file_system.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ReadAll(TextInput& input)
{
    std::string text;
    char line[64];
    // Reads in chunks of at most 64 bytes and stops at the first read that gives no bytes.
    while (std::size_t length = input.ReadLine(line, sizeof line))
        text.append(line, length);
    return text;
}

TEST(MemoryFileSystem, EveryPathOpensTheInput)
{
    MemoryFileSystem::Files finished;
    // The input holds both a CRLF and a bare LF line end; every path, standard input included,
    // reads back with both as LF.
    MemoryFileSystem files("a\r\nb\n", finished);
    for (const char* path : {"board.pcb", "other/x", "-"}) {
        SCOPED_TRACE(path);
        FileResult<TextInput> input = path == std::string("-") ? files.OpenStandardInput() : files.OpenInput(path);
        ASSERT_TRUE(input);
        EXPECT_EQ(ReadAll(*input), "a\nb\n");
    }
    // Identify is expected to give false for a named path and for standard input alike.
    EXPECT_FALSE(files.Identify("board.pcb"));
    EXPECT_FALSE(files.Identify("-"));
}

// Each output lands under its path once finished and put in place; one never
// finished, or dropped, leaves nothing.
TEST(MemoryFileSystem, FinishedOutputsLandUnderTheirPaths)
{
    MemoryFileSystem::Files finished;
    MemoryFileSystem files("", finished);
    struct Step {
        std::string path; // "-" for standard output
        std::string text;
        bool finish;
    };
    const Step steps[] = {
        {"board.ipc", "P  JOB\n999\n", true},
        {"lost.ipc", "half", false},
        {"-", "to standard output\n", true},
        {"board.svg", "<svg/>\n", true},
    };
    for (const Step& step : steps) {
        // The path "-" stands for standard output and is kept under that name in finished.
        FileResult<TextOutput> output = step.path == "-" ? files.CreateStandardOutput() : files.CreateOutput(step.path, OutputNaming::Given);
        ASSERT_TRUE(output);
        output->Write(step.text);
        if (step.finish) {
            EXPECT_TRUE(files.FinishOutput(*output));
        }
    }
    // Finishing an output alone moves nothing into finished; only PutOutputsInPlace does.
    EXPECT_TRUE(finished.empty()) << "nothing in place before PutOutputsInPlace";
    EXPECT_FALSE(files.PutOutputsInPlace());
    FileResult<TextOutput> dropped = files.CreateOutput("dropped.ipc", OutputNaming::Given);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(files.FinishOutput(*dropped));
    // dropped.ipc was finished yet is missing below: DropOutputs discards it before the second
    // PutOutputsInPlace.
    files.DropOutputs();
    EXPECT_FALSE(files.PutOutputsInPlace());
    // lost.ipc, never finished, is missing; each LF written lands as CRLF, so "P  JOB\n999\n"
    // becomes "P  JOB\r\n999\r\n".
    EXPECT_EQ(finished, (MemoryFileSystem::Files{{"board.ipc", "P  JOB\r\n999\r\n"},
                                                 {"-", "to standard output\r\n"},
                                                 {"board.svg", "<svg/>\r\n"}}));
}

} // namespace
