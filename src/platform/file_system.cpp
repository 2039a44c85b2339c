// The run's files on disk or in memory.
#include "platform/file_system.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileSystem::FileSystem(std::string_view inputBytes, std::optional<std::string>& netlist,
                       std::optional<std::string>* preview)
    : inputBytes_(inputBytes)
{
    netlist.reset();
    SlotOf(Output::Netlist).memory = &netlist;
    if (preview) {
        preview->reset();
        SlotOf(Output::Preview).memory = preview;
    }
}

FileResult<TextInput> FileSystem::OpenInput(const std::string& path)
{
    if (inputBytes_)
        return TextInput::FromBytes(*inputBytes_);
    return TextInput::Open(path);
}

std::optional<FileIdentity> FileSystem::Identify(std::string_view path) const
{
    if (inputBytes_)
        return std::nullopt;
    if (path == "-")
        return IdentifyDescriptor(STDIN_FILENO);
    return IdentifyPath(std::string(path).c_str());
}

FileResult<TextInput> FileSystem::OpenStandardInput()
{
    if (inputBytes_)
        return TextInput::FromBytes(*inputBytes_);
    // A copy, so that the input may close it as it closes a file.
    int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        int error = errno;
        return FileError::FromErrno(FileOperation::Open, "-", error);
    }
    return TextInput::FromDescriptor(fd, "-");
}

FileResult<TextOutput> FileSystem::CreateStandardOutput()
{
    if (inputBytes_)
        return CreateOutput("-");
    TextOutput output = TextOutput::ToDescriptor();
    SlotOf(Output::Netlist).file.reset();
    output.AttachDescriptor(STDOUT_FILENO, "-");
    return output;
}

FileResult<TextOutput> FileSystem::CreateOutput(const std::string& path, Output which)
{
    Slot& slot = SlotOf(which);
    if (inputBytes_) {
        slot.written.clear();
        return TextOutput::ToBytes(slot.written);
    }
    TextOutput output = TextOutput::ToDescriptor();
    slot.file.reset();
    FileResult<OutputFile> created = OutputFile::Create(path.c_str());
    if (!created)
        return created.Error();
    slot.file.emplace(std::move(*created));
    output.AttachDescriptor(slot.file->Descriptor(), path);
    return output;
}

FileResult<void> FileSystem::FinishOutput(TextOutput& output, Output which)
{
    Slot& slot = SlotOf(which);
    FileResult<void> written = output.Finish();
    if (inputBytes_) {
        if (written && slot.memory)
            *slot.memory = std::move(slot.written);
        slot.written = std::string();
        return written;
    }
    if (!slot.file) // standard output
        return written;
    if (!written) {
        slot.file->Abandon();
        return written;
    }
    return slot.file->Commit();
}
