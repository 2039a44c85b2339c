// Making the whole, prefixed paths that Windows takes beyond 260 characters.
#include "platform/windows/system_path.hpp"

#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

#include <cerrno>
#include <windows.h>

std::optional<std::wstring> SystemPath(std::string_view path)
{
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::wstring given = WideFromUtf8(path);
    // Already whole and prefixed: taken as it is, as the system would.
    if (given.starts_with(L"\\\\?\\") || given.starts_with(L"\\\\.\\"))
        return given;
    // Asked twice: first for the room, then for the path. The current folder
    // may change between the two only on another thread, which this program
    // never does.
    DWORD room = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (room == 0) {
        ErrnoFromLastError();
        return std::nullopt;
    }
    std::wstring full(room, L'\0');
    DWORD length = ::GetFullPathNameW(given.c_str(), room, full.data(), nullptr);
    if (length == 0 || length >= room) {
        ErrnoFromLastError();
        return std::nullopt;
    }
    full.resize(length);
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\"))
        return full;
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool IsDevicePath(std::wstring_view systemPath)
{
    return systemPath.starts_with(L"\\\\.\\");
}

std::wstring_view FolderOf(std::wstring_view systemPath)
{
    std::size_t backslash = systemPath.rfind(L'\\');
    return backslash == std::wstring_view::npos ? std::wstring_view() : systemPath.substr(0, backslash);
}
