// What the command line asks for: the one-argument form of old, or options and files.
#pragma once

#include "reader/section_cut.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
    enum class Form {
        Legacy,       // no argument or exactly one, a path: banner, messages on standard output
        Help,         // --help, or -h among options
        Version,      // --version
        Conventional, // [OPTIONS] [--] FILE...: quiet on success, failures on standard error
        UsageError,   // a conventional command line that cannot be carried out
    };
    enum class Verbosity { Quiet, Normal, Verbose };
    enum class Colour { Auto, Always, Never };

    Form form = Form::Legacy;
    std::vector<std::string_view> inputs;   // "-" stands for standard input
    std::optional<std::string_view> output; // "-" stands for standard output
    bool checkOnly = false;
    bool preview = false;                        // --preview: an SVG file beside each netlist
    std::optional<std::string_view> previewPath; // --preview=FILE
    bool strictColumns = false;                  // --strict-columns: every field in its columns
    Verbosity verbosity = Verbosity::Normal;
    bool fatalWarnings = false;  // --fatal-warnings: a file with a warning fails
    std::uint64_t maxWarnings = 10; // --max-warnings=N: shown per kind; 0 shows all
    std::uint64_t maxErrors = 20;   // --max-errors=N: parse errors told before reading stops; 0 tells all
    Colour colour = Colour::Auto;   // --color=WHEN: auto colours only a terminal, and not where NO_COLOR is set
    std::string usageError; // what is wrong, for Form::UsageError
    SectionCut sectionCut;  // no option sets it: RunDriver's tests move the cut for two threads
};

// args holds the program's name and its arguments. One argument is always a
// path, also when it begins with "-", but for "--help" and "--version"; two or
// more are options and files.
CommandLine ParseCommandLine(std::span<const char* const> args);

// The help (both forms, every option, the exit statuses) and the short usage.
extern const std::string_view kHelpText;
extern const std::string_view kUsageText;
// "circad2ipc VERSION\n"
extern const std::string_view kVersionText;
