// The run's files on disk, by the exact bytes of their paths.
#pragma once

#include "platform/file_system.hpp"
#include "platform/output_file.hpp"

#include <optional>
#include <vector>

// An output to a path is an OutputFile: it appears whole or not at all.
class DiskFileSystem final : public FileSystem {
public:
    FileResult<TextInput> OpenInput(const std::string& path) override;
    FileResult<TextInput> OpenStandardInput() override;
    FileResult<TextOutput> CreateOutput(const std::string& path, OutputNaming naming) override;
    FileResult<TextOutput> CreateStandardOutput() override;
    FileResult<void> FinishOutput(TextOutput& output) override;
    std::optional<PlacementFailure> PutOutputsInPlace() override;
    void DropOutputs() override;
    std::string LeftBehind() const override;
    std::optional<FileIdentity> Identify(std::string_view path) const override;

private:
    std::vector<OutputFile> files_; // started and not yet in place, in order
    bool onStandardOutput_ = false; // the output started last is standard output
};
