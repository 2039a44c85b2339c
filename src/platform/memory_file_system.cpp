// Inputs read from and outputs written to memory.
#include "platform/memory_file_system.hpp"

#include <utility>

FileResult<TextInput> MemoryFileSystem::OpenInput(const std::string&)
{
    return TextInput::FromBytes(input_);
}

FileResult<TextInput> MemoryFileSystem::OpenStandardInput()
{
    return TextInput::FromBytes(input_);
}

FileResult<TextOutput> MemoryFileSystem::CreateOutput(const std::string& path, OutputNaming)
{
    path_ = path;
    written_.clear();
    return TextOutput::ToBytes(written_);
}

FileResult<TextOutput> MemoryFileSystem::CreateStandardOutput()
{
    return CreateOutput("-", OutputNaming::Given);
}

FileResult<void> MemoryFileSystem::FinishOutput(TextOutput& output)
{
    FileResult<void> written = output.Finish();
    if (written)
        waiting_.insert_or_assign(std::move(path_), std::move(written_));
    path_ = std::string();
    written_ = std::string();
    return written;
}

std::optional<PlacementFailure> MemoryFileSystem::PutOutputsInPlace()
{
    for (auto& [path, bytes] : waiting_)
        finished_.insert_or_assign(path, std::move(bytes));
    waiting_.clear();
    return std::nullopt;
}

void MemoryFileSystem::DropOutputs()
{
    waiting_.clear();
}

std::optional<FileIdentity> MemoryFileSystem::Identify(std::string_view) const
{
    return std::nullopt;
}
