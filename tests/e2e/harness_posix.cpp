// Runs the built converter on POSIX systems: fork and exec, and a terminal to run it on.
#include "e2e/harness.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

const char* const kSystemName = "posix";

static_assert(std::is_same_v<ProcessId, pid_t>);
static_assert(sizeof(rlim_t) == sizeof(std::uint64_t));

namespace {

// The test's environment with the given variables set or replaced.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view variable = *entry;
        std::string_view name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& change : changes)
            replaced = replaced || change.first == name;
        if (!replaced)
            variables.emplace_back(variable);
    }
    for (const auto& [name, value] : changes)
        variables.push_back(name + "=" + value);
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child: sends errno back through the pipe and ends.
[[noreturn]] void ReportAndExit(int report)
{
    int error = errno;
    [[maybe_unused]] ssize_t ignored = write(report, &error, sizeof error);
    _exit(127);
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void StartChild(const fs::path& workingFolder, const fs::path& outPath, const fs::path& errPath,
                             const RunOptions& options, char* const* argv, char* const* envp, int report)
{
    int in = options.standardInputDescriptor >= 0
                 ? options.standardInputDescriptor
                 : open(options.standardInput.empty() ? "/dev/null" : options.standardInput.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        ReportAndExit(report);
    if (in != 0)
        close(in);
    close(out);
    close(err);
    if (chdir(workingFolder.c_str()) != 0)
        ReportAndExit(report);
    for (const ResourceLimit& limit : options.limits) {
        rlimit value{static_cast<rlim_t>(limit.limit), static_cast<rlim_t>(limit.limit)};
        if (setrlimit(limit.resource, &value) != 0)
            ReportAndExit(report);
    }
    for (int signal : options.ignoredSignals) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (sigaction(signal, &ignore, nullptr) != 0)
            ReportAndExit(report);
    }
    execve(argv[0], argv, envp);
    ReportAndExit(report);
}

} // namespace

RunResult RunConverter(const fs::path& workingFolder, const std::vector<std::string>& args,
                       const RunOptions& options)
{
    ScratchFolder capture;
    const fs::path outPath = capture.Path() / "stdout";
    const fs::path errPath = capture.Path() / "stderr";

    // Everything the child needs is made before the fork.
    std::vector<std::string> command{options.program.empty() ? std::string(CIRCAD2IPC_BINARY)
                                                             : options.program.string()};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv = Pointers(command);
    // The C locale unless the test says otherwise: the expected diagnostics
    // show bytes outside ASCII as \xNN whatever the machine's locale.
    std::vector<std::pair<std::string, std::string>> changes{{"LC_ALL", "C"}};
    for (const auto& change : options.environment) {
        if (change.first == "LC_ALL")
            changes.front() = change;
        else
            changes.push_back(change);
    }
    std::vector<std::string> variables = Environment(changes);
    std::vector<char*> envp = Pointers(variables);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (child == 0)
        StartChild(workingFolder, outPath, errPath, options, argv.data(), envp.data(), report[1]);
    close(report[1]);

    // Closed by exec on success; an errno when the child could not start.
    int childError = 0;
    ssize_t got;
    while ((got = read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == 0 && options.whileRunning)
        options.whileRunning(child);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    if (got > 0)
        throw std::system_error(childError, std::generic_category(), "cannot start " + command[0]);

    RunResult result;
    result.standardOutput = ReadBytes(outPath);
    result.standardError = ReadBytes(errPath);
    result.rawStandardOutput = result.standardOutput;
    result.rawStandardError = result.standardError;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult RunOnTerminal(const std::filesystem::path& workingFolder, const std::string& argument)
{
    return RunOnTerminal(workingFolder, std::vector<std::string>{argument}, {});
}

RunResult RunOnTerminal(const std::filesystem::path& workingFolder, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& environment)
{
    std::string program = CIRCAD2IPC_BINARY;
    std::vector<char*> argv = {program.data()};
    std::vector<std::string> copies(args);
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("no terminal to run on");
    std::string slaveName = ptsname(master);
    pid_t child = fork();
    if (child == 0) {
        int slave = open(slaveName.c_str(), O_RDWR);
        int in = open("/dev/null", O_RDONLY);
        if (slave < 0 || in < 0 || dup2(in, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0 ||
            chdir(workingFolder.c_str()) != 0 || setenv("LC_ALL", "C", 1) != 0)
            _exit(127);
        for (const auto& [name, value] : environment) {
            if (setenv(name.c_str(), value.c_str(), 1) != 0)
                _exit(127);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    RunResult result;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0)
            result.standardOutput.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break; // EIO once the program has closed its end
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    result.rawStandardOutput = result.standardOutput;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace e2e
