// The run's files as bytes in memory, for the tests and the fuzzer.
#pragma once

#include "platform/file_system.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>

// Every path, and standard input, opens the same input bytes. Each output
// finished whole lands in the caller's map under its path ("-" for standard
// output) once put in place; one that is not leaves nothing. Paths name no file here,
// so Identify gives nothing.
class MemoryFileSystem final : public FileSystem {
public:
    using Files = std::map<std::string, std::string, std::less<>>;

    MemoryFileSystem(std::string_view input, Files& finished) : input_(input), finished_(finished) {}

    FileResult<TextInput> OpenInput(const std::string& path) override;
    FileResult<TextInput> OpenStandardInput() override;
    FileResult<TextOutput> CreateOutput(const std::string& path, OutputNaming naming) override;
    FileResult<TextOutput> CreateStandardOutput() override;
    FileResult<void> FinishOutput(TextOutput& output) override;
    std::optional<PlacementFailure> PutOutputsInPlace() override;
    void DropOutputs() override;
    std::optional<FileIdentity> Identify(std::string_view path) const override;

private:
    std::string_view input_;
    Files& finished_;
    std::string path_;    // of the output being written
    std::string written_; // its bytes so far
    Files waiting_;       // finished, not yet in place
};
