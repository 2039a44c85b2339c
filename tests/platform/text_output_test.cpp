// Text-mode output: line ends stored as CR LF, large outputs, failed writes.
#include "platform/text_output.hpp"

#include "platform/file_descriptor.hpp"

#include <gtest/gtest.h>

#include <cerrno>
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

TEST(TextOutput, FullDiskIsReportedAtFinish)
{
    FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.IsOpen());
    TextOutput output = TextOutput::ToDescriptor();
    output.AttachDescriptor(full.Get(), "full.ipc");
    output.Write("P  JOB\n");
    FileResult<void> finished = output.Finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.Error().operation, FileOperation::Write);
    EXPECT_EQ(finished.Error().path, "full.ipc");
    EXPECT_EQ(finished.Error().errorNumber, ENOSPC);
}

} // namespace
