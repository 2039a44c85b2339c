// UTF-16 names through UTF-8 and back, and the whole paths the system calls are given.
#include "platform/windows/system_path.hpp"
#include "platform/windows/wide_text.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(WindowsWideText, EveryNameComesBackAsItWasGiven)
{
    const std::wstring names[] = {
        L"board.pcb",
        L"plaque-\u00e9.pcb",
        L"\u03c0\u03bb\u03b1\u03ba\u03ad\u03c4\u03b1.pcb",
        L"\u7535\u8def\u677f.pcb",
        L"\U0001F600.pcb",             // beyond the first plane: a surrogate pair
        std::wstring(L"lone-\xD800.pcb"), // a lone surrogate, which NTFS allows
        std::wstring(L"\xDC00-lone.pcb"),
    };
    for (const std::wstring& name : names)
        EXPECT_EQ(WideFromUtf8(Utf8FromWide(name)), name);
    EXPECT_EQ(Utf8FromWide(L"plaque-\u00e9"), "plaque-\xC3\xA9");
    EXPECT_EQ(Utf8FromWide(L"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(WindowsWideText, BytesThatBeginNoSequenceBecomeTheReplacementCharacter)
{
    EXPECT_EQ(WideFromUtf8("a\xE9z"), L"a\uFFFDz");
    EXPECT_EQ(WideFromUtf8("\xC3"), L"\uFFFD");
    EXPECT_EQ(WideFromUtf8("\xC0\xAF"), L"\uFFFD\uFFFD"); // an overlong slash
}

TEST(WindowsSystemPath, PathsBecomeWholeAndPrefixedDevicesStayDevices)
{
    wchar_t current[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::wstring folder = current;
    if (!folder.ends_with(L'\\'))
        folder += L'\\';
    EXPECT_EQ(SystemPath("board.pcb"), L"\\\\?\\" + folder + L"board.pcb");
    EXPECT_EQ(SystemPath("jobs/board.pcb"), L"\\\\?\\" + folder + L"jobs\\board.pcb");
    EXPECT_EQ(SystemPath("C:\\jobs\\.\\x\\..\\board.pcb"), L"\\\\?\\C:\\jobs\\board.pcb");
    EXPECT_EQ(SystemPath("\\\\server\\share\\board.pcb"), L"\\\\?\\UNC\\server\\share\\board.pcb");
    EXPECT_EQ(SystemPath("\\\\?\\C:\\board.pcb"), L"\\\\?\\C:\\board.pcb");
    EXPECT_EQ(SystemPath("NUL"), L"\\\\.\\NUL");
    EXPECT_TRUE(IsDevicePath(*SystemPath("NUL")));
    EXPECT_FALSE(SystemPath(""));
    EXPECT_EQ(FolderOf(L"\\\\?\\C:\\jobs\\board.pcb"), L"\\\\?\\C:\\jobs");
}

} // namespace
