// Where a run finds its input and puts its netlist and preview: files on disk, or bytes in memory.
#pragma once

#include "platform/file_identity.hpp"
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
    // The run's outputs, written one after the other, each whole or not at all.
    enum class Output { Netlist, Preview };

    // Files on disk, by the exact bytes of their paths.
    FileSystem() = default;
    // Memory: every path opens inputBytes; the netlist's bytes land in netlist
    // once the output is finished, and it stays empty on every other path; the
    // same for the preview, which is dropped when no place is given for it.
    FileSystem(std::string_view inputBytes, std::optional<std::string>& netlist,
               std::optional<std::string>* preview = nullptr);

    // Why not when the input cannot be opened or its first read fails.
    FileResult<TextInput> OpenInput(const std::string& path);
    // The same for standard input, "-" (in memory: inputBytes, as for any path).
    FileResult<TextInput> OpenStandardInput();
    // Starts the output; why not when no file can be written there. On disk
    // the netlist replaces the file at path only when it is finished whole.
    // An output is finished before the next one starts.
    FileResult<TextOutput> CreateOutput(const std::string& path, Output which = Output::Netlist);
    // Starts the netlist on standard output, "-", written as it comes.
    FileResult<TextOutput> CreateStandardOutput();
    // Writes out the rest and puts the file in place. Why not when any write,
    // the flush to disk or the rename failed; the path is then as it was.
    FileResult<void> FinishOutput(TextOutput& output, Output which = Output::Netlist);
    // The file a path names, or standard input's for "-" (see IdentifyPath).
    // Nothing in memory, where paths name no file.
    std::optional<FileIdentity> Identify(std::string_view path) const;

private:
    struct Slot {
        std::optional<std::string>* memory = nullptr; // in memory: where the finished bytes go
        std::string written;
        std::optional<OutputFile> file; // none while writing to standard output
    };
    Slot& SlotOf(Output which) { return slots_[static_cast<int>(which)]; }

    std::optional<std::string_view> inputBytes_;
    Slot slots_[2];
};
