// Reading Windows files through descriptors: sharing, reads at offsets, a second reader.
#include "platform/descriptor_io.hpp"

#include "platform/file_descriptor.hpp"
#include "platform/windows/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>

using namespace windows_test;

namespace {

std::string ReadAll(int fd, std::int64_t offset = -1)
{
    std::string bytes;
    char block[7];
    for (;;) {
        std::int64_t got = ReadDescriptor(fd, block, sizeof block, offset);
        EXPECT_GE(got, 0);
        if (got <= 0)
            return bytes;
        bytes.append(block, static_cast<std::size_t>(got));
        if (offset >= 0)
            offset += got;
    }
}

TEST(WindowsDescriptorIo, AnInputMayBeReadByOthersButNotWritten)
{
    Scratch scratch;
    const fs::path board = scratch / L"board.pcb";
    Write(board, "Contents: CIRCAD Version 6.0 Data File.\r\n");
    FileDescriptor input(OpenForReading(Utf8(board)));
    ASSERT_TRUE(input.IsOpen());
    Holder reader(board, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_TRUE(reader.Holds());
    Holder writer(board, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_FALSE(writer.Holds());
    EXPECT_EQ(RegularFileBytes(input.Get()), 41u);
}

TEST(WindowsDescriptorIo, AFolderOrAMissingFileDoesNotOpen)
{
    Scratch scratch;
    EXPECT_EQ(OpenForReading(Utf8(scratch.Path())), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(OpenForReading(Utf8(scratch / L"missing.pcb")), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(WindowsDescriptorIo, ReadsAtOffsetsLeaveThePositionAloneAndASecondReaderHasItsOwn)
{
    Scratch scratch;
    const fs::path board = scratch / L"board.pcb";
    const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz";
    Write(board, bytes);
    FileDescriptor input(OpenForReading(Utf8(board)));
    ASSERT_TRUE(input.IsOpen());
    char four[4];
    ASSERT_EQ(ReadDescriptor(input.Get(), four, sizeof four, -1), 4);
    EXPECT_EQ(ReadAll(input.Get(), 30), "uvwxyz");
    EXPECT_EQ(DescriptorPosition(input.Get()), 4);

    FileDescriptor second(OpenSecondReader(input.Get()));
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(ReadAll(second.Get()), bytes);
    EXPECT_EQ(DescriptorPosition(input.Get()), 4);
    EXPECT_EQ(ReadAll(input.Get()), bytes.substr(4));
}

} // namespace
