// Text-mode output: line ends stored as CR LF, large outputs, failed writes.
#include "platform/text_output.hpp"

#include "platform/file_descriptor.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <fcntl.h>

namespace {

TEST(TextOutput, StoresEachLineFeedAsCrLf)
{
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    output.Write("a\nb\r\n\n");
    output.Put('c');
    output.Put('\n');
    EXPECT_TRUE(output.Finish());
    EXPECT_EQ(bytes, "a\r\nb\r\r\n\r\nc\r\n");
}

TEST(TextOutput, LargeOutputCrossesBlocksIntact)
{
    std::string line(999, 'x');
    line += '\n';
    std::string expected;
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    for (int i = 0; i < 3000; ++i) {
        output.Write(line);
        expected += line.substr(0, 999) + "\r\n";
    }
    EXPECT_TRUE(output.Finish());
    EXPECT_EQ(bytes, expected);
}

// Stored text goes out as it is, in turn with translated text, whether it is
// copied into the block or, large, written past it.
TEST(TextOutput, StoredTextKeepsItsBytesAndItsPlace)
{
    const std::string small = "327 stored\r\n";
    const std::string large(std::size_t{700} << 10, 'y');
    std::string bytes;
    TextOutput output = TextOutput::ToBytes(bytes);
    output.Write("P  JOB\n");
    output.WriteStored(small);
    output.WriteStored(large);
    output.Write("a\n");
    for (int i = 0; i < 200; ++i)
        output.WriteStored(small);
    output.WriteStored(large);
    EXPECT_TRUE(output.Finish());
    std::string expected = "P  JOB\r\n" + small + large + "a\r\n";
    for (int i = 0; i < 200; ++i)
        expected += small;
    expected += large;
    EXPECT_EQ(bytes, expected);
}

TEST(TextOutput, StoredLineEndTakesTheLineFeedsPlace)
{
    char line[8] = "S0\n";
    EXPECT_EQ(TextOutput::StoreLineEnd(line, 3), 4u);
    EXPECT_EQ(std::string(line, 4), "S0\r\n");
}

TEST(TextOutput, FullDiskIsReportedAtFinish)
{
    FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.IsOpen());
    TextOutput output = TextOutput::ToDescriptor();
    output.AttachDescriptor(full.Get(), "full.ipc");
    output.Write("P  JOB\n");
    // A large stored piece is written at once, past the block: its failure is kept too.
    output.WriteStored(std::string(std::size_t{1} << 20, 'x'));
    FileResult<void> finished = output.Finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.Error().operation, FileOperation::Write);
    EXPECT_EQ(finished.Error().path, "full.ipc");
    EXPECT_EQ(finished.Error().errorNumber, ENOSPC);
}

} // namespace
