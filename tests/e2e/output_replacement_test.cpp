// End-to-end runs over an existing netlist: it is replaced whole or left as it was.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/stat.h>
#include <thread>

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
// ends, board.ipc is the earlier netlist or the complete new one, and after an
// interrupt no other file is left. SIGKILL can leave the hidden temporary file.
TEST(OutputReplacement, InterruptedRunsNeverTearTheNetlist)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", BoardOfPads(200'000));
    // Unsanitized, so that the runs are short and the moments many.
    e2e::RunOptions plain;
    plain.program = CIRCAD2IPC_PLAIN_BINARY;

    auto start = std::chrono::steady_clock::now();
    e2e::RunResult whole = e2e::RunConverter(folder.Path(), {"board.pcb"}, plain);
    auto runTime = std::chrono::steady_clock::now() - start;
    e2e::ExpectRun(whole, "board.ipc created successfully\n", 1);
    const std::string netlist = e2e::ReadBytes(folder.Path() / "board.ipc");

    std::mt19937 random(20261211);
    std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 11 / 10);
    for (int signal : {SIGKILL, SIGINT, SIGTERM}) {
        for (int round = 0; round < 12; ++round) {
            folder.WriteFile("board.ipc", kEarlierNetlist);
            const auto delay = std::chrono::microseconds(moment(random));
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(delay.count()) + " us");

            e2e::RunOptions interrupted = plain;
            interrupted.whileRunning = [&](pid_t child) {
                std::this_thread::sleep_for(delay);
                ::kill(child, signal);
            };
            e2e::RunResult run = e2e::RunConverter(folder.Path(), {"board.pcb"}, interrupted);

            EXPECT_TRUE(run.exitStatus == 128 + signal || run.exitStatus == 1) << run.exitStatus;
            std::string now = e2e::ReadBytes(folder.Path() / "board.ipc");
            EXPECT_TRUE(now == kEarlierNetlist || now == netlist) << now.size() << " bytes";
            for (const auto& [name, bytes] : e2e::Snapshot(folder.Path())) {
                if (name == "board.pcb" || name == "board.ipc")
                    continue;
                EXPECT_EQ(signal, SIGKILL) << name << " left behind";
                EXPECT_TRUE(name.starts_with(".board.ipc.")) << name;
                fs::remove(folder.Path() / name);
            }
        }
    }
}

} // namespace
