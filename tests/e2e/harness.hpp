// Runs the built converter in a fresh folder and reads back what it left there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The system the tests run on, as named in file names: "posix" or "windows".
extern const char* const kSystemName;

struct RunResult {
    // Lines end in LF here: on Windows each CR LF the program wrote is one LF.
    std::string standardOutput;
    std::string standardError;
    int exitStatus = -1;
    // The bytes as the program wrote them (on POSIX the same as above), for
    // output that must come through untouched, such as a netlist from -o -.
    std::string rawStandardOutput;
    std::string rawStandardError;
};

// A fresh, empty folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // name in UTF-8, relative to the folder.
    void WriteFile(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// The process id as the system gives it: pid_t on POSIX.
using ProcessId = int;

// A resource limit set in the child before the program starts (setrlimit, POSIX
// only), e.g. {RLIMIT_FSIZE, bytes} for a file-size limit or {RLIMIT_AS, bytes}
// for the address space.
struct ResourceLimit {
    int resource;
    std::uint64_t limit;
};

struct RunOptions {
    // The program to run; empty for the converter under test.
    std::filesystem::path program;
    // Variables set for the program on top of the test's own environment, e.g. LD_PRELOAD;
    // on POSIX LC_ALL is C unless set here.
    std::vector<std::pair<std::string, std::string>> environment;
    // POSIX only.
    std::vector<ResourceLimit> limits;
    // A file read as standard input; none gives /dev/null (NUL on Windows).
    std::filesystem::path standardInput;
    // An open descriptor given as standard input as it stands (a pipe, say) in
    // place of standardInput; -1 for none. The test still owns it. POSIX only.
    int standardInputDescriptor = -1;
    // Called with the child's process id once it runs, e.g. to send it a signal.
    std::function<void(ProcessId)> whileRunning;
    // Signals the program starts with set to be ignored, as nohup does for SIGHUP. POSIX only.
    std::vector<int> ignoredSignals;
};

// Runs the converter with these arguments (UTF-8), in workingFolder. Options
// that the system does not have throw std::logic_error.
RunResult RunConverter(const std::filesystem::path& workingFolder, const std::vector<std::string>& args,
                       const RunOptions& options = {});

// Paths from and to UTF-8 text, whatever the system's own encoding of names.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8(const std::filesystem::path& path);

// Each CR LF as one LF: the message lines of Windows as those of POSIX.
std::string WithLfLineEnds(std::string text);

std::string ReadBytes(const std::filesystem::path& file);
std::optional<std::string> ReadBytesIfPresent(const std::filesystem::path& file);

// Every file below folder by its relative path (UTF-8, with /), with its bytes
// ("-> target" for a symlink, "" for a folder, whose name ends in /).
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

// The limits, signals and terminal that only POSIX systems have; the tests of
// those name RLIMIT_* and pid_t through this header.
#ifndef _WIN32
#include "e2e/harness_posix.hpp"
#endif
