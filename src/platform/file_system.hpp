// Where a run finds its input and puts its outputs: the one way the run driver reaches its files.
#pragma once

#include "platform/file_error.hpp"
#include "platform/file_identity.hpp"
#include "platform/text_input.hpp"
#include "platform/text_output.hpp"

#include <optional>
#include <string>
#include <string_view>

// Files on disk in the program, bytes in memory for the tests and the fuzzer:
// the whole run goes through the same steps either way. Standard input and
// standard output are named "-" in errors. Outputs are written one after the
// other: each is finished before the next one starts.
class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;

    // Why not when the input cannot be opened or its first read fails.
    virtual FileResult<TextInput> OpenInput(const std::string& path) = 0;
    virtual FileResult<TextInput> OpenStandardInput() = 0;
    // Starts an output; why not when nothing can be written there. The output
    // replaces what path names only once it is finished whole.
    virtual FileResult<TextOutput> CreateOutput(const std::string& path) = 0;
    // Starts an output on standard output, written as it comes.
    virtual FileResult<TextOutput> CreateStandardOutput() = 0;
    // Writes out the rest of the output started last and puts it in place. Why
    // not when a write or putting it in place failed; its path then holds what
    // it held before.
    virtual FileResult<void> FinishOutput(TextOutput& output) = 0;
    // The file a path names, or standard input's for "-" (see IdentifyPath);
    // nothing where paths name no file.
    virtual std::optional<FileIdentity> Identify(std::string_view path) const = 0;
};
