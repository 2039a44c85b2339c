// A standard stream for the run's messages: its outcome on standard output, diagnostics on standard error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Writes text as it stands (paths are printed as the bytes they were given as),
// or collects it in memory.
class ProgressLine;

class Console {
public:
    explicit Console(std::FILE* stream) : stream_(stream) {}
    explicit Console(std::string& capture) : capture_(&capture) {}

    void Print(std::string_view text);
    // True for a stream on a terminal, where a person reads it; never for memory.
    bool IsTerminal() const;

    // While a progress line is on the terminal this stream shares (none: null),
    // Print erases it first.
    void ShareWith(ProgressLine* progress) { progress_ = progress; }
    // Writes without regard to a progress line: the line's own drawing.
    void PrintAsItIs(std::string_view text);
    // The errno of the first write that failed, 0 while none has.
    int WriteError() const { return writeError_; }

private:
    std::FILE* stream_ = nullptr;
    std::string* capture_ = nullptr;
    ProgressLine* progress_ = nullptr;
    int writeError_ = 0;
};
