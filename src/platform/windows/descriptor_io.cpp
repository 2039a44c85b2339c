// Reading and writing descriptors through their Windows handles.
#include "platform/descriptor_io.hpp"

#include "platform/windows/system_error.hpp"
#include "platform/windows/system_path.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// One call moves at most this much: the counts of ReadFile and WriteFile are 32 bits.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

HANDLE HandleOf(int fd)
{
    auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE)
        errno = EBADF;
    return handle;
}

// The runtime's descriptor over handle, which it then owns; -1 (the handle
// closed) where it has no room for one.
int DescriptorOver(HANDLE handle, int flags)
{
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

bool IsDiskFile(HANDLE handle)
{
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

} // namespace

int OpenForReading(const std::string& path)
{
    std::optional<std::wstring> systemPath = SystemPath(path);
    if (!systemPath)
        return -1;
    HANDLE handle = ::CreateFileW(systemPath->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        int error = ErrnoFromLastError();
        // A folder is refused as access denied; the reason on POSIX is the plainer one.
        DWORD attributes = ::GetFileAttributesW(systemPath->c_str());
        if (error == EACCES && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            error = EISDIR;
        errno = error;
        return -1;
    }
    return DescriptorOver(handle, _O_RDONLY);
}

std::int64_t ReadDescriptor(int fd, char* into, std::size_t bytes, std::int64_t offset)
{
    HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    DWORD want = static_cast<DWORD>(std::min(bytes, kLargestCall));
    DWORD got = 0;
    if (offset < 0) {
        if (::ReadFile(handle, into, want, &got, nullptr))
            return got;
        // The other end of a pipe closed: its end, as on POSIX.
        DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return 0;
        errno = ErrnoFromWindowsError(error);
        return -1;
    }
    // A read at an offset moves the handle's position, so it is put back: the
    // position belongs to the reader at the position.
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    bool kept = ::SetFilePointerEx(handle, zero, &position, FILE_CURRENT) != 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    bool read = ::ReadFile(handle, into, want, &got, &at) != 0;
    DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    if (kept)
        ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    if (read || error == ERROR_HANDLE_EOF)
        return read ? got : 0;
    errno = ErrnoFromWindowsError(error);
    return -1;
}

std::int64_t WriteDescriptor(int fd, const char* from, std::size_t bytes)
{
    HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    DWORD put = 0;
    if (!::WriteFile(handle, from, static_cast<DWORD>(std::min(bytes, kLargestCall)), &put, nullptr)) {
        ErrnoFromLastError();
        return -1;
    }
    return put;
}

std::optional<std::uint64_t> RegularFileBytes(int fd)
{
    HANDLE handle = HandleOf(fd);
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || !IsDiskFile(handle) ||
        !::GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
}

std::int64_t DescriptorPosition(int fd)
{
    HANDLE handle = HandleOf(fd);
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (handle == INVALID_HANDLE_VALUE || !IsDiskFile(handle) ||
        !::SetFilePointerEx(handle, zero, &position, FILE_CURRENT))
        return -1;
    return position.QuadPart;
}

int DuplicateDescriptor(int fd)
{
    return ::_dup(fd);
}

int OpenSecondReader(int fd)
{
    // A copy of the handle would share its position, so the file is opened
    // again: the same file, whatever became of its name, with a position of its own.
    HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    if (!IsDiskFile(handle)) {
        errno = ESPIPE;
        return -1;
    }
    HANDLE again = ::ReOpenFile(handle, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN);
    if (again == INVALID_HANDLE_VALUE) {
        ErrnoFromLastError();
        return -1;
    }
    return DescriptorOver(again, _O_RDONLY);
}

bool SyncFile(int fd)
{
    HANDLE handle = HandleOf(fd);
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != 0;
}

bool CloseDescriptor(int fd)
{
    return ::_close(fd) == 0;
}
