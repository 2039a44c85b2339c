// Letting go of a replaced file without waiting for it.
#include "platform/replaced_file_release.hpp"

void ReplacedFileRelease::LetGo(FileDescriptor replaced)
{
    closing_.reset();
    if (!replaced.IsOpen())
        return;
    const int fd = replaced.Release();
    closing_.emplace([fd] { FileDescriptor(fd).Close(); });
    // Without a second thread the caller waits for it after all.
    if (!closing_->Started()) {
        closing_.reset();
        FileDescriptor(fd).Close();
    }
}
