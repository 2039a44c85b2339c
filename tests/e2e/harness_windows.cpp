// Runs the built converter on Windows: CreateProcessW with a command line quoted as the C runtime splits it.
#include "e2e/harness.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace e2e {

namespace fs = std::filesystem;

const char* const kSystemName = "windows";

namespace {

[[noreturn]] void ThrowLastError(const std::string& what)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length == 0)
        throw std::invalid_argument("not UTF-8: " + utf8);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

// One argument as the C runtime's command-line splitter gives it back:
// quoted when it is empty or holds a blank or a quote; inside the quotes a
// run of backslashes is doubled where a quote or the closing quote follows it.
std::wstring Quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

// A handle closed with the object.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle()
    {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// A file handle the child inherits as one of its standard streams.
HANDLE OpenInherited(const fs::path& file, bool forWriting)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handle = forWriting ? CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr)
                               : CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        ThrowLastError("cannot open " + Utf8(file));
    return handle;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring NameOf(const std::wstring& variable)
{
    // A leading = belongs to the name, as in the =C: entries of the current folders.
    return variable.substr(0, variable.find(L'=', 1));
}

// The test's environment with the given variables set or replaced, as the
// block CreateProcessW takes: sorted by name regardless of case.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::vector<std::wstring> variables;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr)
        ThrowLastError("GetEnvironmentStringsW");
    for (const wchar_t* entry = block; *entry != L'\0'; entry += variables.back().size() + 1)
        variables.emplace_back(entry);
    FreeEnvironmentStringsW(block);

    for (const auto& [name, value] : changes) {
        const std::wstring wideName = Wide(name);
        std::erase_if(variables, [&](const std::wstring& variable) { return SameName(NameOf(variable), wideName); });
        variables.push_back(wideName + L"=" + Wide(value));
    }
    std::stable_sort(variables.begin(), variables.end(), [](const std::wstring& a, const std::wstring& b) {
        const std::wstring nameA = NameOf(a);
        const std::wstring nameB = NameOf(b);
        return CompareStringOrdinal(nameA.data(), static_cast<int>(nameA.size()), nameB.data(),
                                    static_cast<int>(nameB.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring result;
    for (const std::wstring& variable : variables)
        result += variable + L'\0';
    result += L'\0';
    return result;
}

} // namespace

RunResult RunConverter(const fs::path& workingFolder, const std::vector<std::string>& args,
                       const RunOptions& options)
{
    if (!options.limits.empty() || !options.ignoredSignals.empty() || options.standardInputDescriptor >= 0)
        throw std::logic_error("resource limits, ignored signals and inherited descriptors are POSIX only");

    ScratchFolder capture;
    const fs::path outPath = capture.Path() / "stdout";
    const fs::path errPath = capture.Path() / "stderr";

    const fs::path program =
        fs::absolute(options.program.empty() ? PathFromUtf8(CIRCAD2IPC_BINARY) : options.program).make_preferred();
    std::wstring commandLine = Quoted(program.wstring());
    for (const std::string& arg : args)
        commandLine += L" " + Quoted(Wide(arg));
    std::wstring environment;
    if (!options.environment.empty())
        environment = EnvironmentBlock(options.environment);

    PROCESS_INFORMATION process{};
    {
        Handle in(OpenInherited(options.standardInput.empty() ? fs::path(L"NUL") : options.standardInput, false));
        Handle out(OpenInherited(outPath, true));
        Handle err(OpenInherited(errPath, true));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.Get();
        startup.hStdOutput = out.Get();
        startup.hStdError = err.Get();
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                            environment.empty() ? nullptr : environment.data(), workingFolder.c_str(), &startup,
                            &process))
            ThrowLastError("cannot start " + Utf8(program));
    } // the child holds its own copies of the three handles now
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);

    if (options.whileRunning)
        options.whileRunning(static_cast<ProcessId>(process.dwProcessId));
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0)
        ThrowLastError("WaitForSingleObject");
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.hProcess, &exitCode))
        ThrowLastError("GetExitCodeProcess");

    RunResult result;
    result.rawStandardOutput = ReadBytes(outPath);
    result.rawStandardError = ReadBytes(errPath);
    result.standardOutput = WithLfLineEnds(result.rawStandardOutput);
    result.standardError = WithLfLineEnds(result.rawStandardError);
    result.exitStatus = static_cast<int>(exitCode);
    return result;
}

} // namespace e2e
