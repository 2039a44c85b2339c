// Deterministic driver for the fuzz target: replays a corpus, then a fixed series of seeded mutations.
//
//   circad2ipc_fuzz_replay [--dict FILE] [--mutations N] [--seed S] PATH...
//
// Every file given, and every regular file below a folder given, runs through
// LLVMFuzzerTestOneInput as it is; then N inputs made from them by byte flips,
// inserts, deletes, dictionary words and splices of two inputs. std::mt19937 is
// fixed by the standard, so a seed gives the same inputs with any compiler.
// The target aborts on a broken check; the input it was given is then saved as
// replay-failure.bin in the working folder.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The failing input is saved byte for byte; only Windows' C runtime would turn
// its line feeds into CR LF without this flag.
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

namespace fs = std::filesystem;

// libFuzzer's limit in fuzz/run.sh: mutations never grow an input past it.
constexpr std::size_t kMaxLength = 16384;

// What the target is running, for the abort handler, which may only make plain system calls.
const std::string* g_current = nullptr;
char g_label[64] = "";

void SaveCurrentInput(int signal)
{
    if (g_current != nullptr) {
        constexpr char kNote[] = "\n*** replay: the failing input is replay-failure.bin, from ";
        [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
        ignored = write(STDERR_FILENO, g_label, std::strlen(g_label));
        ignored = write(STDERR_FILENO, "\n", 1);
        int fd = open("replay-failure.bin", O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0644);
        if (fd >= 0) {
            ignored = write(fd, g_current->data(), g_current->size());
            close(fd);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Run(const std::string& input, const std::string& label)
{
    std::snprintf(g_label, sizeof g_label, "%s", label.c_str());
    g_current = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    g_current = nullptr;
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// libFuzzer's dictionary format: one [name=]"word" a line, with \\, \" and \xNN
// escapes; blank lines and lines starting with # are skipped.
std::vector<std::string> ReadDictionary(const fs::path& file)
{
    std::vector<std::string> words;
    std::istringstream lines(ReadFile(file));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::size_t open = line.find('"');
        std::size_t close = line.rfind('"');
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (open == std::string::npos || close == open)
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": no quoted word");
        std::string word;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                word += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close && HexDigit(line[i + 2]) >= 0 &&
                       HexDigit(line[i + 3]) >= 0) {
                word += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
                i += 3;
            } else {
                word += line[++i];
            }
        }
        words.push_back(word);
    }
    return words;
}

class Mutator {
public:
    Mutator(std::uint32_t seed, const std::vector<std::string>& corpus, const std::vector<std::string>& words)
        : random_(seed), corpus_(corpus), words_(words)
    {
    }

    // One input: a corpus entry under one to four edits.
    std::string Next()
    {
        std::string input = corpus_[Below(corpus_.size())];
        for (std::size_t edits = 1 + Below(4); edits > 0; --edits)
            Edit(input);
        if (input.size() > kMaxLength)
            input.resize(kMaxLength);
        return input;
    }

private:
    // Uniform enough below n for picking edits; independent of the library's distributions.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

    void Edit(std::string& input)
    {
        std::size_t at = Below(input.size() + 1);
        switch (Below(words_.empty() ? 5 : 7)) {
        case 0: // flip one bit
            if (!input.empty())
                input[Below(input.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1: // a random byte in
            input.insert(at, 1, static_cast<char>(Below(256)));
            break;
        case 2: // a few bytes out
            input.erase(at, 1 + Below(16));
            break;
        case 3: // an interesting byte over another
            if (!input.empty()) {
                static constexpr char kBytes[] = {'\0', '\n', '\r', '\x1A', ' ', '\t', ':', ',', '"',
                                                  '-', '.', 'e', 'x', '\x7F', '\xFF'};
                input[Below(input.size())] = kBytes[Below(sizeof kBytes)];
            }
            break;
        case 4: { // splice: the front of this input, the back of another
            const std::string& other = corpus_[Below(corpus_.size())];
            input = input.substr(0, at) + other.substr(Below(other.size() + 1));
            break;
        }
        case 5: // a dictionary word in
            input.insert(at, words_[Below(words_.size())]);
            break;
        default: { // a dictionary word over the bytes there
            const std::string& word = words_[Below(words_.size())];
            input.replace(at, word.size(), word);
            break;
        }
        }
    }

    std::mt19937 random_;
    const std::vector<std::string>& corpus_;
    const std::vector<std::string>& words_;
};

[[noreturn]] void Usage(const char* what)
{
    std::fprintf(stderr, "circad2ipc_fuzz_replay: %s\n"
                         "usage: circad2ipc_fuzz_replay [--dict FILE] [--mutations N] [--seed S] PATH...\n",
                 what);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words;
    unsigned long mutations = 0;
    std::uint32_t seed = 1;
    std::vector<fs::path> files;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string_view arg = argv[i];
            if (arg == "--dict" || arg == "--mutations" || arg == "--seed") {
                if (i + 1 == argc)
                    Usage("an option without its value");
                std::string value = argv[++i];
                if (arg == "--dict")
                    words = ReadDictionary(value);
                else if (arg == "--mutations")
                    mutations = std::stoul(value);
                else
                    seed = static_cast<std::uint32_t>(std::stoul(value));
            } else if (fs::is_directory(argv[i])) {
                for (const auto& entry : fs::recursive_directory_iterator(argv[i]))
                    if (entry.is_regular_file())
                        files.push_back(entry.path());
            } else {
                files.push_back(argv[i]);
            }
        }
    } catch (const std::exception& error) {
        Usage(error.what());
    }
    if (files.empty())
        Usage("no corpus");
    // Directory order differs between file systems; the mutations must not.
    std::sort(files.begin(), files.end());

    std::signal(SIGABRT, SaveCurrentInput);

    std::vector<std::string> corpus;
    for (const fs::path& file : files) {
        corpus.push_back(ReadFile(file));
        Run(corpus.back(), file.string());
    }
    Mutator mutator(seed, corpus, words);
    for (unsigned long i = 0; i < mutations; ++i)
        Run(mutator.Next(), "mutation " + std::to_string(i) + " of seed " + std::to_string(seed));

    std::printf("%zu corpus files and %lu mutations (seed %u) passed every check\n", corpus.size(), mutations,
                static_cast<unsigned>(seed));
    return 0;
}
