// Runs the built converter in a fresh folder and reads back what it left there.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
    std::string standardOutput;
    std::string standardError;
    int exitStatus = -1;
};

// A fresh, empty folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void WriteFile(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// A resource limit set in the child before the program starts (setrlimit), e.g.
// {RLIMIT_FSIZE, bytes} for a file-size limit or {RLIMIT_AS, bytes} for the address space.
struct ResourceLimit {
    int resource;
    rlim_t limit;
};

struct RunOptions {
    // The program to run; empty for the converter under test.
    std::filesystem::path program;
    // Variables set for the program on top of the test's own environment, e.g. LD_PRELOAD;
    // LC_ALL is C unless set here.
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<ResourceLimit> limits;
    // A file read as standard input; none gives /dev/null.
    std::filesystem::path standardInput;
    // An open descriptor given as standard input as it stands (a pipe, say) in
    // place of standardInput; -1 for none. The test still owns it.
    int standardInputDescriptor = -1;
    // Called with the child's process id once it runs, e.g. to send it a signal.
    std::function<void(pid_t)> whileRunning;
    // Signals the program starts with set to be ignored, as nohup does for SIGHUP.
    std::vector<int> ignoredSignals;
};

// Runs the converter with these arguments, in workingFolder.
RunResult RunConverter(const std::filesystem::path& workingFolder, const std::vector<std::string>& args,
                       const RunOptions& options = {});

// Runs the converter in workingFolder on argument, with standard output and
// standard error both on one new terminal and LC_ALL=C; the terminal's bytes
// come back whole in standardOutput.
RunResult RunOnTerminal(const std::filesystem::path& workingFolder, const std::string& argument);

std::string ReadBytes(const std::filesystem::path& file);
std::optional<std::string> ReadBytesIfPresent(const std::filesystem::path& file);

// Every file below folder by its relative path, with its bytes ("-> target" for a symlink).
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

// The banner's shape: a notice, " - ", a build date "Mmm dd yyyy", " - IPC356 export for CirCAD".
bool IsBanner(const std::string& line);

// Splits standard output into its banner line and the rest.
std::pair<std::string, std::string> SplitBanner(const std::string& standardOutput);

// What every run shows: a banner line of the right shape, then expectedStdout;
// exactly expectedStderr on standard error (by default nothing); the expected
// exit status. Reports through GoogleTest.
void ExpectRun(const RunResult& run, const std::string& expectedStdout, int expectedStatus,
               const std::string& expectedStderr = "");
// The same for the form with options or several files, which prints no banner.
void ExpectRunWithoutBanner(const RunResult& run, const std::string& expectedStdout, int expectedStatus,
                            const std::string& expectedStderr = "");

} // namespace e2e
