// Where a run finds its input and puts its outputs: the one way the run driver reaches its files.
#pragma once

#include "platform/file_error.hpp"
#include "platform/file_identity.hpp"
#include "platform/output_naming.hpp"
#include "platform/text_input.hpp"
#include "platform/text_output.hpp"

#include <optional>
#include <string>
#include <string_view>

// Files on disk in the program, bytes in memory for the tests and the fuzzer:
// the whole run goes through the same steps either way. Standard input and
// standard output are named "-" in errors. Outputs are written one after the
// other: each is finished before the next one starts, and the files among them
// wait, whole and on disk, until they are put in place together.
// Why the outputs of a conversion are not all in place.
struct PlacementFailure {
    std::size_t placed = 0; // outputs of CreateOutput in place, in the order they were started
    FileError error;
};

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
    // replaces what path names only once it is finished whole and put in place.
    virtual FileResult<TextOutput> CreateOutput(const std::string& path, OutputNaming naming) = 0;
    // Starts an output on standard output, written as it comes.
    virtual FileResult<TextOutput> CreateStandardOutput() = 0;
    // Writes out the rest of the output started last and flushes it to disk: a
    // file then waits for PutOutputsInPlace, a stream or a device is done. Why
    // not when a write failed; that output is then given up.
    virtual FileResult<void> FinishOutput(TextOutput& output) = 0;
    // Puts every output finished since the last call in place, one after
    // another in the order they were started. Why not when one cannot be, with
    // how many outputs of CreateOutput were in place before it; it and those
    // after it are given up, their paths as they were.
    virtual std::optional<PlacementFailure> PutOutputsInPlace() = 0;
    // Gives up every output not in place yet: their paths hold what they held.
    virtual void DropOutputs() = 0;
    // Beside the output started last: a temporary file of an earlier run,
    // more than a day old, that it left behind (see OutputFile::LeftBehind).
    virtual std::string LeftBehind() const { return {}; }
    // The file a path names, or standard input's for "-" (see IdentifyPath);
    // nothing where paths name no file.
    virtual std::optional<FileIdentity> Identify(std::string_view path) const = 0;
};
