// End-to-end runs where the output path is unsafe: it names an input, a planted link, a FIFO, a folder nobody may write.
#include "e2e/harness.hpp"
#include "e2e/small_boards.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using e2e::kBoard;
using e2e::LegacyNetlist;

const std::string kEarlierNetlist = "P  JOB\r\nan earlier netlist\r\n999\r\n";
constexpr uid_t kOtherUser = 65534; // nobody

struct Case {
    const char* name;
    std::function<void(const fs::path&)> setUp; // files, links and folders before the run
    std::vector<std::string> args;
    std::string expectedStderr;
    int expectedStatus;
    std::map<std::string, std::string> after; // the whole folder after the run
};

// Every output is compared with every input and every other output of the
// call by the file it names; a collision is refused before anything is read.
TEST(OutputSafety, NoOutputReplacesAnInputOrAnotherOutput)
{
    // Only a backslash separates the title's file name from its folder.
    std::string ddNetlist = LegacyNetlist("x.ipc");
    ddNetlist.replace(ddNetlist.find("x.ipc"), 5, "dd/x.ipc");
    const Case cases[] = {
        {"-o names the input",
         [](const fs::path&) {}, {"-o", "board.pcb", "--", "board.pcb"},
         "circad2ipc: board.pcb: Not converted: the netlist \"board.pcb\" would replace the input \"board.pcb\"\n", 1,
         {{"board.pcb", kBoard}}},
        {"the preview names the input",
         [](const fs::path&) {}, {"--preview=./board.pcb", "--", "board.pcb"},
         "circad2ipc: board.pcb: Not converted: the preview \"./board.pcb\" would replace the input \"board.pcb\"\n", 1,
         {{"board.pcb", kBoard}}},
        {"-o names a second name of the input",
         [](const fs::path& at) { fs::create_hard_link(at / "board.pcb", at / "copy.pcb"); },
         {"-o", "copy.pcb", "board.pcb"},
         "circad2ipc: board.pcb: Not converted: the netlist \"copy.pcb\" would replace the input \"board.pcb\"\n", 1,
         {{"board.pcb", kBoard}, {"copy.pcb", kBoard}}},
        {"the preview names a link to the netlist",
         [](const fs::path& at) {
             std::ofstream(at / "board.ipc") << kEarlierNetlist;
             fs::create_symlink("board.ipc", at / "link.ipc");
         },
         {"--preview=link.ipc", "board.pcb"},
         "circad2ipc: board.pcb: Not converted: the preview would replace the netlist \"board.ipc\"\n", 1,
         {{"board.pcb", kBoard}, {"board.ipc", kEarlierNetlist}, {"link.ipc", "-> board.ipc"}}},
        {"two folders that are one: the second netlist would replace the first",
         [](const fs::path& at) {
             fs::create_directory(at / "dd");
             std::ofstream(at / "dd" / "x.pcb") << kBoard;
             std::ofstream(at / "dd" / "x.PCB") << kBoard;
             fs::create_directory_symlink("dd", at / "ee");
         },
         {"--", "dd/x.pcb", "ee/x.PCB"},
         "circad2ipc: ee/x.PCB: Not converted: an earlier file of this call writes \"dd/x.ipc\"\n", 1,
         {{"board.pcb", kBoard}, {"dd/", ""}, {"dd/x.pcb", kBoard}, {"dd/x.PCB", kBoard}, {"dd/x.ipc", ddNetlist},
          {"ee", "-> dd"}}},
        {"a netlist that a later file of the call reads",
         [](const fs::path& at) { std::ofstream(at / "board.ipc") << kBoard; },
         {"board.pcb", "board.ipc"},
         "circad2ipc: board.pcb: Not converted: the netlist \"board.ipc\" would replace the input \"board.ipc\"\n", 1,
         {{"board.pcb", kBoard}, {"board.ipc", kBoard}, {"board.ipc.ipc", LegacyNetlist("board.ipc.ipc")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        c.setUp(folder.Path());

        e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), c.args), "", c.expectedStatus,
                                    c.expectedStderr);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), c.after);
    }
}

// The one-argument form: a netlist path that is a link to the input.
TEST(OutputSafety, OneArgumentFormNeverReplacesItsInput)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", kBoard);
    fs::create_symlink("board.pcb", folder.Path() / "board.ipc");
    auto before = e2e::Snapshot(folder.Path());

    e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}), "Cannot create \"board.ipc\"\n", 1,
                   "circad2ipc: cannot create \"board.ipc\": it is the input \"board.pcb\"\n");
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

TEST(OutputSafety, UnsafeTargetsAreRefusedWithTheirReason)
{
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"a FIFO nobody reads is refused at once instead of hanging the run",
         [](const fs::path& at) { ASSERT_EQ(::mkfifo((at / "fifo.ipc").c_str(), 0600), 0); },
         {"-o", "fifo.ipc", "board.pcb"},
         "circad2ipc: cannot create \"fifo.ipc\": it is a FIFO that nobody reads: start its reader first\n",
         1, {}},
        {"an empty output path writes nothing at all",
         [](const fs::path&) {}, {"-o", "", "board.pcb"},
         "circad2ipc: cannot create \"\": No such file or directory\n", 1,
         {}},
        {"another user's link in a sticky folder that everyone may write",
         [root](const fs::path& at) {
             std::ofstream(at / "secret") << "keep";
             fs::create_directory(at / "tmp");
             fs::permissions(at / "tmp", fs::perms(01777));
             fs::create_symlink(at / "secret", at / "tmp" / "board.ipc");
             if (root) {
                 ASSERT_EQ(::lchown((at / "tmp" / "board.ipc").c_str(), kOtherUser, kOtherUser), 0);
             }
         },
         {"-o", "tmp/board.ipc", "--", "board.pcb"},
         "circad2ipc: cannot create \"tmp/board.ipc\": \"tmp/board.ipc\" is a symbolic link in a sticky folder "
         "that everyone may write, and neither you nor the folder's owner own it: not followed\n",
         1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!root && std::string_view(c.name).starts_with("another user's")) {
            std::cout << "skipped without root: " << c.name << "\n";
            continue;
        }
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        c.setUp(folder.Path());
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
            if (!entry.is_fifo())
                files[entry.path().lexically_relative(folder.Path()).generic_string()] = "";

        e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), c.args), "", c.expectedStatus,
                                    c.expectedStderr);
        std::map<std::string, std::string> now;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
            if (!entry.is_fifo())
                now[entry.path().lexically_relative(folder.Path()).generic_string()] = "";
        EXPECT_EQ(now, files) << "no file added or removed";
        if (fs::exists(folder.Path() / "secret")) {
            EXPECT_EQ(e2e::ReadBytes(folder.Path() / "secret"), "keep");
        }
    }
}

// "/dev/stdout" and "/dev/stderr" are the streams themselves: appended to a
// log, the log keeps what it held, and the other stream gets nothing.
TEST(OutputSafety, DevStdoutIsTheStreamNotTheFileBehindIt)
{
    const struct {
        const char* name;
        const char* redirect; // the stream's into the log
    } streams[] = {
        {"/dev/stdout", ">>"},
        {"/dev/fd/1", ">>"},
        {"/dev/stderr", "2>>"},
        {"/dev/fd/2", "2>>"},
    };
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        folder.WriteFile("log.txt", "earlier\n");
        e2e::RunOptions shell;
        shell.program = "/bin/sh";
        e2e::RunResult run = e2e::RunConverter(
            folder.Path(),
            {"-c", std::string("exec \"$0\" -o ") + stream.name + " -- board.pcb " + stream.redirect + " log.txt",
             CIRCAD2IPC_BINARY},
            shell);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(run.standardOutput + run.standardError, "");
        // Standard output's own names are the stream's: its title is the input's netlist name.
        std::string netlist = LegacyNetlist("board.ipc");
        if (std::string_view(stream.redirect) != ">>") {
            const std::string title = "Report for board.ipc";
            netlist.replace(netlist.find(title), title.size(), std::string("Report for ") + stream.name);
        }
        EXPECT_EQ(e2e::ReadBytes(folder.Path() / "log.txt"), "earlier\n" + netlist);
    }
}

// Runs the converter as an unprivileged user where the test runs as root
// (root's writes are stopped by no permission bit), as this user otherwise.
e2e::RunResult RunUnprivileged(const fs::path& folder, std::vector<std::string> args, e2e::RunOptions options = {})
{
    if (::geteuid() != 0)
        return e2e::RunConverter(folder, args, options);
    std::vector<std::string> command = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        options.program.empty() ? CIRCAD2IPC_BINARY : options.program.string()};
    command.insert(command.end(), args.begin(), args.end());
    options.program = "/usr/bin/setpriv";
    return e2e::RunConverter(folder, command, options);
}

// A folder that takes no new file: nothing is written in place, the earlier
// netlist stays whole, and the reason says what to do.
TEST(OutputSafety, FolderWithoutWritePermissionKeepsTheEarlierNetlist)
{
    e2e::ScratchFolder folder;
    fs::create_directory(folder.Path() / "jobs");
    std::ofstream(folder.Path() / "jobs" / "board.pcb") << kBoard;
    std::ofstream(folder.Path() / "jobs" / "board.ipc") << kEarlierNetlist;
    fs::permissions(folder.Path(), fs::perms(0755));
    fs::permissions(folder.Path() / "jobs" / "board.ipc", fs::perms(0666));
    fs::permissions(folder.Path() / "jobs", fs::perms(0555));
    auto before = e2e::Snapshot(folder.Path());

    e2e::RunResult legacy = RunUnprivileged(folder.Path() / "jobs", {"board.pcb"});
    e2e::RunResult conventional = RunUnprivileged(folder.Path(), {"--", "jobs/board.pcb"});

    fs::permissions(folder.Path() / "jobs", fs::perms(0755));
    e2e::ExpectRun(legacy, "Cannot create \"board.ipc\"\n", 1,
                   "circad2ipc: cannot create \"board.ipc\": cannot create a temporary file in \".\": Permission "
                   "denied; write elsewhere with -o\n");
    e2e::ExpectRunWithoutBanner(conventional, "", 1,
                                "circad2ipc: cannot create \"jobs/board.ipc\": cannot create a temporary file in "
                                "\"jobs\": Permission denied; write elsewhere with -o\n");
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

// A folder on the way that may not be searched: the reason says what to do.
TEST(OutputSafety, FolderThatMayNotBeSearchedSaysToWriteElsewhere)
{
    e2e::ScratchFolder folder;
    std::ofstream(folder.Path() / "board.pcb") << kBoard;
    fs::create_directories(folder.Path() / "locked" / "jobs");
    fs::permissions(folder.Path(), fs::perms(0777));
    fs::permissions(folder.Path() / "board.pcb", fs::perms(0644));
    fs::permissions(folder.Path() / "locked", fs::perms(0700));

    e2e::RunResult run = RunUnprivileged(folder.Path(), {"-o", "locked/jobs/board.ipc", "board.pcb"});

    fs::permissions(folder.Path() / "locked", fs::perms(0755));
    e2e::ExpectRunWithoutBanner(run, "", 1,
                                "circad2ipc: cannot create \"locked/jobs/board.ipc\": Permission denied; write "
                                "elsewhere with -o\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "locked" / "jobs" / "board.ipc"));
}

} // namespace
