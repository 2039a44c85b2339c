// Runs one end-to-end case folder, given as the only argument: e2e_case tests/e2e/cases/NAME
//
// A case folder holds:
//   input/   copied into a fresh folder, where the converter runs
//   args     its arguments, one per line (optional; default board.pcb; empty: none)
//   stdout   the expected standard output behind the banner line
//   stderr   the expected standard error, exactly (optional; without it, none)
//   status   the expected exit status
//   output/  the files the run must leave beside the input files, byte for byte;
//            without it the folder must be left exactly as it was.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

fs::path g_caseFolder;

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

TEST(EndToEnd, Case)
{
    const fs::path caseFolder = g_caseFolder;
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

        e2e::ExpectRun(run, expectedStdout, expectedStatus, expectedStderr);
        EXPECT_EQ(e2e::Snapshot(folder.Path()), expectedFolder);
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: e2e_case CASE_FOLDER\n");
        return 2;
    }
    g_caseFolder = argv[1];
    return RUN_ALL_TESTS();
}
