// Text-mode input: line ends, the end-of-text mark, blocks and failing reads.
#include "platform/text_input.hpp"

#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

// A read that fails after the first block was read is an error of its own,
// never a silent end of the input.
TEST(TextInput, ReadErrorAfterTheFirstBlockIsReported)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("big.pcb", std::string(3 << 20, 'x'));
    int fd = ::open((folder.Path() / "big.pcb").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FileResult<TextInput> input = TextInput::FromDescriptor(fd, "big.pcb");
    ASSERT_TRUE(input);

    // The descriptor now stands for a file open for writing only: reading it fails.
    int writeOnly = ::open((folder.Path() / "other").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(writeOnly, 0);
    ASSERT_EQ(::dup2(writeOnly, fd), fd);
    ::close(writeOnly);

    char line[4096];
    try {
        while (input->ReadLine(line, sizeof line - 1) > 0) {
        }
        ADD_FAILURE() << "the input ended without its read error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation, FileOperation::Read);
        EXPECT_EQ(error.path, "big.pcb");
        EXPECT_EQ(error.errorNumber, EBADF);
    }
}

// A progress line's count: a second input over the file adds its reads to the
// first one's counter besides its own, and the first, reading on over what
// the second read, adds only what lies beyond.
TEST(TextInput, ReadsAreCountedOnceAcrossASecondInput)
{
    constexpr std::uint64_t kMiB = 1 << 20;
    e2e::ScratchFolder folder;
    folder.WriteFile("big.pcb", std::string(4 * kMiB, 'x'));
    FileResult<TextInput> first = TextInput::Open((folder.Path() / "big.pcb").string());
    ASSERT_TRUE(first);
    std::atomic<std::uint64_t> all{0};
    first->CountReadsIn(all);
    EXPECT_EQ(all.load(), kMiB); // the block read on opening

    FileResult<TextInput> second = first->ReaderFrom(2 * kMiB);
    ASSERT_TRUE(second);
    std::atomic<std::uint64_t> own{0};
    second->CountReadsIn(own);
    char line[4096];
    while (second->Peek() != -1 && second->RawBytesRead() < kMiB / 2)
        second->ReadLine(line, sizeof line);
    EXPECT_EQ(own.load(), kMiB);
    EXPECT_EQ(all.load(), 2 * kMiB);

    first->PauseAt(2 * kMiB);
    while (first->ReadLine(line, sizeof line) > 0) {
    }
    EXPECT_TRUE(first->Paused());
    EXPECT_EQ(all.load(), 3 * kMiB);
    // The second stopped after its first block: the first reads it again, uncounted, and the rest counted.
    first->CountedUpTo(2 * kMiB + second->RawBytesRead());
    first->Resume();
    while (first->ReadLine(line, sizeof line) > 0) {
    }
    EXPECT_EQ(all.load(), 4 * kMiB);
    EXPECT_EQ(own.load(), kMiB);
}

// A descriptor that opens but cannot be read fails as an open, with the read's reason.
TEST(TextInput, UnreadableDescriptorCannotBeOpened)
{
    e2e::ScratchFolder folder;
    int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    FileResult<TextInput> input = TextInput::FromDescriptor(fd, "folder");
    ASSERT_FALSE(input);
    EXPECT_EQ(input.Error().operation, FileOperation::Open);
    EXPECT_EQ(input.Error().path, "folder");
    EXPECT_EQ(input.Error().errorNumber, EISDIR);
}

// A non-blocking pipe whose writer is slow: the input waits for its bytes
// instead of failing, and leaves the pipe's flags as they were, since every
// process sharing it has the same.
TEST(TextInput, NonBlockingPipeIsWaitedFor)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
    int shared = ::dup(ends[0]); // the input closes its own
    ASSERT_GE(shared, 0);
    std::jthread writer([out = ends[1]] {
        for (std::string_view part : {"first line\r\nsecond ", "line\r\nthird\n"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(::write(out, part.data(), part.size()), static_cast<ssize_t>(part.size()));
        }
        ::close(out);
    });

    FileResult<TextInput> input = TextInput::FromDescriptor(ends[0], "-");
    ASSERT_TRUE(input);
    std::string text;
    char line[4096];
    while (std::size_t length = input->ReadLine(line, sizeof line - 1))
        text.append(line, length);

    EXPECT_EQ(text, "first line\nsecond line\nthird\n");
    EXPECT_NE(::fcntl(shared, F_GETFL) & O_NONBLOCK, 0);
    ::close(shared);
}

} // namespace
