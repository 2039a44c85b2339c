// End-to-end runs over an existing netlist: it is replaced whole or left as it was.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iostream>
#include <csignal>
#include <poll.h>
#include <random>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    e2e::ScratchFolder clean;
    clean.WriteFile("board.pcb", BoardOfPads(3));
    e2e::ExpectRun(e2e::RunConverter(clean.Path(), {"board.pcb"}, plain), "board.ipc created successfully\n", 1);
    const std::string netlist = e2e::ReadBytes(clean.Path() / "board.ipc");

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
// file. The same holds for a name of 254 bytes and in a folder that takes no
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

// Waits for the run to create its temporary file in the folder that watch
// follows, then sends it the signal. False when the run ended without one.
bool SignalOnceTheTemporaryFileAppears(int watch, pid_t child, int signal)
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::string_view(event->name).starts_with(".circad2ipc-")) {
                    ::kill(child, signal);
                    return true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            continue;
        }
        // Ended, but left for the harness to reap.
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == child)
            return false;
    }
}

// A signal sent at a moment the folder shows: as soon as the temporary file is
// there, so while the netlist is written. The interrupts end the run and take
// the temporary file with them; a SIGHUP the caller set to be ignored, as nohup
// does, stays ignored and the run finishes. A run whose netlist was in place
// before the signal came shows nothing and is tried again.
TEST(OutputReplacement, SignalsWhileTheNetlistIsWritten)
{
    struct Case {
        int signal;
        bool ignoredByCaller;
    } const cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardOfPads(200'000));
    e2e::RunOptions plain;
    plain.program = CIRCAD2IPC_PLAIN_BINARY;
    plain.limits.push_back({RLIMIT_CORE, 0});
    e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}, plain), "board.ipc created successfully\n", 1);
    const std::string netlist = e2e::ReadBytes(folder.Path() / "board.ipc");

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignoredByCaller ? ", ignored by the caller" : ""));
        bool shown = false;
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            folder.WriteFile("board.ipc", kEarlierNetlist);
            int watch = ::inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, folder.Path().c_str(), IN_CREATE), 0);
            e2e::RunOptions options = plain;
            if (c.ignoredByCaller)
                options.ignoredSignals = {c.signal};
            bool sent = false;
            options.whileRunning = [&](pid_t child) { sent = SignalOnceTheTemporaryFileAppears(watch, child, c.signal); };
            e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, options);
            ::close(watch);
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

} // namespace
