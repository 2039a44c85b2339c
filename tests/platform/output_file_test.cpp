// Replacing an output file whole: the temporary file, its mode, links, devices, what is refused.
#include "platform/output_file.hpp"

#include "e2e/harness.hpp"
#include "support/access_control_list.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534; // nobody
constexpr gid_t kOtherGroup = 65534;

void Put(const OutputFile& file, std::string_view bytes)
{
    ASSERT_EQ(::write(file.Descriptor(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

FileResult<OutputFile> Create(const fs::path& path)
{
    FileResult<OutputFile> file = OutputFile::Create(path.c_str());
    EXPECT_TRUE(file) << "problem " << static_cast<int>(file.Error().kind) << ": "
                      << std::strerror(file.Error().errorNumber);
    return file;
}

void WriteAt(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool IsTemporaryName(const std::string& name)
{
    return name.size() == std::string(".circad2ipc-").size() + 10 && name.starts_with(".circad2ipc-");
}

// Runs body in a child process as another, unprivileged user where this
// process is root (permission bits stop root from nothing), as this user
// otherwise; gives body's result, or -1 when the child could not become that user.
int AsUnprivilegedUser(const std::function<int()>& body)
{
    pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0))
            ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommitted)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("out.ipc", "old");
    fs::permissions(folder.Path() / "out.ipc", fs::perms(0640));

    FileResult<OutputFile> file = Create(folder.Path() / "out.ipc");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Where(), OutputFile::Placement::Replace);
    // Before a byte is written the temporary file has the final mode, never a
    // wider one. It has no name where the file system makes unnamed files, a
    // hidden one elsewhere.
    struct stat written {};
    ASSERT_EQ(::fstat(file->Descriptor(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    auto during = e2e::Snapshot(folder.Path());
    if (written.st_nlink == 0) {
        EXPECT_EQ(during, (std::map<std::string, std::string>{{"out.ipc", "old"}}));
    } else {
        ASSERT_EQ(during.size(), 2u);
        const std::string hidden = during.begin()->first;
        EXPECT_TRUE(IsTemporaryName(hidden)) << hidden;
    }
    Put(*file, "new");
    EXPECT_EQ(e2e::ReadBytes(folder.Path() / "out.ipc"), "old");

    EXPECT_TRUE(file->Commit());
    EXPECT_EQ(e2e::Snapshot(folder.Path()), (std::map<std::string, std::string>{{"out.ipc", "new"}}));
    EXPECT_EQ(fs::status(folder.Path() / "out.ipc").permissions(), fs::perms(0640));
}

TEST(OutputFile, AbandonedOrDroppedLeavesThePathAsItWas)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("old.ipc", "old");
    auto before = e2e::Snapshot(folder.Path());
    for (const char* name : {"old.ipc", "new.ipc"}) {
        {
            FileResult<OutputFile> file = Create(folder.Path() / name);
            ASSERT_TRUE(file);
            Put(*file, "half a netlist");
            file->Abandon();
        }
        EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
        {
            FileResult<OutputFile> dropped = Create(folder.Path() / name);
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

        FileResult<OutputFile> file = Create(folder.Path() / "out.ipc");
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

// In a sticky folder that everyone may write, such as /tmp, a link is followed
// only when it is the caller's or the folder owner's, as the kernel has it.
TEST(OutputFile, PlantedLinksInSharedFoldersAreNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    struct Case {
        const char* name;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in root's shared folder", 0, kOtherUser, false},
        {"the caller's own link", kOtherUser, 0, true},
        {"the folder owner's link", kOtherUser, kOtherUser, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("secret", "keep");
        fs::create_directory(folder.Path() / "shared");
        ASSERT_EQ(::chown((folder.Path() / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod((folder.Path() / "shared").c_str(), 01777), 0);
        for (bool dangling : {false, true}) {
            fs::path link = folder.Path() / "shared" / "board.ipc";
            fs::create_symlink(folder.Path() / (dangling ? "planted" : "secret"), link);
            ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

            FileResult<OutputFile> file = OutputFile::Create(link.c_str());
            EXPECT_EQ(static_cast<bool>(file), c.followed);
            if (file) {
                file->Abandon();
            } else {
                EXPECT_EQ(file.Error().kind, FileError::Kind::UnsafeLink);
                EXPECT_EQ(file.Error().where, link.string());
            }
            EXPECT_EQ(e2e::ReadBytes(folder.Path() / "secret"), "keep");
            EXPECT_FALSE(fs::exists(folder.Path() / "planted"));
            fs::remove(link);
        }
    }
}

TEST(OutputFile, CharacterDevicesAndReadFifosAreWrittenDirectly)
{
    e2e::ScratchFolder folder;
    fs::create_symlink("/dev/null", folder.Path() / "null.ipc");
    fs::create_symlink("/dev/full", folder.Path() / "full.ipc");
    for (const char* name : {"null.ipc", "full.ipc"}) {
        FileResult<OutputFile> file = Create(folder.Path() / name);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Where(), OutputFile::Placement::Device);
        EXPECT_TRUE(file->Commit());
    }
    FileResult<OutputFile> dropped = Create("/dev/null");
    ASSERT_TRUE(dropped);
    dropped->Abandon();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A FIFO with a reader takes the bytes, and its writes wait for the reader.
    fs::path fifo = folder.Path() / "fifo.ipc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        FileResult<OutputFile> file = Create(fifo);
        ASSERT_TRUE(file);
        EXPECT_EQ(::fcntl(file->Descriptor(), F_GETFL) & O_NONBLOCK, 0);
        Put(*file, "through");
        EXPECT_TRUE(file->Commit());
    }
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A descriptor named by its path is written as it is: "> log" and ">> log"
// keep their meaning, and the file behind is never replaced.
TEST(OutputFile, DescriptorPathsAreTheDescriptorItself)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("log.txt", "earlier\n");
    int log = ::open((folder.Path() / "log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    for (std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        FileResult<OutputFile> file = Create(prefix + std::to_string(log));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Where(), OutputFile::Placement::Device);
        Put(*file, "netlist\n");
        EXPECT_TRUE(file->Commit());
    }
    ::close(log);
    EXPECT_EQ(e2e::Snapshot(folder.Path()),
              (std::map<std::string, std::string>{{"log.txt", "earlier\nnetlist\nnetlist\n"}}));
}

TEST(OutputFile, NothingWhereNoFileCanBe)
{
    e2e::ScratchFolder folder;
    fs::create_directory(folder.Path() / "folder.ipc");
    folder.WriteFile("file", "");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (folder.Path() / "socket.ipc").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::mkfifo((folder.Path() / "unread.ipc").c_str(), 0600), 0);
    // Only root may make a device node; elsewhere the socket stands for every refused kind.
    std::string blockDevice = (folder.Path() / "block.ipc").string();
    if (::mknod(blockDevice.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0)
        blockDevice = socketPath;

    struct Case {
        std::string path;
        FileError::Kind kind;
        int error;
    };
    const Case cases[] = {
        {blockDevice, FileError::Kind::Unwritable, 0},
        {"", FileError::Kind::System, ENOENT},
        {(folder.Path() / "folder.ipc").string(), FileError::Kind::System, EISDIR},
        {(folder.Path() / "folder.ipc").string() + "/", FileError::Kind::System, EISDIR},
        {(folder.Path() / "missing/out.ipc").string(), FileError::Kind::System, ENOENT},
        {(folder.Path() / "file/out.ipc").string(), FileError::Kind::System, ENOTDIR},
        {socketPath, FileError::Kind::Unwritable, 0},
        // Nobody reads it: refused at once instead of waiting for ever.
        {(folder.Path() / "unread.ipc").string(), FileError::Kind::FifoWithoutReader, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileResult<OutputFile> file = OutputFile::Create(c.path.c_str());
        ASSERT_FALSE(file);
        EXPECT_EQ(file.Error().operation, FileOperation::Create);
        EXPECT_EQ(file.Error().path, c.path);
        EXPECT_EQ(file.Error().kind, c.kind);
        EXPECT_EQ(file.Error().errorNumber, c.error) << std::strerror(file.Error().errorNumber);
    }
    ::close(listening);
    EXPECT_TRUE(fs::is_socket(socketPath));
    EXPECT_TRUE(fs::is_fifo(folder.Path() / "unread.ipc"));
    EXPECT_EQ(fs::file_size(folder.Path() / "file"), 0u);
}

// Names of up to 255 bytes and paths up to the system's limit are replaced
// like any other: the temporary name does not grow with them.
TEST(OutputFile, LongNamesAndPathsAreReplacedWhole)
{
    e2e::ScratchFolder folder;
    fs::path deep = folder.Path();
    const std::string segment(200, 'd');
    while (deep.string().size() + 1 + segment.size() + 1 + 255 < PATH_MAX - 1)
        deep /= segment;
    fs::create_directories(deep);
    const std::string longest(255, 'n');
    const std::size_t fill = PATH_MAX - 1 - deep.string().size() - 1;
    for (const fs::path& path : {folder.Path() / longest, deep / std::string(fill < 255 ? fill : 255, 'p')}) {
        SCOPED_TRACE(path.string().size());
        for (bool exists : {false, true}) {
            if (exists)
                WriteAt(path, "old");
            FileResult<OutputFile> file = Create(path);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->Where(), OutputFile::Placement::Replace);
            Put(*file, "new");
            EXPECT_TRUE(file->Commit());
            EXPECT_EQ(e2e::ReadBytes(path), "new");
        }
    }
}

// Where the folder takes no new file, nothing is written: the earlier file
// stays whole, and the reason says where the temporary file could not be made.
TEST(OutputFile, NoTemporaryFileNoWrite)
{
    e2e::ScratchFolder folder;
    fs::permissions(folder.Path(), fs::perms(0755));
    fs::create_directory(folder.Path() / "locked");
    fs::path target = folder.Path() / "locked" / "board.ipc";
    WriteAt(target, "old");
    fs::permissions(target, fs::perms(0666));
    fs::permissions(folder.Path() / "locked", fs::perms(0555));

    int result = AsUnprivilegedUser([&] {
        FileResult<OutputFile> file = OutputFile::Create(target.c_str());
        if (file)
            return 1;
        if (file.Error().kind != FileError::Kind::NoTemporaryFile || file.Error().errorNumber != EACCES)
            return 2;
        return file.Error().where == (folder.Path() / "locked").string() ? 0 : 3;
    });
    fs::permissions(folder.Path() / "locked", fs::perms(0755));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(e2e::Snapshot(folder.Path() / "locked"), (std::map<std::string, std::string>{{"board.ipc", "old"}}));
}

// Replaced by a user who cannot keep its group, a file loses the group's
// bits rather than hand them to that user's group; a read-only file is not
// replaced at all.
TEST(OutputFile, ModeIsNeverWidened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up files of two users";
    e2e::ScratchFolder folder;
    fs::permissions(folder.Path(), fs::perms(0777));
    folder.WriteFile("shared.ipc", "old");
    fs::permissions(folder.Path() / "shared.ipc", fs::perms(0666));
    folder.WriteFile("readonly.ipc", "old");
    ASSERT_EQ(::chown((folder.Path() / "readonly.ipc").c_str(), kOtherUser, kOtherGroup), 0);
    fs::permissions(folder.Path() / "readonly.ipc", fs::perms(0444));

    int result = AsUnprivilegedUser([&] {
        FileResult<OutputFile> readOnly = OutputFile::Create((folder.Path() / "readonly.ipc").c_str());
        if (readOnly || readOnly.Error().errorNumber != EACCES)
            return 1;
        FileResult<OutputFile> file = OutputFile::Create((folder.Path() / "shared.ipc").c_str());
        if (!file)
            return 2;
        return file->Commit() ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    struct stat replaced;
    ASSERT_EQ(::stat((folder.Path() / "shared.ipc").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_uid, kOtherUser);
    EXPECT_EQ(replaced.st_mode & 07777, 0606u);
    EXPECT_EQ(e2e::ReadBytes(folder.Path() / "readonly.ipc"), "old");
}

TEST(OutputFile, ReplacedFileKeepsItsOwnerAndAttributes)
{
    e2e::ScratchFolder folder;
    fs::path target = folder.Path() / "board.ipc";
    folder.WriteFile("board.ipc", "old");
    if (::setxattr(target.c_str(), "user.origin", "cam", 3, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), kOtherUser, kOtherGroup), 0);
    }

    FileResult<OutputFile> file = Create(target);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Commit());

    char value[8] = {};
    EXPECT_EQ(::getxattr(target.c_str(), "user.origin", value, sizeof value), 3);
    EXPECT_STREQ(value, "cam");
    struct stat replaced;
    ASSERT_EQ(::stat(target.c_str(), &replaced), 0);
    if (root) {
        EXPECT_EQ(replaced.st_uid, kOtherUser);
    }
}

// A default ACL on the folder gives the new file an access ACL of its own;
// the replaced file had none, so the netlist that takes its place has none.
TEST(OutputFile, AnAclTheFolderGivesAndTheReplacedFileLackedGoes)
{
    e2e::ScratchFolder folder;
    fs::path target = folder.Path() / "board.ipc";
    folder.WriteFile("board.ipc", "old");
    // The kernel's form of an ACL: version 2, then tag, permissions and id of each entry.
    std::string acl;
    auto add = [&acl](std::uint32_t word) { acl.append(reinterpret_cast<const char*>(&word), 4); };
    auto entry = [&add](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        add(tag | std::uint32_t{permissions} << 16);
        add(id);
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    add(2);
    entry(0x01, 6, kNoId);      // the owner
    entry(0x02, 4, kOtherUser); // one more user
    entry(0x04, 4, kNoId);      // the group
    entry(0x10, 4, kNoId);      // the mask
    entry(0x20, 4, kNoId);      // others
    if (::setxattr(folder.Path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    ASSERT_LT(::getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0), 0);

    FileResult<OutputFile> file = Create(target);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Commit());

    EXPECT_LT(::getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0), 0);
    EXPECT_EQ(errno, ENODATA);
    // A file new in that folder takes the ACL, as the system gives it.
    FileResult<OutputFile> fresh = Create(folder.Path() / "new.ipc");
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->Commit());
    EXPECT_GT(::getxattr((folder.Path() / "new.ipc").c_str(), "system.posix_acl_access", nullptr, 0), 0);
}

std::string AttributeOf(const fs::path& file, const char* name)
{
    char value[256];
    ssize_t size = ::getxattr(file.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("none: ") + std::strerror(errno) : std::string(value, static_cast<std::size_t>(size));
}

// A new file gets what any program's create gives it: the umask, or in a
// folder with a default ACL that ACL and its mask, never narrower.
TEST(OutputFile, ANewFileHasWhatAPlainCreateGives)
{
    using namespace acl;
    const std::string inherited = Bytes(
        {{kOwner, 7, kNoId}, {kGroupOwner, 5, kNoId}, {kGroup, 7, kOtherGroup}, {kMask, 7, kNoId}, {kOthers, 5, kNoId}});
    for (bool withDefaultAcl : {false, true}) {
        SCOPED_TRACE(withDefaultAcl ? "a folder with a default ACL" : "the umask");
        e2e::ScratchFolder folder;
        if (withDefaultAcl &&
            ::setxattr(folder.Path().c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) != 0)
            GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
        mode_t previous = ::umask(027);
        int plain = ::open((folder.Path() / "touched").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        FileResult<OutputFile> file = Create(folder.Path() / "board.ipc");
        ::umask(previous);
        ASSERT_GE(plain, 0);
        ::close(plain);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Commit());

        struct stat touched, made;
        ASSERT_EQ(::stat((folder.Path() / "touched").c_str(), &touched), 0);
        ASSERT_EQ(::stat((folder.Path() / "board.ipc").c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, touched.st_mode & 07777);
        EXPECT_EQ(made.st_mode & 07777, withDefaultAcl ? 0664u : 0640u);
        EXPECT_EQ(AttributeOf(folder.Path() / "board.ipc", "system.posix_acl_access"),
                  AttributeOf(folder.Path() / "touched", "system.posix_acl_access"));
    }
}

} // namespace
