// The file an output is written to first: unnamed where the file system allows, named when put in place.
#include "platform/posix/temporary_file.hpp"

#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The scratch folder as the output path's resolution leaves it: open, and named.
Place FolderOf(const fs::path& folder, bool targetExists)
{
    Place place;
    place.folder = FileDescriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    place.folderPath = folder.string();
    place.name = "out.ipc";
    place.exists = targetExists;
    return place;
}

bool IsTemporaryName(const std::string& name)
{
    return name.size() == std::string(".circad2ipc-").size() + 10 && name.starts_with(".circad2ipc-");
}

// Unnamed here (the scratch folder's file system makes such files): nothing
// in the folder until it is linked in, then one hidden name with what was
// written; the mode is the create's, this user's alone for a file that
// replaces another.
TEST(TemporaryFile, UnnamedUntilLinkedIn)
{
    struct Case {
        bool targetExists;
        mode_t mode;
    } const cases[] = {{true, 0600}, {false, 0666 & ~0022}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetExists ? "replacing" : "new");
        e2e::ScratchFolder folder;
        const mode_t previous = ::umask(0022);
        FileResult<TemporaryFile> file = CreateTemporary("out.ipc", FolderOf(folder.Path(), c.targetExists));
        ::umask(previous);
        ASSERT_TRUE(file);
        struct stat status {};
        ASSERT_EQ(::fstat(file->fd.Get(), &status), 0);
        if (status.st_nlink != 0)
            GTEST_SKIP() << "no unnamed files on " << folder.Path();
        EXPECT_TRUE(file->name.empty());
        EXPECT_EQ(file->armed, -1);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_TRUE(e2e::Snapshot(folder.Path()).empty());

        ASSERT_EQ(::write(file->fd.Get(), "netlist", 7), 7);
        const FileDescriptor folderFd(::open(folder.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        std::string name;
        ASSERT_EQ(LinkTemporary(file->fd.Get(), folderFd.Get(), name), 0);
        EXPECT_TRUE(IsTemporaryName(name)) << name;
        EXPECT_EQ(e2e::Snapshot(folder.Path()), (std::map<std::string, std::string>{{name, "netlist"}}));
    }
}

// Where linking fails, the name is left as it was: nothing of another's is
// taken for ours.
TEST(TemporaryFile, AFailedLinkNamesNothing)
{
    e2e::ScratchFolder folder;
    FileResult<TemporaryFile> file = CreateTemporary("out.ipc", FolderOf(folder.Path(), false));
    ASSERT_TRUE(file);
    std::string name = "kept";
    EXPECT_EQ(LinkTemporary(file->fd.Get(), -1, name), EBADF);
    EXPECT_EQ(name, "kept");
}

} // namespace
