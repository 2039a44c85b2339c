// End-to-end runs over an existing netlist: it is replaced whole or left as it was.
#include "e2e/harness.hpp"
#include "support/access_control_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <csignal>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kEarlierNetlist = "P  JOB\r\nan earlier netlist\r\n999\r\n";

// A board of components with twenty surface pads each, netlist about 80 bytes a pad.
std::string BoardOfPads(int pads)
{
    std::string board = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n";
    for (int pad = 0; pad < pads; ++pad) {
        if (pad % 20 == 0)
            board += (pad > 0 ? "EndComp::\nComponent:: P1: U" : "Component:: P1: U") + std::to_string(pad / 20) + "\n";
        board += "Pad:: Type: S1 Center: " + std::to_string(pad % 997) + "mm,2mm Pin: " + std::to_string(pad % 20 + 1) +
                 " Signal: N" + std::to_string(pad % 131) + "\n";
    }
    return board + "EndComp::\n";
}

// The netlist of BoardOfPads(3) as the one-argument form writes it.
std::string NetlistOfThreePads(const e2e::RunOptions& options)
{
    e2e::ScratchFolder clean;
    clean.WriteFile("board.pcb", BoardOfPads(3));
    e2e::ExpectRun(e2e::RunConverter(clean.Path(), {"board.pcb"}, options), "board.ipc created successfully\n", 1);
    return e2e::ReadBytes(clean.Path() / "board.ipc");
}

TEST(OutputReplacement, FailedWriteKeepsTheEarlierNetlist)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardOfPads(30'000)); // about 2.4 MB of netlist
    folder.WriteFile("board.ipc", kEarlierNetlist);
    auto before = e2e::Snapshot(folder.Path());

    e2e::RunOptions halfAMegabyte;
    halfAMegabyte.limits.push_back({RLIMIT_FSIZE, 512 * 1024});
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, halfAMegabyte);

    e2e::ExpectRun(run, "Cannot write \"board.ipc\"\n", 1, "circad2ipc: cannot write \"board.ipc\": File too large\n");
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

// One call on the way to the disk fails (preloaded into the plain program):
// the Nth call counted over files alone. Any failure that touches the new
// netlist keeps the earlier one as it was and leaves no temporary file; a
// failure on the folder after the rename is only a lost promise of durability.
TEST(OutputReplacement, FailingCallsKeepTheEarlierNetlist)
{
    e2e::RunOptions plain;
    plain.program = CIRCAD2IPC_PLAIN_BINARY;
    const std::string netlist = NetlistOfThreePads(plain);

    struct Case {
        const char* call;
        int at;
        int error;
        const char* reason; // behind the message; none when the run succeeds
    };
    const Case cases[] = {
        {"fsync", 1, EIO, "Input/output error"},           // the new netlist's, before the rename
        {"fsync", 1, ENOSPC, "No space left on device"},   // blocks allocated only when flushed
        {"fsync", 2, EIO, nullptr},                        // the folder's, after the rename
        {"write", 1, ENOSPC, "No space left on device"},
        {"write", 1, EDQUOT, "Disk quota exceeded"},
        {"renameat", 1, EROFS, "Read-only file system"},
        {"renameat", 1, EIO, "Input/output error"},
        // The input's, the earlier netlist's after dropping its pages, then the new netlist's.
        {"close", 2, EIO, nullptr},
        {"close", 3, EIO, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.at) + " errno " + std::to_string(c.error));
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", BoardOfPads(3));
        folder.WriteFile("board.ipc", kEarlierNetlist);
        auto before = e2e::Snapshot(folder.Path());

        e2e::RunOptions failing = plain;
        failing.environment = {{"LD_PRELOAD", CIRCAD2IPC_FAIL_NTH_CALL},
                               {"CIRCAD2IPC_FAIL_CALL", c.call},
                               {"CIRCAD2IPC_FAIL_AT", std::to_string(c.at)},
                               {"CIRCAD2IPC_FAIL_ERRNO", std::to_string(c.error)}};
        e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, failing);

        if (c.reason) {
            e2e::ExpectRun(run, "Cannot write \"board.ipc\"\n", 1,
                           std::string("circad2ipc: cannot write \"board.ipc\": ") + c.reason + "\n");
            EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
        } else {
            e2e::ExpectRun(run, "board.ipc created successfully\n", 1);
            auto after = before;
            after["board.ipc"] = netlist;
            EXPECT_EQ(e2e::Snapshot(folder.Path()), after);
        }
    }
}

// Links to devices are written through and stay, whether the write fails or not.
TEST(OutputReplacement, LinksToDevicesStay)
{
    struct Case {
        const char* device;
        std::string stdoutBehindBanner;
        std::string standardError;
    };
    const Case cases[] = {
        {"/dev/full", "Cannot write \"board.ipc\"\n", "circad2ipc: cannot write \"board.ipc\": No space left on device\n"},
        {"/dev/null", "board.ipc created successfully\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", BoardOfPads(3));
        fs::create_symlink(c.device, folder.Path() / "board.ipc");
        auto before = e2e::Snapshot(folder.Path());

        e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}), c.stdoutBehindBanner, 1, c.standardError);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
    }
}

TEST(OutputReplacement, SymbolicLinkStaysALink)
{
    e2e::ScratchFolder expected;
    expected.WriteFile("board.pcb", BoardOfPads(3));
    e2e::ExpectRun(e2e::RunConverter(expected.Path(), {"board.pcb"}), "board.ipc created successfully\n", 1);
    const std::string netlist = e2e::ReadBytes(expected.Path() / "board.ipc");

    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing target" : "dangling link");
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", BoardOfPads(3));
        fs::create_directory(folder.Path() / "nets");
        if (targetExists)
            folder.WriteFile("nets/real.ipc", kEarlierNetlist);
        fs::create_symlink("nets/real.ipc", folder.Path() / "board.ipc");

        e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}), "board.ipc created successfully\n", 1);
        EXPECT_EQ(fs::read_symlink(folder.Path() / "board.ipc"), "nets/real.ipc");
        EXPECT_EQ(e2e::ReadBytesIfPresent(folder.Path() / "nets" / "real.ipc"), netlist);
        EXPECT_EQ(e2e::Snapshot(folder.Path()).size(), 4u) << "board, link, folder, netlist";
    }
}

// A netlist whose ACL lets one group in and shuts the owning group out keeps
// that ACL, also where /proc is not there (a container, a mount namespace);
// where the ACL cannot be set on the new file, the run fails and the earlier
// netlist stays, rather than open it to the group.
TEST(OutputReplacement, AnAccessControlListIsKeptOrTheRunFails)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace without /proc";
    using namespace acl;
    const std::string list = Bytes(
        {{kOwner, 6, kNoId}, {kGroupOwner, 0, kNoId}, {kGroup, 6, 65534}, {kMask, 6, kNoId}, {kOthers, 0, kNoId}});
    struct Case {
        const char* name;
        const char* failingCall; // none: the run succeeds
    };
    for (const Case& c : {Case{"without /proc", nullptr}, Case{"the ACL cannot be set", "fsetxattr"}}) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", BoardOfPads(3));
        folder.WriteFile("board.ipc", kEarlierNetlist);
        const fs::path netlist = folder.Path() / "board.ipc";
        fs::permissions(netlist, fs::perms(0660));
        if (::setxattr(netlist.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
            GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
        auto before = e2e::Snapshot(folder.Path());

        e2e::RunOptions options;
        options.program = "/usr/bin/unshare";
        if (c.failingCall) {
            options.environment = {{"LD_PRELOAD", CIRCAD2IPC_FAIL_NTH_CALL},
                                   {"CIRCAD2IPC_FAIL_CALL", c.failingCall},
                                   {"CIRCAD2IPC_FAIL_ERRNO", std::to_string(EOPNOTSUPP)}};
        }
        // 97: no namespace without /proc could be made here.
        e2e::RunResult run = e2e::RunConverter(
            folder.Path(),
            {"--mount", "--propagation", "private", "/bin/sh", "-c",
             "umount -l /proc 2>/dev/null && ! test -e /proc/self || exit 97; exec \"$0\" board.pcb",
             CIRCAD2IPC_PLAIN_BINARY},
            options);
        if (run.exitStatus == 97 || run.standardError.starts_with("unshare:"))
            GTEST_SKIP() << "no mount namespace without /proc: " << run.standardError;

        char kept[256];
        ssize_t size = ::getxattr(netlist.c_str(), "system.posix_acl_access", kept, sizeof kept);
        EXPECT_EQ(std::string(kept, static_cast<std::size_t>(std::max<ssize_t>(size, 0))), list);
        EXPECT_EQ(fs::status(netlist).permissions(), fs::perms(0660));
        if (c.failingCall) {
            e2e::ExpectRun(run, "Cannot create \"board.ipc\"\n", 1,
                           "circad2ipc: cannot create \"board.ipc\": who may use it (its access control list) cannot "
                           "be kept: Operation not supported\n");
            EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
        } else {
            e2e::ExpectRun(run, "board.ipc created successfully\n", 1);
            EXPECT_NE(e2e::ReadBytes(netlist), kEarlierNetlist);
        }
    }
}

// The child inherits the test's umask.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(OutputReplacement, PermissionBits)
{
    {
        SCOPED_TRACE("a new netlist follows the umask");
        Umask mask(027);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", BoardOfPads(3));
        e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}), "board.ipc created successfully\n", 1);
        EXPECT_EQ(fs::status(folder.Path() / "board.ipc").permissions(), fs::perms(0640));
    }
    {
        SCOPED_TRACE("a replaced netlist keeps its mode");
        Umask mask(022);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", BoardOfPads(3));
        folder.WriteFile("board.ipc", kEarlierNetlist);
        fs::permissions(folder.Path() / "board.ipc", fs::perms(0640));
        e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}), "board.ipc created successfully\n", 1);
        EXPECT_EQ(fs::status(folder.Path() / "board.ipc").permissions(), fs::perms(0640));
        EXPECT_NE(e2e::ReadBytes(folder.Path() / "board.ipc"), kEarlierNetlist);
    }
}

// Signals at moments spread over a whole run (a fixed seed): whenever the run
// ends, the netlist is the earlier one or the complete new one, and after an
// interrupt no other file is left. SIGKILL can leave the hidden temporary
// file where it is named from the start, or killed between its naming and
// the rename. The same holds for a name of 254 bytes and in a folder that takes no
// new file, where the run must fail rather than write in place.
TEST(OutputReplacement, InterruptedRunsNeverTearTheNetlist)
{
    struct Variant {
        const char* name;
        std::string input;
        bool lockedFolder; // run by a user who may not write the folder
        std::vector<int> signals;
        int rounds;
    };
    const Variant variants[] = {
        {"beside the input", "board.pcb", false, {SIGKILL, SIGINT, SIGTERM, SIGHUP, SIGXCPU}, 8},
        {"a name of 254 bytes", std::string(250, 'b') + ".pcb", false, {SIGKILL, SIGINT}, 4},
        {"a folder without write permission", "board.pcb", true, {SIGKILL, SIGTERM}, 4},
    };
    const std::string board = BoardOfPads(200'000);
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        if (variant.lockedFolder && ::geteuid() != 0) {
            std::cout << "skipped without root: " << variant.name << "\n";
            continue;
        }
        e2e::ScratchFolder scratch;
        fs::permissions(scratch.Path(), fs::perms(0755));
        const fs::path folder = scratch.Path() / "jobs";
        fs::create_directory(folder);
        std::ofstream(folder / variant.input) << board;
        const fs::path netlistPath = folder / (variant.input.substr(0, variant.input.size() - 4) + ".ipc");

        // Unsanitized, so that the runs are short and the moments many; no core
        // file from SIGXCPU.
        e2e::RunOptions plain;
        plain.program = CIRCAD2IPC_PLAIN_BINARY;
        plain.limits.push_back({RLIMIT_CORE, 0});
        auto start = std::chrono::steady_clock::now();
        e2e::RunResult whole = e2e::RunConverter(folder, {variant.input}, plain);
        auto runTime = std::chrono::steady_clock::now() - start;
        e2e::ExpectRun(whole, netlistPath.filename().string() + " created successfully\n", 1);
        const std::string netlist = e2e::ReadBytes(netlistPath);

        std::vector<std::string> args = {variant.input};
        if (variant.lockedFolder) {
            args = {"--reuid=65534", "--regid=65534", "--clear-groups", CIRCAD2IPC_PLAIN_BINARY, variant.input};
            plain.program = "/usr/bin/setpriv";
        }
        std::mt19937 random(20261211);
        std::uniform_int_distribution<long long> moment(
            0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 11 / 10);
        for (int signal : variant.signals) {
            for (int round = 0; round < variant.rounds; ++round) {
                std::ofstream(netlistPath, std::ios::trunc) << kEarlierNetlist;
                if (variant.lockedFolder) {
                    fs::permissions(netlistPath, fs::perms(0666));
                    fs::permissions(folder, fs::perms(0555));
                }
                const auto delay = std::chrono::microseconds(moment(random));
                SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(delay.count()) + " us");

                e2e::RunOptions interrupted = plain;
                interrupted.whileRunning = [&](pid_t child) {
                    std::this_thread::sleep_for(delay);
                    ::kill(child, signal);
                };
                e2e::RunResult run = e2e::RunConverter(folder, args, interrupted);
                fs::permissions(folder, fs::perms(0755));

                EXPECT_TRUE(run.exitStatus == 128 + signal || run.exitStatus == 1) << run.exitStatus;
                std::string now = e2e::ReadBytes(netlistPath);
                if (variant.lockedFolder)
                    EXPECT_EQ(now, kEarlierNetlist) << now.size() << " bytes";
                else
                    EXPECT_TRUE(now == kEarlierNetlist || now == netlist) << now.size() << " bytes";
                for (const auto& [name, bytes] : e2e::Snapshot(folder)) {
                    if (name == variant.input || name == netlistPath.filename())
                        continue;
                    EXPECT_EQ(signal, SIGKILL) << name << " left behind";
                    EXPECT_TRUE(name.starts_with(".circad2ipc-")) << name;
                    fs::remove(folder / name);
                }
            }
        }
    }
}

// The run's descriptor for the file its output is written to, and the name
// it has in the folder: "#inode (deleted)" while unnamed, or the hidden name.
struct OpenOutput {
    int fd = -1; // none yet
    std::string name;
    bool Unnamed() const { return name.starts_with('#'); }
};

OpenOutput OutputBeingWritten(pid_t child)
{
    const fs::path descriptors = fs::path("/proc") / std::to_string(child) / "fd";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, error)) {
        const std::string name = fs::read_symlink(entry.path(), error).filename().string();
        if (!error && (name.starts_with(".circad2ipc-") || (name.starts_with('#') && name.ends_with(" (deleted)"))))
            return {std::stoi(entry.path().filename().string()), name};
    }
    return {};
}

// Waits until the run has its output open and, with started, some of it
// written, then acts. False when the run ended first.
bool OnceTheOutputIsWritten(pid_t child, bool started, const std::function<void(const OpenOutput&)>& act)
{
    for (;;) {
        if (OpenOutput output = OutputBeingWritten(child); output.fd >= 0) {
            struct stat status {};
            const fs::path open = fs::path("/proc") / std::to_string(child) / "fd" / std::to_string(output.fd);
            if (!started || (::stat(open.c_str(), &status) == 0 && status.st_size > 0)) {
                act(output);
                return true;
            }
        }
        // Ended, but left for the harness to reap.
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == child)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The run as on a file system without unnamed files (the preload answers every
// call for one as such a file system does): the temporary file has its hidden
// name from the start.
e2e::RunOptions WithNamedTemporaryFiles(e2e::RunOptions options)
{
    options.environment = {{"LD_PRELOAD", CIRCAD2IPC_FAIL_NTH_CALL},
                           {"CIRCAD2IPC_FAIL_CALL", "O_TMPFILE"},
                           {"CIRCAD2IPC_FAIL_AT", "0"},
                           {"CIRCAD2IPC_FAIL_ERRNO", std::to_string(EOPNOTSUPP)}};
    return options;
}

// A signal sent as soon as the named temporary file is open, so while the
// netlist is written. Every signal that ends the run by default (not only the
// user's) takes the temporary file with it; a SIGHUP the caller set to be
// ignored, as nohup does, stays ignored and the run finishes. A run whose
// netlist was in place before the signal came shows nothing and is tried again.
TEST(OutputReplacement, SignalsWhileTheNetlistIsWritten)
{
    struct Case {
        int signal;
        bool ignoredByCaller;
    } const cases[] = {{SIGINT, false},  {SIGTERM, false}, {SIGHUP, false},  {SIGHUP, true},
                       {SIGQUIT, false}, {SIGALRM, false}, {SIGUSR1, false}, {SIGUSR2, false},
                       {SIGPIPE, false}, {SIGVTALRM, false}, {SIGRTMIN + 1, false}};
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardOfPads(200'000));
    e2e::RunOptions plain;
    plain.program = CIRCAD2IPC_PLAIN_BINARY;
    plain.limits.push_back({RLIMIT_CORE, 0});
    e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}, plain), "board.ipc created successfully\n", 1);
    const std::string netlist = e2e::ReadBytes(folder.Path() / "board.ipc");
    plain = WithNamedTemporaryFiles(plain);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignoredByCaller ? ", ignored by the caller" : ""));
        bool shown = false;
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            folder.WriteFile("board.ipc", kEarlierNetlist);
            e2e::RunOptions options = plain;
            if (c.ignoredByCaller)
                options.ignoredSignals = {c.signal};
            bool sent = false;
            options.whileRunning = [&](pid_t child) {
                sent = OnceTheOutputIsWritten(child, false, [&](const OpenOutput&) { ::kill(child, c.signal); });
            };
            e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, options);
            ASSERT_TRUE(sent) << "the run made no temporary file";

            for (const auto& [name, bytes] : e2e::Snapshot(folder.Path())) {
                if (name != "board.pcb" && name != "board.ipc") {
                    ADD_FAILURE() << name << " left behind";
                    fs::remove(folder.Path() / name);
                }
            }
            const std::string now = e2e::ReadBytes(folder.Path() / "board.ipc");
            if (c.ignoredByCaller) {
                e2e::ExpectRun(run, "board.ipc created successfully\n", 1);
                EXPECT_TRUE(now == netlist) << now.size() << " bytes";
                shown = true;
            } else {
                EXPECT_TRUE(run.exitStatus == 128 + c.signal || run.exitStatus == 1) << run.exitStatus;
                EXPECT_TRUE(now == kEarlierNetlist || now == netlist) << now.size() << " bytes";
                shown = run.exitStatus == 128 + c.signal && now == kEarlierNetlist;
            }
        }
        EXPECT_TRUE(shown) << "every run had its netlist in place before the signal came";
    }
}

// Killed while the netlist is written (some of it is, the rest to come), a
// run leaves nothing behind where the file system makes unnamed files: not
// even SIGKILL, which no program can clean up after. On the scratch folder's
// file system and on tmpfs; a file system without unnamed files is told of
// and skipped. A run whose netlist was in place first is tried again.
TEST(OutputReplacement, AKilledRunLeavesNothingBehind)
{
    struct Place {
        const char* name;
        fs::path parent; // the scratch folder's own where empty
    } const places[] = {{"the scratch folder", {}}, {"tmpfs", "/dev/shm"}};
    const std::string board = BoardOfPads(200'000);
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        if (!place.parent.empty() && !fs::is_directory(place.parent)) {
            std::cout << "skipped: no " << place.parent << "\n";
            continue;
        }
        e2e::ScratchFolder scratch;
        const fs::path folder = place.parent.empty() ? scratch.Path() : place.parent / scratch.Path().filename();
        fs::create_directory(folder);
        std::ofstream(folder / "board.pcb") << board;
        e2e::RunOptions plain;
        plain.program = CIRCAD2IPC_PLAIN_BINARY;
        for (int signal : {SIGKILL, SIGINT}) {
            SCOPED_TRACE(strsignal(signal));
            bool shown = false;
            for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
                std::ofstream(folder / "board.ipc", std::ios::trunc) << kEarlierNetlist;
                bool unnamed = false;
                e2e::RunOptions killed = plain;
                killed.whileRunning = [&](pid_t child) {
                    OnceTheOutputIsWritten(child, true, [&](const OpenOutput& output) {
                        unnamed = output.Unnamed();
                        ::kill(child, signal);
                    });
                };
                e2e::RunResult run = e2e::RunConverter(folder, {"board.pcb"}, killed);
                if (run.exitStatus != 128 + signal)
                    continue;
                shown = true;
                if (!unnamed) {
                    std::cout << "skipped: no unnamed files on " << place.name << "\n";
                    break;
                }
                EXPECT_EQ(e2e::Snapshot(folder),
                          (std::map<std::string, std::string>{{"board.pcb", board}, {"board.ipc", kEarlierNetlist}}));
            }
            EXPECT_TRUE(shown) << "every run had its netlist in place before the signal came";
        }
        if (!place.parent.empty())
            fs::remove_all(folder);
    }
}

// The output's path made a second name of the input while the netlist is
// written: checked again just before the rename, it is refused, and the input
// keeps both its names. A run whose netlist was in place before the link could
// be made shows nothing and is tried again.
TEST(OutputReplacement, AnOutputThatBecameTheInputMeanwhileIsNotReplaced)
{
    e2e::ScratchFolder folder;
    const std::string board = BoardOfPads(200'000);
    folder.WriteFile("board.pcb", board);
    e2e::RunOptions plain;
    plain.program = CIRCAD2IPC_PLAIN_BINARY;
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        fs::remove(folder.Path() / "board.ipc");
        bool linked = false;
        e2e::RunOptions options = plain;
        options.whileRunning = [&](pid_t child) {
            OnceTheOutputIsWritten(child, false, [&](const OpenOutput&) {
                linked = ::link((folder.Path() / "board.pcb").c_str(), (folder.Path() / "board.ipc").c_str()) == 0;
            });
        };
        e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, options);
        if (!linked)
            continue;
        shown = true;
        e2e::ExpectRun(run, "Cannot create \"board.ipc\"\n", 1,
                       "circad2ipc: cannot create \"board.ipc\": it is the input \"board.pcb\"\n");
        EXPECT_EQ(e2e::Snapshot(folder.Path()),
                  (std::map<std::string, std::string>{{"board.pcb", board}, {"board.ipc", board}}));
    }
    EXPECT_TRUE(shown) << "every run had its netlist in place before the link was made";
}

// The netlist and the preview are written and flushed first, then renamed one
// after the other: a failure before the first rename leaves both earlier
// files; one between the two renames says which was replaced and which not.
TEST(OutputReplacement, TheOutputsOfAFileArePutInPlaceTogether)
{
    const std::string earlierPreview = "<svg>earlier</svg>\n";
    struct Case {
        const char* call;
        int at;
        int error;
        std::string standardError;
        bool netlistReplaced;
    };
    const Case cases[] = {
        {"write", 2, ENOSPC, "circad2ipc: cannot write \"board.svg\": No space left on device\n", false},
        {"fsync", 2, EIO, "circad2ipc: cannot write \"board.svg\": Input/output error\n", false},
        {"renameat", 1, EIO, "circad2ipc: cannot write \"board.ipc\": Input/output error\n", false},
        {"renameat", 2, EIO,
         "circad2ipc: cannot write \"board.svg\": Input/output error\n"
         "circad2ipc: note: the netlist \"board.ipc\" was replaced, the preview \"board.svg\" was not\n",
         true},
    };
    e2e::RunOptions plain;
    plain.program = CIRCAD2IPC_PLAIN_BINARY;
    const std::string netlist = NetlistOfThreePads(plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.at));
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", BoardOfPads(3));
        folder.WriteFile("board.ipc", kEarlierNetlist);
        folder.WriteFile("board.svg", earlierPreview);
        auto expected = e2e::Snapshot(folder.Path());
        if (c.netlistReplaced)
            expected["board.ipc"] = netlist;

        e2e::RunOptions failing = plain;
        failing.environment = {{"LD_PRELOAD", CIRCAD2IPC_FAIL_NTH_CALL},
                               {"CIRCAD2IPC_FAIL_CALL", c.call},
                               {"CIRCAD2IPC_FAIL_AT", std::to_string(c.at)},
                               {"CIRCAD2IPC_FAIL_ERRNO", std::to_string(c.error)}};
        e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--preview", "board.pcb"}, failing);

        e2e::ExpectRunWithoutBanner(run, "", 1, c.standardError);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), expected);
    }
}

// Too many open files: no other folder would help, so no hint says to write
// elsewhere; nothing is written.
TEST(OutputReplacement, NoHintWhereAnotherFolderWouldNotHelp)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardOfPads(3));
    folder.WriteFile("board.ipc", kEarlierNetlist);
    auto before = e2e::Snapshot(folder.Path());
    // Standard input, output and error and one more: the input, then the
    // output's folder, and no descriptor is left for its temporary file.
    // Descriptors the test process left open are closed first.
    e2e::RunOptions shell;
    shell.program = "/bin/sh";
    e2e::RunResult run = e2e::RunConverter(
        folder.Path(),
        {"-c", "for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done; ulimit -n 4; exec \"$0\" board.pcb",
         CIRCAD2IPC_PLAIN_BINARY},
        shell);
    e2e::ExpectRun(run, "Cannot create \"board.ipc\"\n", 1,
                   "circad2ipc: cannot create \"board.ipc\": cannot create a temporary file in \".\": Too many open "
                   "files\n");
    EXPECT_EQ(e2e::Snapshot(folder.Path()), before);
}

// A temporary file that a killed run left more than a day ago is told of, and
// kept: it may be another run's. A fresh one says nothing.
TEST(OutputReplacement, AnOldTemporaryFileIsToldOfAndKept)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardOfPads(3));
    fs::create_directory(folder.Path() / "out");
    folder.WriteFile("out/.circad2ipc-OldOldOld0", "half a netlist");
    folder.WriteFile("out/.circad2ipc-NewNewNew0", "another run's");
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(folder.Path() / "out" / ".circad2ipc-OldOldOld0", twoDaysAgo);

    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"-o", "out/board.ipc", "board.pcb"});

    e2e::ExpectRunWithoutBanner(run, "", 0,
                                "circad2ipc: note: \"out/.circad2ipc-OldOldOld0\" was left behind more than a day ago "
                                "by a run that was cut off: remove it unless a run still writes there\n");
    auto after = e2e::Snapshot(folder.Path());
    EXPECT_EQ(after["out/.circad2ipc-OldOldOld0"], "half a netlist");
    EXPECT_EQ(after["out/.circad2ipc-NewNewNew0"], "another run's");
    EXPECT_EQ(after.size(), 5u) << "the board, the folder, the two left behind and the netlist";
}

} // namespace
