// Telling Windows files apart: one file under names that differ in case, two files apart.
#include "platform/file_identity.hpp"

#include "platform/windows/scratch_folder.hpp"

#include <gtest/gtest.h>

using namespace windows_test;

namespace {

TEST(WindowsFileIdentity, NamesThatDifferInCaseAreOneFileWhetherItExistsOrNot)
{
    Scratch scratch;
    Write(scratch / L"target.txt", "x");
    Write(scratch / L"other.txt", "y");
    auto existing = IdentifyPath(Utf8(scratch / L"target.txt").c_str());
    ASSERT_TRUE(existing);
    EXPECT_TRUE(existing->name.empty());
    EXPECT_EQ(IdentifyPath(Utf8(scratch / L"TARGET.TXT").c_str()), existing);
    // The same file by a path with a folder step in it, and with forward slashes.
    EXPECT_EQ(IdentifyPath((Utf8(scratch.Path()) + "\\.\\Target.Txt").c_str()), existing);
    EXPECT_EQ(IdentifyPath((Utf8(scratch.Path()) + "/target.txt").c_str()), existing);
    EXPECT_NE(IdentifyPath(Utf8(scratch / L"other.txt").c_str()), existing);

    auto missing = IdentifyPath(Utf8(scratch / L"Board.ipc").c_str());
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->name.empty());
    EXPECT_EQ(IdentifyPath(Utf8(scratch / L"BOARD.IPC").c_str()), missing);
    EXPECT_NE(IdentifyPath(Utf8(scratch / L"board.svg").c_str()), missing);
    // Greek letters are compared in one case too.
    EXPECT_EQ(IdentifyPath(Utf8(scratch / L"\u03c0\u03bb\u03b1\u03ba\u03ad\u03c4\u03b1.ipc").c_str()),
              IdentifyPath(Utf8(scratch / L"\u03a0\u039b\u0391\u039a\u0388\u03a4\u0391.IPC").c_str()));
}

TEST(WindowsFileIdentity, NothingWhereTheFolderIsMissing)
{
    Scratch scratch;
    EXPECT_FALSE(IdentifyPath(Utf8(scratch / L"no-such-folder\\board.ipc").c_str()));
    EXPECT_FALSE(IdentifyPath(""));
}

} // namespace
