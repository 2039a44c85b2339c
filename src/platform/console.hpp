// A standard stream for the run's messages: its outcome on standard output, diagnostics on standard error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Writes text as it stands (paths are printed as the bytes they were given as),
// or collects it in memory.
class Console {
public:
    explicit Console(std::FILE* stream) : stream_(stream) {}
    explicit Console(std::string& capture) : capture_(&capture) {}

    void Print(std::string_view text);
    // True for a stream on a terminal, where a person reads it; never for memory.
    bool IsTerminal() const;

private:
    std::FILE* stream_ = nullptr;
    std::string* capture_ = nullptr;
};
