// Writing beside the target and replacing it in one step, so no reader ever sees a torn file.
#include "platform/output_file.hpp"

#include "platform/descriptor_io.hpp"
#include "platform/file_identity.hpp"
#include "platform/windows/interrupt_cleanup.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/system_path.hpp"
#include "platform/windows/wide_text.hpp"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string_view>
#include <utility>
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace {

constexpr std::wstring_view kTemporaryPrefix = L".circad2ipc-";
constexpr std::size_t kTemporaryLetters = 10;

FileError CreateError(const char* path, int errorNumber)
{
    return FileError::FromErrno(FileOperation::Create, path, errorNumber);
}
FileError CreateError(const char* path, FileError::Kind kind, std::string where = {})
{
    return {FileOperation::Create, path, kind, 0, std::move(where), {}};
}

// The folder of path as the user named it, for messages: "." for a bare name.
std::string GivenFolder(std::string_view path)
{
    std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string_view::npos)
        return path.size() >= 2 && path[1] == ':' ? std::string(path.substr(0, 2)) : ".";
    return std::string(path.substr(0, separator == 0 ? 1 : separator));
}

// True when another program holds the file open without delete sharing, so
// that it can be neither replaced nor removed until that program lets go.
bool HeldOpenElsewhere(const std::wstring& systemPath)
{
    HANDLE probe = ::CreateFileW(systemPath.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(probe);
    return false;
}

// A device such as "NUL" or "CON", written as it is and never removed.
FileResult<FileDescriptor> OpenDevice(const char* path, const std::wstring& systemPath)
{
    HANDLE handle = ::CreateFileW(systemPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return CreateError(path, ErrnoFromLastError());
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return CreateError(path, EMFILE);
    }
    return FileDescriptor(fd);
}

// Standard output or error, when path names the file open there (">> log"
// and "-o log"); -1 otherwise.
int StandardStreamAt(const char* path)
{
    std::optional<FileIdentity> target = IdentifyPath(path);
    if (!target || !target->name.empty())
        return -1;
    for (int stream : {kStandardOutput, kStandardError}) {
        if (IdentifyDescriptor(stream) == target)
            return stream;
    }
    return -1;
}

// ".circad2ipc-" and random letters from the system's generator: plainly
// ours and unguessable. Not hidden, since a rename keeps the attributes and
// the netlist must never be hidden. Nobody else may read or write it; delete
// sharing lets the interrupt handler remove it while it is open.
FileResult<FileDescriptor> CreateTemporary(const char* path, std::wstring_view folder, std::wstring& temporary,
                                           int& armed)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    auto noTemporaryFile = [&](int errorNumber) {
        FileError error = CreateError(path, FileError::Kind::NoTemporaryFile, GivenFolder(path));
        error.errorNumber = errorNumber;
        return error;
    };
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        unsigned char random[kTemporaryLetters];
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return noTemporaryFile(EIO);
        temporary.assign(folder);
        temporary += L'\\';
        temporary += kTemporaryPrefix;
        for (unsigned char byte : random)
            temporary += static_cast<wchar_t>(kLetters[byte % (sizeof kLetters - 1)]);
        // Armed before the file exists, with interrupts held, so an interrupt
        // can never leave it behind.
        InterruptsHeld held;
        armed = RemoveOnInterrupt(temporary);
        HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
            if (fd >= 0)
                return FileDescriptor(fd);
            ::CloseHandle(handle);
            ::DeleteFileW(temporary.c_str());
            KeepOnInterrupt(armed);
            return noTemporaryFile(EMFILE);
        }
        error = ErrnoFromLastError();
        KeepOnInterrupt(armed);
    }
    return noTemporaryFile(error);
}

// Puts the written temporary file in target's place: ERROR_SUCCESS, or why not.
// ReplaceFileW keeps the replaced file's attributes and access control list;
// a new file keeps those its folder gave the temporary one.
DWORD PutInPlace(const std::wstring& target, const std::wstring& temporary)
{
    // Opened by another program since the run began: asked first, since a
    // failed replace may leave a file of its own behind (Wine's does).
    if (HeldOpenElsewhere(target))
        return ERROR_SHARING_VIOLATION;
    if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr))
        return ERROR_SUCCESS;
    DWORD failure = ::GetLastError();
    if (failure != ERROR_FILE_NOT_FOUND)
        return failure;
    if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ERROR_SUCCESS;
    return ::GetLastError();
}

} // namespace

FileResult<OutputFile> OutputFile::Create(const char* path, OutputNaming naming)
{
    std::optional<std::wstring> target = SystemPath(path);
    if (!target)
        return CreateError(path, errno);
    if (int stream = naming == OutputNaming::Given ? StandardStreamAt(path) : -1; stream >= 0) {
        int fd = ::_dup(stream);
        if (fd < 0)
            return CreateError(path, errno);
        return OutputFile(path, FileDescriptor(fd), Placement::Device, FileDescriptor(), {}, {});
    }
    if (IsDevicePath(*target)) {
        FileResult<FileDescriptor> device = OpenDevice(path, *target);
        if (!device)
            return device.Error();
        return OutputFile(path, std::move(*device), Placement::Device, FileDescriptor(), {}, {});
    }

    DWORD attributes = ::GetFileAttributesW(target->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return CreateError(path, ErrnoFromLastError());
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return CreateError(path, EISDIR);
        // A file made read-only is kept from being replaced, as from being written.
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return CreateError(path, EACCES);
        if (HeldOpenElsewhere(*target))
            return CreateError(path, FileError::Kind::HeldOpen);
    }

    std::wstring temporary;
    int armed = -1;
    FileResult<FileDescriptor> created = CreateTemporary(path, FolderOf(*target), temporary, armed);
    if (!created)
        return created.Error();
    OutputFile file(path, std::move(*created), Placement::Replace, FileDescriptor(), Utf8FromWide(*target),
                    Utf8FromWide(temporary));
    file.armed_ = armed;
    return file;
}

FileResult<void> OutputFile::Commit()
{
    if (FileResult<void> written = Finish(); !written || placement_ == Placement::Device)
        return written;
    settled_ = true;

    const std::wstring target = WideFromUtf8(name_);
    const std::wstring temporary = WideFromUtf8(temporary_);
    InterruptsHeld held;
    const DWORD failure = PutInPlace(target, temporary);
    if (failure != ERROR_SUCCESS) {
        ::DeleteFileW(temporary.c_str());
        KeepOnInterrupt(std::exchange(armed_, -1));
        if (failure == ERROR_UNABLE_TO_REMOVE_REPLACED || failure == ERROR_SHARING_VIOLATION)
            return FileError{FileOperation::Write, path_, FileError::Kind::HeldOpen, 0, {}, {}};
        return WriteFailed(ErrnoFromWindowsError(failure));
    }
    KeepOnInterrupt(std::exchange(armed_, -1));
    return {};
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
    ::DeleteFileW(WideFromUtf8(temporary_).c_str());
    KeepOnInterrupt(std::exchange(armed_, -1));
}
