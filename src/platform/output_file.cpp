// What every system's output file does alike: its state, moved and abandoned.
#include "platform/output_file.hpp"

#include "platform/descriptor_io.hpp"

#include <cerrno>
#include <utility>

OutputFile::OutputFile(std::string path, FileDescriptor fd, Placement placement, FileDescriptor folder,
                       std::string name, std::string temporary)
    : path_(std::move(path)),
      fd_(std::move(fd)),
      placement_(placement),
      folder_(std::move(folder)),
      name_(std::move(name)),
      temporary_(std::move(temporary))
{
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::move(other.fd_)),
      placement_(other.placement_),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temporary_(std::move(other.temporary_)),
      unnamed_(other.unnamed_),
      leftBehind_(std::move(other.leftBehind_)),
      armed_(std::exchange(other.armed_, -1)),
      finished_(other.finished_),
      settled_(std::exchange(other.settled_, true))
{
}

OutputFile::~OutputFile()
{
    if (!settled_)
        Abandon();
}

FileResult<void> OutputFile::WriteFailed(int errorNumber) const
{
    return FileError::FromErrno(FileOperation::Write, path_, errorNumber);
}

FileResult<void> OutputFile::Finish()
{
    if (finished_)
        return {};
    finished_ = true;
    if (placement_ == Placement::Device) {
        settled_ = true;
        if (fd_.Close())
            return {};
        return WriteFailed(errno);
    }
    // The one flush of the file: the system tells it of any write-back that
    // failed since the file was opened, which a flush before it would have taken.
    int error = SyncFile(fd_.Get()) ? 0 : errno;
    // An unnamed file would go with its last descriptor: it is closed once named, when put in place.
    if (!unnamed_ && !fd_.Close() && error == 0)
        error = errno;
    if (error != 0) {
        Abandon();
        return WriteFailed(error);
    }
    return {};
}
