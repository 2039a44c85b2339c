// Tests of FileDescriptor: one owner, closed exactly once, close failures reported.
#include "platform/file_descriptor.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull()
{
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(FileDescriptor, ClosesWithItsLastOwner)
{
    int fd = OpenNull();
    {
        FileDescriptor first(fd);
        FileDescriptor second(std::move(first));
        EXPECT_EQ(first.Get(), -1);
        EXPECT_FALSE(first.IsOpen());
        EXPECT_EQ(second.Get(), fd);
        { FileDescriptor moved = std::move(first); } // owning nothing closes nothing
        EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));
}

TEST(FileDescriptor, AssignmentClosesWhatWasHeld)
{
    int held = OpenNull();
    int given = OpenNull();
    FileDescriptor owner(held);
    owner = FileDescriptor(given);
    EXPECT_FALSE(IsOpen(held));
    EXPECT_EQ(owner.Get(), given);
    EXPECT_TRUE(IsOpen(given));
}

TEST(FileDescriptor, ReleaseHandsTheDescriptorOver)
{
    int fd = OpenNull();
    {
        FileDescriptor owner(fd);
        EXPECT_EQ(owner.Release(), fd);
        EXPECT_EQ(owner.Get(), -1);
    }
    EXPECT_TRUE(IsOpen(fd));
    ::close(fd);
}

TEST(FileDescriptor, CloseReportsFailureAndNeverClosesTwice)
{
    int fd = OpenNull();
    FileDescriptor owner(fd);
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(IsOpen(fd));
    EXPECT_TRUE(owner.Close()); // nothing left to close
    EXPECT_TRUE(FileDescriptor().Close());

    // A number that is no open descriptor: close fails, and says so.
    FileDescriptor stale(fd);
    EXPECT_FALSE(stale.Close());
    EXPECT_EQ(stale.Get(), -1);
}

} // namespace
