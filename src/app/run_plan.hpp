// The conversions a command line asks for: each file's input and outputs, their paths worked out once.
#pragma once

#include "app/command_line.hpp"
#include "app/output_writer.hpp"
#include "platform/file_error.hpp"
#include "platform/file_system.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class OutputTarget {
    File,
    StandardOutput,
    Nowhere, // --check: written for what the writer finds, then dropped
};

// One output of a conversion: a format, and where it goes.
struct PlannedOutput {
    std::string_view what; // "the netlist", "the preview": how a refusal names it
    std::string_view option; // "-o", "--preview=FILE": how to write it elsewhere
    OutputTarget target = OutputTarget::File;
    std::string path; // "-" on standard output
    // Given on the command line, or made from the input's name: see OutputNaming.
    OutputNaming naming = OutputNaming::Derived;
    std::unique_ptr<OutputWriter> writer;
};

// One file of the call, read once and written in each of its outputs in turn.
struct PlannedConversion {
    std::string_view input; // the path as given
    bool fromStandardInput = false;
    // The one-argument form: its netlist may not be the input under a link or
    // a second name, which is checked once the input is open (InputReplacedBy).
    bool guardInput = false;
    bool strictColumns = false; // the reader refuses the pads the strict columns cannot hold
    SectionCut sectionCut;      // where a large input is cut for two threads
    std::string fileName; // the netlist's, which its title line and the success message carry
    std::vector<PlannedOutput> outputs; // in the order they are written
    // Why the file is not converted: an output would replace an input of the
    // call, another output of the file or an earlier file's. Empty when it is.
    std::string refusal;
};

// The one-argument form (which has exactly one input): its file with the
// netlist beside it. Options and files: each file with its outputs, every one
// of them compared with every input and every earlier output of the call
// before any file is read.
std::vector<PlannedConversion> PlanConversions(const CommandLine& line, const FileSystem& files);

// Create's error for the first output that is the input itself, if one is.
std::optional<FileError> InputReplacedBy(const PlannedConversion& conversion, const FileSystem& files);
