// A fresh folder of the Windows platform tests, and the Windows calls they check files with.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>
#include <windows.h>

namespace windows_test {

namespace fs = std::filesystem;

// Under the system's temporary folder; removed with the object, read-only files too.
class Scratch {
public:
    Scratch()
    {
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("circad2ipc-windows-" + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~Scratch()
    {
        std::error_code ignored;
        for (fs::recursive_directory_iterator entry(path_, ignored), end; !ignored && entry != end;
             entry.increment(ignored))
            ::SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    fs::path operator/(const std::wstring& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

inline void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string Read(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// A path as the program takes it: UTF-8.
inline std::string Utf8(const fs::path& path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The names in folder, sorted.
inline std::vector<std::wstring> Names(const fs::path& folder)
{
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// Another program's handle on file, with the sharing it allows; closed with the object.
class Holder {
public:
    Holder(const fs::path& file, DWORD access, DWORD sharing)
        : handle_(::CreateFileW(file.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~Holder()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

} // namespace windows_test
