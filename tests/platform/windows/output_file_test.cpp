// Replacing an output file on Windows: whole or not at all, never hidden, and never over a file kept from it.
#include "platform/output_file.hpp"

#include "platform/descriptor_io.hpp"
#include "platform/windows/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <vector>

using namespace windows_test;

namespace {

void Put(const OutputFile& file, std::string_view bytes)
{
    ASSERT_EQ(WriteDescriptor(file.Descriptor(), bytes.data(), bytes.size()),
              static_cast<std::int64_t>(bytes.size()));
}

TEST(WindowsOutputFile, ReplacesTheFileWholeAndLeavesNoTemporaryFileOrHiddenAttribute)
{
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
        Scratch scratch;
        const fs::path target = scratch / L"board.ipc";
        if (earlier)
            Write(target, "an earlier netlist\r\n");
        FileResult<OutputFile> file = OutputFile::Create(Utf8(target).c_str());
        ASSERT_TRUE(file) << "problem " << static_cast<int>(file.Error().kind) << ", errno " << file.Error().errorNumber;
        EXPECT_EQ(file->Where(), OutputFile::Placement::Replace);
        Put(*file, "P  JOB\r\n");
        // Until it is committed, readers see the earlier file or none.
        EXPECT_EQ(fs::exists(target), earlier);
        ASSERT_TRUE(file->Commit());
        EXPECT_EQ(Read(target), "P  JOB\r\n");
        EXPECT_EQ(Names(scratch.Path()), std::vector<std::wstring>{L"board.ipc"});
        DWORD attributes = ::GetFileAttributesW(target.c_str());
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
    }
}

TEST(WindowsOutputFile, AnAbandonedFileLeavesTheEarlierOneAsItWas)
{
    Scratch scratch;
    const fs::path target = scratch / L"board.ipc";
    Write(target, "an earlier netlist\r\n");
    {
        FileResult<OutputFile> file = OutputFile::Create(Utf8(target).c_str());
        ASSERT_TRUE(file);
        Put(*file, "half a netlist");
    }
    EXPECT_EQ(Read(target), "an earlier netlist\r\n");
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::wstring>{L"board.ipc"});
}

TEST(WindowsOutputFile, AReadOnlyFileOrAFolderIsNotReplaced)
{
    Scratch scratch;
    const fs::path readOnly = scratch / L"board.ipc";
    Write(readOnly, "kept\r\n");
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    FileResult<OutputFile> file = OutputFile::Create(Utf8(readOnly).c_str());
    ASSERT_FALSE(file);
    EXPECT_EQ(file.Error().operation, FileOperation::Create);
    EXPECT_EQ(file.Error().errorNumber, EACCES);
    EXPECT_EQ(Read(readOnly), "kept\r\n");

    fs::create_directory(scratch / L"folder.ipc");
    FileResult<OutputFile> folder = OutputFile::Create(Utf8(scratch / L"folder.ipc").c_str());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.Error().errorNumber, EISDIR);
    EXPECT_EQ(Names(scratch.Path()), (std::vector<std::wstring>{L"board.ipc", L"folder.ipc"}));
}

TEST(WindowsOutputFile, AFileAnotherProgramHoldsWithoutDeleteSharingIsNotReplaced)
{
    Scratch scratch;
    const fs::path target = scratch / L"board.ipc";
    Write(target, "open in a viewer\r\n");
    {
        // Refused before a byte is written.
        Holder viewer(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(viewer.Holds());
        FileResult<OutputFile> file = OutputFile::Create(Utf8(target).c_str());
        ASSERT_FALSE(file);
        EXPECT_EQ(file.Error().kind, FileError::Kind::HeldOpen);
        EXPECT_EQ(file.Error().operation, FileOperation::Create);
    }
    {
        // Opened by the viewer while the run writes: the commit fails and says why.
        FileResult<OutputFile> file = OutputFile::Create(Utf8(target).c_str());
        ASSERT_TRUE(file);
        Put(*file, "P  JOB\r\n");
        Holder viewer(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(viewer.Holds());
        FileResult<void> committed = file->Commit();
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.Error().kind, FileError::Kind::HeldOpen);
    }
    EXPECT_EQ(Read(target), "open in a viewer\r\n");
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::wstring>{L"board.ipc"});
}

TEST(WindowsOutputFile, AFileOthersMayDeleteIsReplacedWhileTheyReadIt)
{
    Scratch scratch;
    const fs::path target = scratch / L"board.ipc";
    Write(target, "open in an editor that lets go\r\n");
    Holder editor(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(editor.Holds());
    FileResult<OutputFile> file = OutputFile::Create(Utf8(target).c_str());
    ASSERT_TRUE(file);
    Put(*file, "P  JOB\r\n");
    ASSERT_TRUE(file->Commit());
    EXPECT_EQ(Read(target), "P  JOB\r\n");
}

TEST(WindowsOutputFile, ADeviceIsWrittenAsItIs)
{
    FileResult<OutputFile> file = OutputFile::Create("NUL");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Where(), OutputFile::Placement::Device);
    Put(*file, "P  JOB\r\n");
    EXPECT_TRUE(file->Commit());
}

TEST(WindowsOutputFile, APathBeyondTheClassicLimitIsWritten)
{
    Scratch scratch;
    fs::path folder = scratch.Path();
    for (int i = 0; i < 12; ++i)
        folder /= L"a-folder-with-a-long-name-" + std::to_wstring(i);
    ASSERT_GT(folder.wstring().size(), 300u);
    // Made through the prefixed path, which takes any length.
    fs::path made = scratch.Path();
    for (int i = 0; i < 12; ++i) {
        made /= L"a-folder-with-a-long-name-" + std::to_wstring(i);
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + made.wstring()).c_str(), nullptr));
    }
    FileResult<OutputFile> file = OutputFile::Create(Utf8(folder / L"board.ipc").c_str());
    ASSERT_TRUE(file);
    Put(*file, "P  JOB\r\n");
    ASSERT_TRUE(file->Commit());
    DWORD attributes = ::GetFileAttributesW((L"\\\\?\\" + (folder / L"board.ipc").wstring()).c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

} // namespace
