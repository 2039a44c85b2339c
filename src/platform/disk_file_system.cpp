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

FileResult<TextOutput> DiskFileSystem::CreateOutput(const std::string& path)
{
    // The block first: running out of memory leaves the file as it was.
    TextOutput output = TextOutput::ToDescriptor();
    file_.reset();
    FileResult<OutputFile> created = OutputFile::Create(path.c_str());
    if (!created)
        return created.Error();
    file_.emplace(std::move(*created));
    output.AttachDescriptor(file_->Descriptor(), path);
    return output;
}

FileResult<TextOutput> DiskFileSystem::CreateStandardOutput()
{
    TextOutput output = TextOutput::ToDescriptor();
    file_.reset();
    output.AttachDescriptor(kStandardOutput, "-");
    return output;
}

FileResult<void> DiskFileSystem::FinishOutput(TextOutput& output)
{
    FileResult<void> written = output.Finish();
    if (!file_) // standard output
        return written;
    if (!written) {
        file_->Abandon();
        return written;
    }
    FileResult<void> committed = file_->Commit();
    if (committed)
        release_.LetGo(file_->TakeReplaced());
    return committed;
}

std::optional<FileIdentity> DiskFileSystem::Identify(std::string_view path) const
{
    if (path == "-")
        return IdentifyDescriptor(kStandardInput);
    return IdentifyPath(std::string(path).c_str());
}
