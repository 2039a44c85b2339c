// The scan of the first line, as a formatted scan of the C library reads it.
#include "reader/file_version.hpp"

#include "reader/white_space.hpp"

#include <limits>
#include <string_view>

namespace {

constexpr std::string_view kFirstLinePattern = " Contents: CIRCAD Version %u.%u Data File. ";

// The input as the scan takes it, byte by byte, following the physical lines:
// a line feed and a CR kept in the text each end one.
class Cursor {
public:
    Cursor(TextInput& input, FileVersion& version) : input_(input), version_(version) {}

    int Peek() { return input_.Peek(); }
    void Skip()
    {
        int c = input_.Peek();
        input_.Skip();
        LineBytes& kept = version_.stopLine;
        if (c == '\n' || c == '\r') {
            if (version_.majorFound && version_.majorLine == version_.line)
                version_.majorLineBytes = kept;
            kept.bytes.clear();
            kept.from = 0;
            ++version_.line;
            version_.column = 0;
            return;
        }
        ++version_.column;
        // Only the bytes near the end are shown: a line of blanks keeps its last 2 KB or more.
        if (kept.bytes.size() == kKeptBytes) {
            kept.bytes.erase(0, kKeptBytes / 2);
            kept.from += kKeptBytes / 2;
        }
        kept.bytes.push_back(static_cast<char>(c));
    }

private:
    static constexpr std::size_t kKeptBytes = 4096;
    TextInput& input_;
    FileVersion& version_;
};

void SkipWhiteSpace(Cursor& input)
{
    while (IsWhiteSpace(input.Peek()))
        input.Skip();
}

// %u := white space* [sign] digit+, as strtoul reads it (a minus negates modulo
// 2^64, too many digits give the largest value) and then cut to 32 bits.
bool ScanUnsigned(Cursor& input, std::uint32_t& number)
{
    SkipWhiteSpace(input);
    bool negative = false;
    if (int c = input.Peek(); c == '+' || c == '-') {
        negative = c == '-';
        input.Skip();
    }
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    bool overflow = false;
    bool anyDigit = false;
    for (int c = input.Peek(); c >= '0' && c <= '9'; c = input.Peek()) {
        input.Skip();
        anyDigit = true;
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    if (!anyDigit)
        return false;
    if (overflow)
        value = kMax;
    else if (negative)
        value = 0 - value;
    number = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

FileVersion ScanFileVersion(TextInput& file)
{
    FileVersion version;
    Cursor input(file, version);
    std::uint32_t* numbers[] = {&version.major, &version.minor};
    std::size_t numbersRead = 0;
    for (std::size_t i = 0; i < kFirstLinePattern.size(); ++i) {
        char expected = kFirstLinePattern[i];
        if (expected == ' ') {
            SkipWhiteSpace(input);
        } else if (expected == '%') {
            ++i; // the 'u'
            if (numbersRead == 0) {
                SkipWhiteSpace(input);
                version.majorLine = version.line;
                version.majorColumn = version.column;
                version.majorFound = true;
            }
            if (!ScanUnsigned(input, *numbers[numbersRead]))
                break;
            ++numbersRead;
        } else {
            if (input.Peek() != static_cast<unsigned char>(expected))
                break;
            input.Skip();
        }
    }
    version.complete = numbersRead == 2;
    return version;
}
