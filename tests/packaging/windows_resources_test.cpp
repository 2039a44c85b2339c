// What Windows reads from circad2ipc.exe besides its code: the version resource
// that Explorer's Properties show and the application manifest.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t* const kProgram = L"" CIRCAD2IPC_BINARY;

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class VersionResource : public ::testing::Test {
protected:
    void SetUp() override
    {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(kProgram, &ignored);
        ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(kProgram, 0, size, block_.data())) << "error " << GetLastError();
    }

    // A string of the US English, Unicode table; empty when it is missing.
    std::wstring String(const wchar_t* name)
    {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block_.data(), key.c_str(), &value, &length) || length == 0)
            return {};
        return std::wstring(static_cast<const wchar_t*>(value), length - 1);
    }

    std::vector<char> block_;
};

TEST_F(VersionResource, NamesTheProductItsVersionAndLicence)
{
    const std::wstring version = Widen(CIRCAD2IPC_VERSION);
    const struct {
        const wchar_t* name;
        std::wstring expected;
    } strings[] = {
        {L"ProductName", L"circad2ipc"},
        {L"ProductVersion", version},
        {L"FileVersion", version},
        {L"OriginalFilename", L"circad2ipc.exe"},
        {L"InternalName", L"circad2ipc"},
        {L"CompanyName", L"The circad2ipc developers"},
        {L"License", L"MIT"},
    };
    for (const auto& string : strings)
        EXPECT_EQ(String(string.name), string.expected) << std::string(string.name, string.name + wcslen(string.name));
    EXPECT_NE(String(L"LegalCopyright").find(L"MIT License"), std::wstring::npos);
    EXPECT_NE(String(L"LegalCopyright").find(L"Copyright (c) "), std::wstring::npos);
    EXPECT_FALSE(String(L"FileDescription").empty());
}

TEST_F(VersionResource, FixedPartCarriesTheVersionNumbers)
{
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, CIRCAD2IPC_VERSION);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

TEST(Manifest, AsksForLongPathsNoElevationAndNamesTheSupportedWindows)
{
    HMODULE program = LoadLibraryExW(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << "error " << GetLastError();
    // The manifest of a program is resource 1 of type RT_MANIFEST.
    HRSRC resource = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(resource, nullptr) << "no manifest, error " << GetLastError();
    HGLOBAL loaded = LoadResource(program, resource);
    ASSERT_NE(loaded, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(program, resource));
    FreeLibrary(program);

    for (const char* expected : {
             R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
             R"(processorArchitecture="amd64")",
             R"(version=")" CIRCAD2IPC_VERSION R"(.0")",
             // Windows 7, 8, 8.1, and 10 and 11.
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
         })
        EXPECT_NE(manifest.find(expected), std::string::npos) << "no " << expected << " in\n" << manifest;
}

} // namespace
