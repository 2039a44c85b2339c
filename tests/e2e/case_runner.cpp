// Runs end-to-end case folders, each a test of its own: e2e_case tests/e2e/cases/NAME...
// An argument may also be the folder that holds the cases, which runs them all.
//
// A case folder holds:
//   input/   copied into a fresh folder, where the converter runs
//   args     its arguments, one per line (optional; default board.pcb; empty: none)
//   stdout   the expected standard output behind the banner line (with two
//            arguments or more, which print no banner: all of it)
//   stderr   the expected standard error, exactly (optional; without it, none)
//   status   the expected exit status
//   output/  the files the run must leave beside the input files, byte for byte;
//            without it the folder must be left exactly as it was.
//
// Cases that cannot hold on one system are named, with the reason, in
// SYSTEM_skipped_cases.txt beside the folder that holds them (for now only
// windows_skipped_cases.txt): a line per case, its folder name, blanks, the
// reason; # begins a comment line.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadArgs(const fs::path& caseFolder)
{
    auto text = e2e::ReadBytesIfPresent(caseFolder / "args");
    if (!text)
        return {"board.pcb"};
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        args.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// The status file: the number in decimal and a line feed, nothing else.
int ReadStatus(const fs::path& file)
{
    const std::string text = e2e::ReadBytes(file);
    int status = -1;
    if (!text.empty() && text.size() <= 4 && std::isdigit(static_cast<unsigned char>(text[0])))
        status = std::stoi(text);
    EXPECT_EQ(std::to_string(status) + "\n", text) << "malformed " << file;
    return status;
}

void RunCase(const fs::path& caseFolder)
{
    const std::vector<std::string> args = ReadArgs(caseFolder);
    const bool succeeds = fs::exists(caseFolder / "output");
    const std::string expectedStdout = e2e::ReadBytes(caseFolder / "stdout");
    const std::string expectedStderr = e2e::ReadBytesIfPresent(caseFolder / "stderr").value_or("");
    const int expectedStatus = ReadStatus(caseFolder / "status");

    // A failing run is tried a second time with a file already at the output
    // path, which must be left as it was.
    for (bool withExistingOutput : {false, true}) {
        if (withExistingOutput && succeeds)
            break;
        SCOPED_TRACE(withExistingOutput ? "with an existing board.ipc" : "in a clean folder");
        e2e::ScratchFolder folder;
        if (fs::exists(caseFolder / "input"))
            fs::copy(caseFolder / "input", folder.Path(),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        if (withExistingOutput && !fs::exists(folder.Path() / "board.ipc"))
            folder.WriteFile("board.ipc", "an earlier netlist\r\n");

        auto expectedFolder = e2e::Snapshot(folder.Path());
        if (succeeds)
            for (const auto& [name, bytes] : e2e::Snapshot(caseFolder / "output"))
                expectedFolder[name] = bytes;

        e2e::RunResult run = e2e::RunConverter(folder.Path(), args);

        if (args.size() >= 2)
            e2e::ExpectRunWithoutBanner(run, expectedStdout, expectedStatus, expectedStderr);
        else
            e2e::ExpectRun(run, expectedStdout, expectedStatus, expectedStderr);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), expectedFolder);
    }
}

bool IsCaseFolder(const fs::path& folder)
{
    return fs::exists(folder / "status");
}

// The cases named on the command line, in order: each case folder, and every
// case folder inside any other folder given; none when an argument is not a folder.
std::vector<fs::path> CaseFolders(int argc, char** argv)
{
    std::vector<fs::path> cases;
    for (int at = 1; at < argc; ++at) {
        fs::path given = fs::path(argv[at]).lexically_normal();
        if (given.has_parent_path() && given.filename().empty())
            given = given.parent_path(); // a trailing separator
        if (!fs::is_directory(given))
            return {};
        if (IsCaseFolder(given)) {
            cases.push_back(given);
            continue;
        }
        std::vector<fs::path> inside;
        for (const auto& entry : fs::directory_iterator(given))
            if (entry.is_directory() && IsCaseFolder(entry.path()))
                inside.push_back(entry.path());
        std::sort(inside.begin(), inside.end());
        cases.insert(cases.end(), inside.begin(), inside.end());
    }
    return cases;
}

// What the skip list of this system, beside the folder that holds the cases,
// gives as the reason for each case it names; nothing without a list.
std::map<std::string, std::string> ReadSkipList(const fs::path& listFile)
{
    std::map<std::string, std::string> reasons;
    const std::string text = e2e::ReadBytesIfPresent(listFile).value_or("");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t blank = line.find_first_of(" \t");
        std::size_t reason = line.find_first_not_of(" \t", blank);
        reasons[line.substr(0, blank)] = reason == std::string::npos ? "" : line.substr(reason);
    }
    return reasons;
}

// A test whose body is a function, for tests made at run time.
class FunctionTest : public testing::Test {
public:
    explicit FunctionTest(std::function<void()> body) : body_(std::move(body)) {}
    void TestBody() override { body_(); }

private:
    std::function<void()> body_;
};

void Register(const char* suite, const std::string& name, std::function<void()> body)
{
    testing::RegisterTest(suite, name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [body = std::move(body)]() -> testing::Test* { return new FunctionTest(body); });
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const std::vector<fs::path> cases = CaseFolders(argc, argv);
    if (cases.empty()) {
        std::fprintf(stderr, "usage: e2e_case CASE_FOLDER... (or the folder that holds them)\n");
        return 2;
    }

    // Each folder that holds cases has its own list; every name in it must be
    // a case there, with a reason.
    std::map<fs::path, std::map<std::string, std::string>> skipLists;
    for (const fs::path& caseFolder : cases) {
        const fs::path casesFolder = caseFolder.parent_path();
        if (skipLists.contains(casesFolder))
            continue;
        const fs::path listFile = casesFolder.parent_path() / (std::string(e2e::kSystemName) + "_skipped_cases.txt");
        auto reasons = ReadSkipList(listFile);
        if (!reasons.empty())
            Register("SkippedCases", e2e::Utf8(casesFolder.filename()), [listFile, casesFolder, reasons] {
                for (const auto& [name, reason] : reasons) {
                    EXPECT_TRUE(IsCaseFolder(casesFolder / e2e::PathFromUtf8(name)))
                        << listFile << " names no case " << name;
                    EXPECT_FALSE(reason.empty()) << listFile << " gives no reason for " << name;
                }
            });
        skipLists.emplace(casesFolder, std::move(reasons));
    }

    for (const fs::path& caseFolder : cases) {
        const std::string name = e2e::Utf8(caseFolder.filename());
        const auto& reasons = skipLists.at(caseFolder.parent_path());
        auto skipped = reasons.find(name);
        if (skipped == reasons.end())
            Register("EndToEnd", name, [caseFolder] { RunCase(caseFolder); });
        else
            Register("EndToEnd", name, [reason = skipped->second] { GTEST_SKIP() << reason; });
    }
    return RUN_ALL_TESTS();
}
