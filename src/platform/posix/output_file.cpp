// Writing beside the target and renaming over it, so no reader ever sees a torn file.
#include "platform/output_file.hpp"

#include "platform/posix/create_error.hpp"
#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/kept_attributes.hpp"
#include "platform/posix/output_device.hpp"
#include "platform/posix/output_place.hpp"
#include "platform/posix/temporary_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The cached pages of a file about to be replaced are of no more use. Dropped
// now, they are taken again for the new file as it is written, which on a
// large board is much cheaper than fresh memory. Only clean pages go, and the
// file stays as it is.
void DropCachedPages(int old)
{
    ::posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
}

// An existing regular file may be replaced: not planted, and not made read-only
// (which keeps it from being replaced as from being written).
FileResult<void> MayReplace(const char* path, const Place& place)
{
    if (FileResult<void> planted = RefusePlanted(path, place); !planted)
        return planted.Error();
    if (::faccessat(place.folder.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
        return CreateError(path, errno);
    return {};
}

} // namespace

FileResult<OutputFile> OutputFile::Create(const char* path, OutputNaming naming)
{
    FileResult<FileDescriptor> named = DescriptorAt(path, naming);
    if (!named)
        return named.Error();
    if (named->IsOpen())
        return OutputFile(path, std::move(*named), Placement::Device, FileDescriptor(), {}, {});
    if (*path == '\0')
        return CreateError(path, ENOENT);

    FileResult<Place> resolved = Resolve(path);
    if (!resolved)
        return resolved.Error();
    Place& place = *resolved;
    if (place.exists && !S_ISREG(place.status.st_mode)) {
        FileResult<FileDescriptor> device = OpenDevice(path, place);
        if (!device)
            return device.Error();
        return OutputFile(path, std::move(*device), Placement::Device, FileDescriptor(), {}, {});
    }
    if (FileResult<void> replaceable = place.exists ? MayReplace(path, place) : FileResult<void>(); !replaceable)
        return replaceable.Error();

    std::string leftBehind = OldTemporaryFile(place);
    FileResult<TemporaryFile> created = CreateTemporary(path, place);
    if (!created)
        return created.Error();
    const int fd = created->fd.Get();
    const bool unnamed = created->name.empty();
    // Owned from here on: should anything below fail, the temporary file goes.
    OutputFile file(path, std::move(created->fd), Placement::Replace, std::move(place.folder), place.name,
                    std::move(created->name));
    file.armed_ = created->armed;
    file.unnamed_ = unnamed;
    file.leftBehind_ = std::move(leftBehind);
    if (place.exists) {
        FileResult<FileDescriptor> old = OpenReplaced(path, file.folder_.Get(), place);
        if (!old)
            return old.Error();
        if (int error = TakeAttributes(old->Get(), place.status, fd); error != 0)
            return CreateError(path, FileError::Kind::AccessNotKept, {}, {}, error);
        DropCachedPages(old->Get());
    }
    return file;
}

// An unnamed file gets a hidden name, and is closed as the named one was when
// it was finished; then the name is renamed over the target. 0, or the errno
// of the step that failed, with interrupts held by the caller.
int OutputFile::RenameOverTarget()
{
    if (unnamed_) {
        if (int error = LinkTemporary(fd_.Get(), folder_.Get(), temporary_); error != 0)
            return error;
        if (!fd_.Close())
            return errno;
    }
    return ::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) == 0 ? 0 : errno;
}

FileResult<void> OutputFile::Commit()
{
    if (FileResult<void> written = Finish(); !written || placement_ == Placement::Device)
        return written;
    settled_ = true;

    {
        // Named and renamed as one step: an interrupt finds no hidden name of an unnamed file.
        InterruptsHeld held;
        if (int error = RenameOverTarget(); error != 0) {
            fd_.Close();
            RemoveTemporary();
            return WriteFailed(error);
        }
        KeepOnInterrupt(std::exchange(armed_, -1));
    }
    // The rename itself lasts through a power cut only once the folder is on disk.
    // Best effort: some file systems cannot sync a folder, and the netlist is in place.
    int folder = ::openat(folder_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

// The temporary file's name, where it has one, goes; the interrupt has nothing left to remove.
void OutputFile::RemoveTemporary()
{
    if (!temporary_.empty())
        ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
    KeepOnInterrupt(std::exchange(armed_, -1));
}

void OutputFile::Abandon()
{
    if (settled_)
        return;
    settled_ = true;
    fd_.Close();
    if (placement_ == Placement::Device)
        return;
    InterruptsHeld held;
    RemoveTemporary();
}
