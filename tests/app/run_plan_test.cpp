// The run plan: each file's outputs and their paths, and which files are refused before any is read.
#include "app/run_plan.hpp"

#include "platform/memory_file_system.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "INPUT (NAME): the netlist PATH, the preview PATH" or "INPUT: refused: WHY";
// "[guarded]" marks the one-argument form's check of its netlist.
std::string Describe(const PlannedConversion& conversion)
{
    std::string text(conversion.input);
    if (conversion.fromStandardInput)
        text += " (standard input)";
    if (conversion.guardInput)
        text += " [guarded]";
    if (!conversion.refusal.empty())
        return text.append(": refused: ").append(conversion.refusal);
    // Appended piece by piece: g++ 12's optimised build warns falsely on a
    // literal added to a temporary string.
    text += " (";
    text += conversion.fileName;
    text += "):";
    const char* separator = " ";
    for (const PlannedOutput& output : conversion.outputs) {
        text += separator;
        text += output.what;
        text += " ";
        separator = ", ";
        switch (output.target) {
        case OutputTarget::File:
            text += output.path;
            break;
        case OutputTarget::StandardOutput:
            text += "to standard output as ";
            text += output.path;
            break;
        case OutputTarget::Nowhere:
            text += "nowhere";
            break;
        }
        EXPECT_NE(output.writer, nullptr);
    }
    return text;
}

std::vector<std::string> Plan(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "circad2ipc");
    CommandLine line = ParseCommandLine(arguments);
    EXPECT_TRUE(line.form == CommandLine::Form::Legacy || line.form == CommandLine::Form::Conventional)
        << line.usageError;
    // Paths name no file in memory: collisions are found by the paths' normalised text.
    MemoryFileSystem::Files none;
    MemoryFileSystem files("", none);
    std::vector<std::string> described;
    for (const PlannedConversion& conversion : PlanConversions(line, files))
        described.push_back(Describe(conversion));
    return described;
}

TEST(RunPlan, OutputsAndTheirPaths)
{
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::string> plan;
    };
    const Case cases[] = {
        {{"board.PCB"}, {"board.PCB [guarded] (board.ipc): the netlist board.ipc"}},
        {{"-"}, {"- [guarded] (-.ipc): the netlist -.ipc"}},
        // Only a backslash separates the title's file name from its folder.
        {{"a.pcb", "jobs\\b.x"},
         {"a.pcb (a.ipc): the netlist a.ipc", "jobs\\b.x (b.x.ipc): the netlist jobs\\b.x.ipc"}},
        {{"--preview", "a.pcb", "b/c.pcb"},
         {"a.pcb (a.ipc): the netlist a.ipc, the preview a.svg",
          "b/c.pcb (b/c.ipc): the netlist b/c.ipc, the preview b/c.svg"}},
        {{"-o", "out/n.IPC", "--preview", "a.pcb"},
         {"a.pcb (out/n.IPC): the netlist out/n.IPC, the preview out/n.svg"}},
        {{"-o", "-", "--preview=p.svg", "x.pcb"},
         {"x.pcb (x.ipc): the netlist to standard output as -, the preview p.svg"}},
        {{"-c", "-o", "n.ipc", "--preview=p.svg", "-"},
         {"- (standard input) (n.ipc): the netlist nowhere, the preview p.svg"}},
        {{"--check", "--", "-x.pcb", "y"}, {"-x.pcb (-x.ipc): the netlist nowhere", "y (y.ipc): the netlist nowhere"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(Plan(c.arguments), c.plan);
    }
}

// Every output is compared with every input of the call, the other output of
// its file and the outputs of the files before it; only an output that is
// written to a file counts. A refused file claims no output.
TEST(RunPlan, OutputsThatWouldReplaceAFileAreRefused)
{
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::string> plan;
    };
    const Case cases[] = {
        {{"-o", "a.pcb", "--", "a.pcb"}, {"a.pcb: refused: the netlist \"a.pcb\" would replace the input \"a.pcb\""}},
        {{"--preview=./a.pcb", "--", "a.pcb"},
         {"a.pcb: refused: the preview \"./a.pcb\" would replace the input \"a.pcb\""}},
        {{"a.pcb", "a.ipc"},
         {"a.pcb: refused: the netlist \"a.ipc\" would replace the input \"a.ipc\"",
          "a.ipc (a.ipc.ipc): the netlist a.ipc.ipc"}},
        {{"--preview=./a.ipc", "a.pcb"}, {"a.pcb: refused: the preview would replace the netlist \"a.ipc\""}},
        {{"--", "a.pcb", "./a.PCB", "b/../a.pcb"},
         {"a.pcb (a.ipc): the netlist a.ipc", "./a.PCB: refused: an earlier file of this call writes \"a.ipc\"",
          "b/../a.pcb: refused: an earlier file of this call writes \"a.ipc\""}},
        {{"-c", "--preview=a.pcb", "a.pcb"},
         {"a.pcb: refused: the preview \"a.pcb\" would replace the input \"a.pcb\""}},
        // The paths of this call's file and of the input as given; an earlier output by its normal form.
        {{"--", "./b/../a.ipc", "a.pcb"},
         {"./b/../a.ipc (./b/../a.ipc.ipc): the netlist ./b/../a.ipc.ipc",
          "a.pcb: refused: the netlist \"a.ipc\" would replace the input \"./b/../a.ipc\""}},
        {{"--", "./a.pcb", "a.PCB"},
         {"./a.pcb (./a.ipc): the netlist ./a.ipc", "a.PCB: refused: an earlier file of this call writes \"a.ipc\""}},
        // Nothing on disk: the netlist on standard output and a checked one collide with nothing.
        {{"-o", "-", "--preview=x.ipc", "x.pcb"},
         {"x.pcb (x.ipc): the netlist to standard output as -, the preview x.ipc"}},
        {{"-c", "--preview=x.ipc", "x.pcb"}, {"x.pcb (x.ipc): the netlist nowhere, the preview x.ipc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(Plan(c.arguments), c.plan);
    }
}

} // namespace
