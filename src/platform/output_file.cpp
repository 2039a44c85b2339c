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
    if (placement_ != Placement::Device)
        backgroundSync_ = std::make_unique<BackgroundSync>(fd_.Get());
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::move(other.fd_)),
      backgroundSync_(std::move(other.backgroundSync_)),
      placement_(other.placement_),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temporary_(std::move(other.temporary_)),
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
    // The last flush goes beside one under way, which holds the writes made
    // since it began: waiting for it first would leave those to the disk later.
    if (backgroundSync_)
        backgroundSync_->RequestStop();
    int error = SyncFile(fd_.Get()) ? 0 : errno;
    if (backgroundSync_) {
        backgroundSync_->Stop();
        // A write-back error is told once: a flush under way may have taken it.
        if (error == 0)
            error = backgroundSync_->FirstError();
        backgroundSync_.reset();
    }
    if (!fd_.Close() && error == 0)
        error = errno;
    if (error != 0) {
        Abandon();
        return WriteFailed(error);
    }
    return {};
}
