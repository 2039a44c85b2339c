// Where a run finds its input and puts its netlist: files on disk, or bytes in memory.
#pragma once

#include "platform/output_file.hpp"
#include "platform/text_input.hpp"
#include "platform/text_output.hpp"

#include <optional>
#include <string>
#include <string_view>

// The run driver's one way to its files, so the whole run can also be driven
// in memory (tests, the fuzzer) through the same steps.
class FileSystem {
public:
    // Files on disk, by the exact bytes of their paths.
    FileSystem() = default;
    // Memory: every path opens inputBytes; the netlist's bytes land in netlist
    // once the output is finished, and it stays empty on every other path.
    FileSystem(std::string_view inputBytes, std::optional<std::string>& netlist);

    // Nothing when the input cannot be opened or its first read fails.
    std::optional<TextInput> OpenInput(const char* path);
    // The same for standard input (in memory: inputBytes, as for any path).
    std::optional<TextInput> OpenStandardInput();
    // Starts the output; nothing when no file can be written there. On disk
    // the netlist replaces the file at path only when it is finished whole.
    std::optional<TextOutput> CreateOutput(const char* path);
    // Starts the output on standard output, written as it comes.
    std::optional<TextOutput> CreateStandardOutput();
    // Writes out the rest and puts the file in place. False when any write,
    // the flush to disk or the rename failed; the path is then as it was.
    bool FinishOutput(TextOutput& output);
    // Why the last CreateOutput or FinishOutput failed (an errno value), or 0.
    int OutputError() const { return outputError_; }

private:
    std::optional<std::string_view> inputBytes_;
    std::optional<std::string>* netlist_ = nullptr;
    std::string written_;
    std::optional<OutputFile> outputFile_; // none while writing to standard output
    int outputError_ = 0;
};
