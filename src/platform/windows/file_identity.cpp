// Telling files apart by volume serial number and file index.
#include "platform/file_identity.hpp"

#include "platform/windows/system_path.hpp"
#include "platform/windows/wide_text.hpp"

#include <io.h>
#include <windows.h>

namespace {

// A file or a folder, opened only to be asked what it is.
std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(const std::wstring& systemPath, DWORD& error)
{
    HANDLE handle = ::CreateFileW(systemPath.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information;
    bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    error = known ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return information;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information)
{
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
            {}};
}

} // namespace

std::optional<FileIdentity> IdentifyPath(const char* path)
{
    std::optional<std::wstring> systemPath = SystemPath(path);
    if (!systemPath)
        return std::nullopt;
    DWORD error = ERROR_SUCCESS;
    if (auto information = InformationOf(*systemPath, error))
        return IdentityOf(*information);
    if (error != ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    std::wstring folder(FolderOf(*systemPath));
    std::wstring name = systemPath->substr(folder.size() + 1);
    auto folderInformation = InformationOf(folder + L"\\", error);
    if (name.empty() || !folderInformation || !(folderInformation->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // Names differ only in case name one file.
    ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    FileIdentity identity = IdentityOf(*folderInformation);
    identity.name = Utf8FromWide(name);
    return identity;
}

std::optional<FileIdentity> IdentifyDescriptor(int fd)
{
    auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return IdentityOf(information);
}
