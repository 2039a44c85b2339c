// The run's files on disk or in memory.
#include "platform/file_system.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileSystem::FileSystem(std::string_view inputBytes, std::optional<std::string>& netlist)
    : inputBytes_(inputBytes), netlist_(&netlist)
{
    netlist.reset();
}

std::optional<TextInput> FileSystem::OpenInput(const char* path)
{
    if (inputBytes_)
        return TextInput::FromBytes(*inputBytes_);
    return TextInput::Open(path);
}

std::optional<TextInput> FileSystem::OpenStandardInput()
{
    if (inputBytes_)
        return TextInput::FromBytes(*inputBytes_);
    // A copy, so that the input may close it as it closes a file.
    int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    return TextInput::FromDescriptor(fd);
}

std::optional<TextOutput> FileSystem::CreateStandardOutput()
{
    if (netlist_)
        return CreateOutput("-");
    TextOutput output = TextOutput::ToDescriptor();
    outputFile_.reset();
    output.AttachDescriptor(STDOUT_FILENO);
    return output;
}

std::optional<TextOutput> FileSystem::CreateOutput(const char* path)
{
    if (netlist_) {
        written_.clear();
        return TextOutput::ToBytes(written_);
    }
    TextOutput output = TextOutput::ToDescriptor();
    outputFile_.reset();
    std::optional<OutputFile> created = OutputFile::Create(path);
    if (!created) {
        outputError_ = errno;
        return std::nullopt;
    }
    outputFile_.emplace(std::move(*created));
    output.AttachDescriptor(outputFile_->Descriptor());
    return output;
}

bool FileSystem::FinishOutput(TextOutput& output)
{
    bool written = output.Finish();
    if (netlist_) {
        if (written)
            *netlist_ = std::move(written_);
        return written;
    }
    if (!outputFile_) { // standard output
        if (!written)
            outputError_ = output.Error();
        return written;
    }
    if (!written) {
        outputError_ = output.Error();
        outputFile_->Abandon();
        return false;
    }
    if (!outputFile_->Commit()) {
        outputError_ = outputFile_->Error();
        return false;
    }
    return true;
}
