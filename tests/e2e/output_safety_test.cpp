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

// Stands for a netlist from an earlier run, with CRLF line ends; the tests expect these exact
// bytes to survive any refused run.
const std::string kEarlierNetlist = "P  JOB\r\nan earlier netlist\r\n999\r\n";
// This is the same id that RunUnprivileged passes to setpriv, so as root a file chowned to it
// belongs to the user the converter later runs as.
constexpr uid_t kOtherUser = 65534; // nobody

// One run of the converter. The loop writes board.pcb first, and setUp then adds whatever the case
// needs. args go to the converter unchanged. expectedStderr and expectedStatus are matched
// exactly.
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
    // Replaces the 5 characters of the first "x.ipc" so that the expected netlist of dd/x.pcb
    // names dd/x.ipc. If "x.ipc" were absent, find would return npos and replace would throw
    // std::out_of_range.
    ddNetlist.replace(ddNetlist.find("x.ipc"), 5, "dd/x.ipc");
    // In each after map, a link appears as "-> target" and a folder as its name with a trailing
    // slash. In the last case, board.pcb is refused because board.ipc is read later, yet board.ipc
    // itself is still converted to board.ipc.ipc.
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
             // This is the netlist that board.pcb would write by default, so the preview link.ipc
             // resolves to it and the message names board.ipc rather than the link.
             std::ofstream(at / "board.ipc") << kEarlierNetlist;
             // The link is relative, so it resolves inside the scratch folder.
             fs::create_symlink("board.ipc", at / "link.ipc");
         },
         {"--preview=link.ipc", "board.pcb"},
         "circad2ipc: board.pcb: Not converted: the preview would replace the netlist \"board.ipc\"\n", 1,
         {{"board.pcb", kBoard}, {"board.ipc", kEarlierNetlist}, {"link.ipc", "-> board.ipc"}}},
        {"the preview is a dangling link to the netlist",
         [](const fs::path& at) { fs::create_symlink("a.ipc", at / "l.svg"); },
         {"-o", "a.ipc", "--preview=l.svg", "board.pcb"},
         "circad2ipc: board.pcb: Not converted: the preview would replace the netlist \"a.ipc\"\n", 1,
         {{"board.pcb", kBoard}, {"l.svg", "-> a.ipc"}}},
        {"an earlier netlist is a dangling link to a later one",
         [](const fs::path& at) {
             // Both inputs exist, so the refusal comes from the outputs alone.
             std::ofstream(at / "x.pcb") << kBoard;
             std::ofstream(at / "y.pcb") << kBoard;
             // x.ipc dangles, so writing x.pcb's netlist through it creates y.ipc. y.pcb's netlist
             // y.ipc then names a file that this call already wrote, and y.pcb is refused. The
             // after map shows y.ipc holding x.ipc's netlist.
             fs::create_symlink("y.ipc", at / "x.ipc");
         },
         {"--", "x.pcb", "y.pcb"},
         "circad2ipc: y.pcb: Not converted: an earlier file of this call writes \"x.ipc\"\n", 1,
         {{"board.pcb", kBoard}, {"x.pcb", kBoard}, {"y.pcb", kBoard}, {"x.ipc", "-> y.ipc"},
          {"y.ipc", LegacyNetlist("x.ipc")}}},
        {"two folders that are one: the second netlist would replace the first",
         [](const fs::path& at) {
             // dd/x.pcb and ee/x.PCB differ in spelling only. The .PCB extension still gives
             // x.ipc, and ee resolves to dd, so both netlists are dd/x.ipc.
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
    // Each case gets a fresh scratch folder, so no case sees another's files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        // board.pcb is written before setUp because the hard-link case links to it.
        folder.WriteFile("board.pcb", kBoard);
        c.setUp(folder.Path());

        // A refused file writes nothing to standard output, not even the banner.
        e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), c.args), "", c.expectedStatus,
                                    c.expectedStderr);
        // The whole folder, links and contents included, must match the case's after map.
        EXPECT_EQ(e2e::Snapshot(folder.Path()), c.after);
    }
}

// The one-argument form: a netlist path that is a link to the input.
TEST(OutputSafety, OneArgumentFormNeverReplacesItsInput)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", kBoard);
    // The one-argument form derives board.ipc from board.pcb, and here that name is a link back to
    // the input.
    fs::create_symlink("board.pcb", folder.Path() / "board.ipc");
    auto before = e2e::Snapshot(folder.Path());

    // The one-argument form keeps its banner and its own stdout message, unlike the forms above.
    e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}), "Cannot create \"board.ipc\"\n", 1,
                   "circad2ipc: cannot create \"board.ipc\": it is the input \"board.pcb\"\n");
    // The link is still a link, and board.pcb keeps its bytes.
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

// Each case must leave the folder's names as they were, and any planted content must keep its
// bytes. Cases whose names start with "another user's" need root to chown, and they are skipped
// without it.
TEST(OutputSafety, UnsafeTargetsAreRefusedWithTheirReason)
{
    // As root, the converter runs as root too, which owns both tmp and the run, so only the
    // chowned entries belong to someone else.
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
             // The secret file is the target that a followed link would overwrite.
             std::ofstream(at / "secret") << "keep";
             fs::create_directory(at / "tmp");
             // 01777 is the sticky bit plus read, write and search for all.
             fs::permissions(at / "tmp", fs::perms(01777));
             // The link is absolute, so following it leaves tmp.
             fs::create_symlink(at / "secret", at / "tmp" / "board.ipc");
             if (root) {
                 // lchown changes the link itself, not secret.
                 ASSERT_EQ(::lchown((at / "tmp" / "board.ipc").c_str(), kOtherUser, kOtherUser), 0);
             }
         },
         {"-o", "tmp/board.ipc", "--", "board.pcb"},
         "circad2ipc: cannot create \"tmp/board.ipc\": \"tmp/board.ipc\" is a symbolic link in a sticky folder "
         "that everyone may write, and neither you nor the folder's owner own it: not followed\n",
         1, {}},
        {"another user's link to a folder on the path, in a sticky folder that everyone may write",
         [](const fs::path& at) {
             // The refusal must come on the folder link on the path, before private/board.ipc is
             // reached.
             fs::create_directory(at / "private");
             std::ofstream(at / "private" / "board.ipc") << "keep";
             fs::create_directory(at / "tmp");
             fs::permissions(at / "tmp", fs::perms(01777));
             fs::create_directory_symlink(at / "private", at / "tmp" / "d");
             // As with the file link above, lchown gives the link d, not private, to the other
             // user.
             ASSERT_EQ(::lchown((at / "tmp" / "d").c_str(), kOtherUser, kOtherUser), 0);
         },
         {"-o", "tmp/d/board.ipc", "--", "board.pcb"},
         "circad2ipc: cannot create \"tmp/d/board.ipc\": \"tmp/d\" is a symbolic link in a sticky folder "
         "that everyone may write, and neither you nor the folder's owner own it: not followed\n",
         1, {}},
        {"another user's file in a sticky folder that everyone may write",
         [](const fs::path& at) {
             fs::create_directory(at / "tmp");
             fs::permissions(at / "tmp", fs::perms(01777));
             std::ofstream(at / "tmp" / "board.ipc") << "planted";
             // At 0666 the permission bits alone would let anyone write the file, so only its
             // ownership can cause the refusal.
             fs::permissions(at / "tmp" / "board.ipc", fs::perms(0666));
             ASSERT_EQ(::chown((at / "tmp" / "board.ipc").c_str(), kOtherUser, kOtherUser), 0);
         },
         {"-o", "tmp/board.ipc", "--", "board.pcb"},
         "circad2ipc: cannot create \"tmp/board.ipc\": it is another user's file in a sticky folder that everyone "
         "may write, and neither you nor the folder's owner own it: not written\n",
         1, {}},
        {"another user's FIFO in a sticky folder that everyone may write",
         [](const fs::path& at) {
             fs::create_directory(at / "tmp");
             fs::permissions(at / "tmp", fs::perms(01777));
             // A FIFO that nobody reads; the expected message names it as another user's FIFO and
             // not as unread.
             ASSERT_EQ(::mkfifo((at / "tmp" / "board.ipc").c_str(), 0666), 0);
             ASSERT_EQ(::chown((at / "tmp" / "board.ipc").c_str(), kOtherUser, kOtherUser), 0);
         },
         {"-o", "tmp/board.ipc", "--", "board.pcb"},
         "circad2ipc: cannot create \"tmp/board.ipc\": it is another user's FIFO in a sticky folder that everyone "
         "may write, and neither you nor the folder's owner own it: not written\n",
         1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is skipped with a printed line rather than GTEST_SKIP, which would end the
        // whole test and drop the remaining cases.
        if (!root && std::string_view(c.name).starts_with("another user's")) {
            std::cout << "skipped without root: " << c.name << "\n";
            continue;
        }
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        c.setUp(folder.Path());
        // Only names are listed, with empty values, and FIFOs are left out.
        // recursive_directory_iterator does not follow the link tmp/d, so private/board.ipc is
        // listed once.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
            if (!entry.is_fifo())
                files[entry.path().lexically_relative(folder.Path()).generic_string()] = "";

        e2e::ExpectRunWithoutBanner(e2e::RunConverter(folder.Path(), c.args), "", c.expectedStatus,
                                    c.expectedStderr);
        // This is the same listing after the run, to compare with the one before.
        std::map<std::string, std::string> now;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
            if (!entry.is_fifo())
                now[entry.path().lexically_relative(folder.Path()).generic_string()] = "";
        EXPECT_EQ(now, files) << "no file added or removed";
        // Each planted target is checked only where its case made it.
        if (fs::exists(folder.Path() / "secret")) {
            EXPECT_EQ(e2e::ReadBytes(folder.Path() / "secret"), "keep");
        }
        if (fs::exists(folder.Path() / "private" / "board.ipc")) {
            EXPECT_EQ(e2e::ReadBytes(folder.Path() / "private" / "board.ipc"), "keep");
        }
        // symlink_status keeps the link case out of this check. Following that link would read
        // secret, which holds "keep", not "planted".
        if (fs::is_regular_file(fs::symlink_status(folder.Path() / "tmp" / "board.ipc"))) {
            EXPECT_EQ(e2e::ReadBytes(folder.Path() / "tmp" / "board.ipc"), "planted");
        }
    }
}

// Standard output and error are the streams themselves, however the path
// spells them: appended to a log, the log keeps what it held, and what the
// shell appends after the run follows the netlist.
TEST(OutputSafety, StandardStreamsAreTheStreamsNotTheFileBehindThem)
{
    // This shadows the file's Case. stream is the descriptor that the shell appends to log.txt and
    // that receives "after".
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> setUp;
        const char* output;
        int stream; // the one appended to the log
    };
    // Every spelling must reach descriptor 1 or 2 itself. "/proc/$$/fd/1" works because sh expands
    // $$, and the converter inherits that descriptor. "log.txt" names the file behind standard
    // output directly, and the case expects the same appended log.
    const Case cases[] = {
        {"/dev/stdout", [](const fs::path&) {}, "/dev/stdout", 1},
        {"/dev/fd/1", [](const fs::path&) {}, "/dev/fd/1", 1},
        {"a doubled slash", [](const fs::path&) {}, "/dev//stdout", 1},
        {"a dot", [](const fs::path&) {}, "/dev/./stdout", 1},
        {"a leading double slash", [](const fs::path&) {}, "//dev/stdout", 1},
        {"the calling shell's descriptor, by its process id", [](const fs::path&) {}, "/proc/$$/fd/1", 1},
        {"this thread's descriptor", [](const fs::path&) {}, "/proc/thread-self/fd/1", 1},
        {"the log by its own name", [](const fs::path&) {}, "log.txt", 1},
        {"a link to /dev/stdout",
         [](const fs::path& at) { fs::create_symlink("/dev/stdout", at / "out.ipc"); }, "out.ipc", 1},
        {"/dev/stderr", [](const fs::path&) {}, "/dev/stderr", 2},
        {"/dev/fd/2", [](const fs::path&) {}, "/dev/fd/2", 2},
        {"standard error in another spelling", [](const fs::path&) {}, "/dev//stderr", 2},
    };
    // The title names the netlist by the path given, which holds a process id here.
    auto withoutTitle = [](std::string text) {
        // Removes the title line through its newline. If the title has no newline, npos + 1 wraps
        // to 0, and erase drops everything from the title on.
        std::size_t title = text.find("P  TITLE ");
        if (title != std::string::npos)
            text.erase(title, text.find('\n', title) + 1 - title);
        return text;
    };
    // The netlist without its title is compared against a log stripped the same way.
    const std::string netlist = withoutTitle(LegacyNetlist("board.ipc"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        // "earlier\n" is what the log held, and it must stay first.
        folder.WriteFile("log.txt", "earlier\n");
        c.setUp(folder.Path());
        auto before = e2e::Snapshot(folder.Path());
        e2e::RunOptions shell;
        // /bin/sh is needed for $0, $$ and the append redirection. The converter's path becomes $0
        // because it follows the -c script.
        shell.program = "/bin/sh";
        // "after" is appended by the shell once the run is over.
        e2e::RunResult run = e2e::RunConverter(
            folder.Path(),
            {"-c",
             std::string("{ \"$0\" -o ") + c.output + " -- board.pcb; echo after >&" + std::to_string(c.stream) + "; } " +
                 std::to_string(c.stream) + ">> log.txt",
             CIRCAD2IPC_BINARY},
            shell);
        // A failure shows standard error, which the log does not capture.
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        auto after = e2e::Snapshot(folder.Path());
        // For stream 2, for example, the shell runs `{ "$0" -o /dev/stderr -- board.pcb; echo
        // after >&2; } 2>> log.txt`, so the netlist must land between "earlier" and "after".
        after["log.txt"] = withoutTitle(after["log.txt"]);
        // If the converter truncated the file or wrote from its start, "earlier" would be lost or
        // overwritten.
        before["log.txt"] = "earlier\n" + netlist + "after\n";
        EXPECT_EQ(after, before);
    }
}

// --help and --version do nothing but write their answer: where it cannot be
// written, they fail and say so.
TEST(OutputSafety, HelpAndVersionFailWhenTheyCannotBeWritten)
{
    // Each option gets its own folder and shell.
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        e2e::ScratchFolder folder;
        e2e::RunOptions shell;
        shell.program = "/bin/sh";
        // Standard output goes to /dev/full, so every write there fails with ENOSPC. The harness
        // therefore sees empty stdout, and the message names standard output as "-".
        e2e::RunResult run =
            e2e::RunConverter(folder.Path(), {"-c", "\"$0\" \"$1\" > /dev/full", CIRCAD2IPC_BINARY, option}, shell);
        e2e::ExpectRunWithoutBanner(run, "", 1, "circad2ipc: cannot write \"-\": No space left on device\n");
    }
}

// Names on standard error show their control bytes and invalid UTF-8 as \xNN,
// so that no name forges a line or colours the terminal; the one-argument
// form's standard output keeps the bytes as they were.
TEST(OutputSafety, ControlBytesInNamesAreShownEscaped)
{
    // The folder "none" does not exist, so every open or create fails with ENOENT. The name
    // carries ESC and a line feed, which would start a fake "forged:" line.
    const std::string forged = "none/q\x1B[31m\nforged: x.pcb";
    // Only the ESC and line-feed bytes become \x1B and \x0A; the printable "[31m" stays as it is.
    const std::string shown = "none/q\\x1B[31m\\x0Aforged: x.pcb";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expectedStdout; // behind the banner; none: the form without one
        std::string expectedStderr;
    };
    // The last case's name also holds the invalid UTF-8 byte 0xFF. That file exists and is not
    // CirCAD data, so both the location and the error count show the escaped name.
    const Case cases[] = {
        {"an output name", {"-o", forged, "board.pcb"}, {},
         "circad2ipc: cannot create \"" + shown + "\": No such file or directory\n"},
        {"an input name", {"--", forged}, {},
         "circad2ipc: cannot open \"" + shown + "\": No such file or directory\n"},
        {"an input name in the one-argument form", {forged}, "Cannot open \"" + forged + "\"\n",
         "circad2ipc: cannot open \"" + shown + "\": No such file or directory\n"},
        {"an input name in front of a line", {"--", "b\x1B[2J\xFF.pcb"}, {},
         "b\\x1B[2J\\xFF.pcb:1:1: error: not a CirCAD data file: the first line must read \"Contents: CIRCAD "
         "Version 6.0 Data File.\" (any minor version)\n"
         "    1 | junk\n"
         "      | ^\n"
         "b\\x1B[2J\\xFF.pcb: 1 error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        // Every case writes this file, but only the last one reads it.
        folder.WriteFile("b\x1B[2J\xFF.pcb", "junk\n");
        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);
        // A single argument selects the one-argument form, whose stdout keeps the raw bytes while
        // its stderr is escaped.
        if (c.args.size() == 1)
            e2e::ExpectRun(run, c.expectedStdout, 1, c.expectedStderr);
        else
            e2e::ExpectRunWithoutBanner(run, "", 1, c.expectedStderr);
    }
}

// The one-argument form makes its netlist's name itself: a caller who sends
// the messages to that name gets the netlist there, as it always did.
TEST(OutputSafety, OneArgumentFormReplacesTheNetlistItsMessagesGoTo)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", kBoard);
    e2e::RunOptions shell;
    shell.program = "/bin/sh";
    // The shell opens board.ipc for stdout before the converter starts, and the converter then
    // derives the same name for its netlist.
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"-c", "\"$0\" board.pcb > board.ipc", CIRCAD2IPC_BINARY}, shell);
    // The one-argument form exits with 1, as in the other tests where its conversion succeeds.
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    // board.ipc holds the netlist alone, with none of the banner or messages sent to it.
    EXPECT_EQ(e2e::ReadBytes(folder.Path() / "board.ipc"), LegacyNetlist("board.ipc"));
}

// Runs the converter as an unprivileged user where the test runs as root
// (root's writes are stopped by no permission bit), as this user otherwise.
e2e::RunResult RunUnprivileged(const fs::path& folder, std::vector<std::string> args, e2e::RunOptions options = {})
{
    // Without root, setpriv is not used, so permission bits already bind this user.
    if (::geteuid() != 0)
        return e2e::RunConverter(folder, args, options);
    // Gives user and group 65534 and drops supplementary groups. The program that setpriv runs is
    // the caller's, or the converter when none is set.
    std::vector<std::string> command = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        options.program.empty() ? CIRCAD2IPC_BINARY : options.program.string()};
    command.insert(command.end(), args.begin(), args.end());
    // setpriv takes the original program's place, with that program and its arguments after
    // setpriv's options.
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
    // The scratch folder itself is kept searchable for the unprivileged user.
    fs::permissions(folder.Path(), fs::perms(0755));
    // At 0666 the earlier netlist could be overwritten in place, yet the run must refuse, because
    // it needs a new file in jobs.
    fs::permissions(folder.Path() / "jobs" / "board.ipc", fs::perms(0666));
    // 0555 lets jobs be read and searched but takes no new entry.
    fs::permissions(folder.Path() / "jobs", fs::perms(0555));
    auto before = e2e::Snapshot(folder.Path());

    // The one-argument form runs inside jobs, so its message names "."; the other form names
    // "jobs".
    e2e::RunResult legacy = RunUnprivileged(folder.Path() / "jobs", {"board.pcb"});
    e2e::RunResult conventional = RunUnprivileged(folder.Path(), {"--", "jobs/board.pcb"});

    // Write permission comes back only after both runs, so each saw jobs at 0555.
    fs::permissions(folder.Path() / "jobs", fs::perms(0755));
    e2e::ExpectRun(legacy, "Cannot create \"board.ipc\"\n", 1,
                   "circad2ipc: cannot create \"board.ipc\": cannot create a temporary file in \".\": Permission "
                   "denied; write elsewhere with -o\n");
    e2e::ExpectRunWithoutBanner(conventional, "", 1,
                                "circad2ipc: cannot create \"jobs/board.ipc\": cannot create a temporary file in "
                                "\"jobs\": Permission denied; write elsewhere with -o\n");
    // board.ipc keeps the earlier netlist's bytes, and no temporary file is left.
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

// The preview's folder takes no new file: the netlist is not put in place
// either, and the hint names the preview's own option.
TEST(OutputSafety, APreviewThatCannotBeMadeKeepsTheEarlierNetlist)
{
    e2e::ScratchFolder folder;
    // 0777 lets the unprivileged user create the netlist's temporary file here; only ro refuses
    // new files.
    fs::permissions(folder.Path(), fs::perms(0777));
    std::ofstream(folder.Path() / "board.pcb") << kBoard;
    std::ofstream(folder.Path() / "board.ipc") << kEarlierNetlist;
    fs::permissions(folder.Path() / "board.ipc", fs::perms(0666));
    fs::create_directory(folder.Path() / "ro");
    fs::permissions(folder.Path() / "ro", fs::perms(0555));
    auto before = e2e::Snapshot(folder.Path());

    // The netlist board.ipc could be written, but the preview in ro cannot, so neither is put in
    // place.
    e2e::RunResult run = RunUnprivileged(folder.Path(), {"--preview=ro/b.svg", "board.pcb"});

    fs::permissions(folder.Path() / "ro", fs::perms(0755));
    e2e::ExpectRunWithoutBanner(run, "", 1,
                                "circad2ipc: cannot create \"ro/b.svg\": cannot create a temporary file in \"ro\": "
                                "Permission denied; write elsewhere with --preview=FILE\n");
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

// In a sticky folder that everyone may write, the owner of a file, or of a
// link on the path, is the one user besides the folder's owner who writes
// through it: run as that user, the run succeeds.
TEST(OutputSafety, OwnFilesAndLinksInAStickyFolderAreWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up files of another user";
    e2e::ScratchFolder folder;
    // 0777 lets user 65534 reach tmp and mine.
    fs::permissions(folder.Path(), fs::perms(0777));
    std::ofstream(folder.Path() / "board.pcb") << kBoard;
    // The input must be readable by user 65534.
    fs::permissions(folder.Path() / "board.pcb", fs::perms(0644));
    fs::create_directory(folder.Path() / "mine");
    fs::create_directory(folder.Path() / "tmp");
    fs::permissions(folder.Path() / "tmp", fs::perms(01777));
    std::ofstream(folder.Path() / "tmp" / "own.ipc") << kEarlierNetlist;
    fs::create_directory_symlink(folder.Path() / "mine", folder.Path() / "tmp" / "d");
    // lchown gives the link d itself, not mine, to user 65534; mine is chowned by its own name.
    for (const char* name : {"mine", "tmp/own.ipc", "tmp/d"})
        ASSERT_EQ(::lchown((folder.Path() / name).c_str(), kOtherUser, kOtherUser), 0);

    // Runs as user 65534, which owns own.ipc and the link d, so the sticky rule allows both.
    for (const char* output : {"tmp/own.ipc", "tmp/d/x.ipc"}) {
        SCOPED_TRACE(output);
        e2e::RunResult run = RunUnprivileged(folder.Path(), {"-o", output, "--", "board.pcb"});
        e2e::ExpectRunWithoutBanner(run, "", 0);
    }
    // own.ipc was rewritten.
    EXPECT_NE(e2e::ReadBytes(folder.Path() / "tmp" / "own.ipc"), kEarlierNetlist);
    // x.ipc was written through the link d into mine.
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "mine" / "x.ipc"));
}

// A folder on the way that may not be searched: the reason says what to do.
TEST(OutputSafety, FolderThatMayNotBeSearchedSaysToWriteElsewhere)
{
    e2e::ScratchFolder folder;
    std::ofstream(folder.Path() / "board.pcb") << kBoard;
    fs::create_directories(folder.Path() / "locked" / "jobs");
    fs::permissions(folder.Path(), fs::perms(0777));
    fs::permissions(folder.Path() / "board.pcb", fs::perms(0644));
    // As root, the converter runs as user 65534, which may not search locked, so locked/jobs
    // cannot be reached.
    fs::permissions(folder.Path() / "locked", fs::perms(0700));

    e2e::RunResult run = RunUnprivileged(folder.Path(), {"-o", "locked/jobs/board.ipc", "board.pcb"});

    fs::permissions(folder.Path() / "locked", fs::perms(0755));
    e2e::ExpectRunWithoutBanner(run, "", 1,
                                "circad2ipc: cannot create \"locked/jobs/board.ipc\": Permission denied; write "
                                "elsewhere with -o\n");
    // Nothing was created under locked.
    EXPECT_FALSE(fs::exists(folder.Path() / "locked" / "jobs" / "board.ipc"));
}

} // namespace
