// The whole path that the Windows file calls are given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The full path behind the "\\?\" prefix (or "\\?\UNC\" for a share), so that
// the classic limit of 260 characters does not apply; a device ("NUL", "CON")
// as "\\.\NUL". Nothing, with errno, where the path cannot be made full. The
// messages keep the path as the user gave it.
std::optional<std::wstring> SystemPath(std::string_view path);

// True for a device's path, "\\.\" and a name.
bool IsDevicePath(std::wstring_view systemPath);

// The folder of a whole path: everything before its last backslash.
std::wstring_view FolderOf(std::wstring_view systemPath);
