// Opening, creating and finishing the run's files on disk.
#include "platform/disk_file_system.hpp"

#include "platform/descriptor_io.hpp"

#include <cerrno>
#include <utility>

FileResult<TextInput> DiskFileSystem::OpenInput(const std::string& path)
{
    return TextInput::Open(path);
}

FileResult<TextInput> DiskFileSystem::OpenStandardInput()
{
    // A copy, so that the input may close it as it closes a file.
    int fd = DuplicateDescriptor(kStandardInput);
    if (fd < 0) {
        int error = errno;
        return FileError::FromErrno(FileOperation::Open, "-", error);
    }
    return TextInput::FromDescriptor(fd, "-");
}

FileResult<TextOutput> DiskFileSystem::CreateOutput(const std::string& path, OutputNaming naming)
{
    // The block first: running out of memory leaves the file as it was.
    TextOutput output = TextOutput::ToDescriptor();
    files_.reserve(files_.size() + 1);
    FileResult<OutputFile> created = OutputFile::Create(path.c_str(), naming);
    if (!created)
        return created.Error();
    files_.push_back(std::move(*created));
    onStandardOutput_ = false;
    output.AttachDescriptor(files_.back().Descriptor(), path);
    return output;
}

FileResult<TextOutput> DiskFileSystem::CreateStandardOutput()
{
    TextOutput output = TextOutput::ToDescriptor();
    onStandardOutput_ = true;
    output.AttachDescriptor(kStandardOutput, "-");
    return output;
}

FileResult<void> DiskFileSystem::FinishOutput(TextOutput& output)
{
    FileResult<void> written = output.Finish();
    if (onStandardOutput_ || files_.empty())
        return written;
    if (!written) {
        files_.back().Abandon();
        return written;
    }
    return files_.back().Finish();
}

std::optional<PlacementFailure> DiskFileSystem::PutOutputsInPlace()
{
    std::vector<OutputFile> files = std::move(files_);
    files_.clear();
    for (std::size_t placed = 0; placed < files.size(); ++placed) {
        if (FileResult<void> committed = files[placed].Commit(); !committed)
            return PlacementFailure{placed, committed.Error()};
    }
    return std::nullopt;
}

std::string DiskFileSystem::LeftBehind() const
{
    return onStandardOutput_ || files_.empty() ? std::string() : files_.back().LeftBehind();
}

void DiskFileSystem::DropOutputs()
{
    files_.clear();
}

std::optional<FileIdentity> DiskFileSystem::Identify(std::string_view path) const
{
    if (path == "-")
        return IdentifyDescriptor(kStandardInput);
    return IdentifyPath(std::string(path).c_str());
}
