// Runs the built converter in a fresh folder and reads back what it left there: the parts alike on every system.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace e2e {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder()
{
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = fs::temp_directory_path() / ("circad2ipc-e2e-" + std::to_string(seed()));
        if (fs::create_directory(path_))
            return;
    }
    throw std::runtime_error("cannot make a scratch folder");
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void ScratchFolder::WriteFile(const std::string& name, const std::string& bytes) const
{
    std::ofstream(path_ / PathFromUtf8(name), std::ios::binary) << bytes;
}

fs::path PathFromUtf8(const std::string& text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string WithLfLineEnds(std::string text)
{
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'))
            text[kept++] = text[at];
    }
    text.resize(kept);
    return text;
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + Utf8(file));
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

std::optional<std::string> ReadBytesIfPresent(const fs::path& file)
{
    if (!fs::exists(fs::symlink_status(file)))
        return std::nullopt;
    return ReadBytes(file);
}

std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Lexically: a link is named where it is, not where it points.
        const std::u8string generic = entry.path().lexically_relative(folder).generic_u8string();
        std::string name(generic.begin(), generic.end());
        if (entry.is_symlink())
            files[name] = "-> " + Utf8(fs::read_symlink(entry.path()));
        else if (entry.is_directory())
            files[name + "/"] = "";
        else
            files[name] = ReadBytes(entry.path());
    }
    return files;
}

bool IsBanner(const std::string& line)
{
    static const std::regex shape(
        R"(.+ - (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4} - IPC356 export for CirCAD\n)");
    return std::regex_match(line, shape);
}

std::pair<std::string, std::string> SplitBanner(const std::string& standardOutput)
{
    std::size_t end = standardOutput.find('\n');
    if (end == std::string::npos)
        return {standardOutput, ""};
    return {standardOutput.substr(0, end + 1), standardOutput.substr(end + 1)};
}

void ExpectRun(const RunResult& run, const std::string& expectedStdout, int expectedStatus,
               const std::string& expectedStderr)
{
    auto [banner, rest] = SplitBanner(run.standardOutput);
    EXPECT_TRUE(IsBanner(banner)) << banner;
    EXPECT_EQ(rest, expectedStdout);
    EXPECT_EQ(run.standardError, expectedStderr);
    EXPECT_EQ(run.exitStatus, expectedStatus);
}

void ExpectRunWithoutBanner(const RunResult& run, const std::string& expectedStdout, int expectedStatus,
                            const std::string& expectedStderr)
{
    EXPECT_EQ(run.standardOutput, expectedStdout);
    EXPECT_EQ(run.standardError, expectedStderr);
    EXPECT_EQ(run.exitStatus, expectedStatus);
}

} // namespace e2e
