// Replacing an output file whole: the temporary file, links, devices, the fallback in place.
#include "platform/output_file.hpp"

#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Put(const OutputFile& file, std::string_view bytes)
{
    ASSERT_EQ(::write(file.Descriptor(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommitted)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("out.ipc", "old");
    fs::permissions(folder.Path() / "out.ipc", fs::perms(0640));
    std::string path = (folder.Path() / "out.ipc").string();

    std::optional<OutputFile> file = OutputFile::Create(path.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Where(), OutputFile::Placement::Replace);
    Put(*file, "new");
    // Until the commit the old file stands, and the new one hides beside it.
    auto during = e2e::Snapshot(folder.Path());
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during["out.ipc"], "old");
    const std::string& hidden = during.begin()->first;
    EXPECT_TRUE(hidden.starts_with(".out.ipc.")) << hidden;
    EXPECT_EQ(hidden.size(), std::string(".out.ipc.XXXXXX").size());

    EXPECT_TRUE(file->Commit());
    EXPECT_EQ(e2e::Snapshot(folder.Path()), (std::map<std::string, std::string>{{"out.ipc", "new"}}));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
}

TEST(OutputFile, AbandonedOrDroppedLeavesThePathAsItWas)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("old.ipc", "old");
    auto before = e2e::Snapshot(folder.Path());
    for (const char* name : {"old.ipc", "new.ipc"}) {
        std::string path = (folder.Path() / name).string();
        {
            std::optional<OutputFile> file = OutputFile::Create(path.c_str());
            ASSERT_TRUE(file);
            Put(*file, "half a netlist");
            file->Abandon();
        }
        EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
        {
            std::optional<OutputFile> dropped = OutputFile::Create(path.c_str());
            ASSERT_TRUE(dropped);
            Put(*dropped, "half a netlist");
        }
        EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
    }
}

TEST(OutputFile, LinksStayLinksAndTheFileTheyEndAtIsReplaced)
{
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing target" : "dangling link");
        e2e::ScratchFolder folder;
        fs::create_directory(folder.Path() / "nets");
        if (targetExists)
            folder.WriteFile("nets/real.ipc", "old");
        fs::create_symlink("real.ipc", folder.Path() / "nets" / "link.ipc");
        fs::create_symlink("nets/link.ipc", folder.Path() / "out.ipc");
        std::string path = (folder.Path() / "out.ipc").string();

        std::optional<OutputFile> file = OutputFile::Create(path.c_str());
        ASSERT_TRUE(file);
        Put(*file, "new");
        ASSERT_TRUE(file->Commit());

        EXPECT_EQ(e2e::Snapshot(folder.Path()), (std::map<std::string, std::string>{
                                                    {"nets/", ""},
                                                    {"nets/link.ipc", "-> real.ipc"},
                                                    {"nets/real.ipc", "new"},
                                                    {"out.ipc", "-> nets/link.ipc"},
                                                }));
    }
}

TEST(OutputFile, DevicesAreWrittenDirectlyAndNeverRemoved)
{
    e2e::ScratchFolder folder;
    fs::create_symlink("/dev/null", folder.Path() / "null.ipc");
    fs::create_symlink("/dev/full", folder.Path() / "full.ipc");
    for (const char* name : {"null.ipc", "full.ipc"}) {
        std::string path = (folder.Path() / name).string();
        std::optional<OutputFile> file = OutputFile::Create(path.c_str());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Where(), OutputFile::Placement::Device);
        EXPECT_TRUE(file->Commit());
    }
    std::optional<OutputFile> dropped = OutputFile::Create("/dev/null");
    ASSERT_TRUE(dropped);
    dropped->Abandon();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(e2e::Snapshot(folder.Path()).size(), 2u);
}

// A name so long that the temporary name beside it does not fit stands for any
// folder that takes no new file: the file itself is still writable.
TEST(OutputFile, WritesInPlaceWhereNoTemporaryFileFits)
{
    e2e::ScratchFolder folder;
    std::string name(250, 'n');
    folder.WriteFile(name, "old");
    std::string path = (folder.Path() / name).string();

    std::optional<OutputFile> file = OutputFile::Create(path.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Where(), OutputFile::Placement::InPlace);
    Put(*file, "new");
    EXPECT_TRUE(file->Commit());
    EXPECT_EQ(e2e::ReadBytes(path), "new");

    // A failure there leaves no cut-short file.
    std::optional<OutputFile> failing = OutputFile::Create(path.c_str());
    ASSERT_TRUE(failing);
    Put(*failing, "half");
    failing->Abandon();
    EXPECT_TRUE(e2e::Snapshot(folder.Path()).empty());
    // And with no file there, there is nothing to write in place.
    EXPECT_FALSE(OutputFile::Create(path.c_str()));
}

TEST(OutputFile, NothingWhereNoFileCanBe)
{
    e2e::ScratchFolder folder;
    fs::create_directory(folder.Path() / "folder.ipc");
    folder.WriteFile("file", "");
    for (const char* name : {"folder.ipc", "missing/out.ipc", "file/out.ipc"}) {
        SCOPED_TRACE(name);
        std::string path = (folder.Path() / name).string();
        EXPECT_FALSE(OutputFile::Create(path.c_str()));
    }
    EXPECT_EQ(e2e::Snapshot(folder.Path()),
              (std::map<std::string, std::string>{{"file", ""}, {"folder.ipc/", ""}}));
}

} // namespace
