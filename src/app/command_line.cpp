// Telling the two command-line forms apart, and reading the options with getopt_long.
#include "app/command_line.hpp"

#include <array>
#include <filesystem>
#include <iterator>
#include <getopt.h>
#include <utility>

#ifndef CIRCAD2IPC_VERSION
#error "the build names the version (CIRCAD2IPC_VERSION)"
#endif

const std::string_view kVersionText = "circad2ipc " CIRCAD2IPC_VERSION "\n";

const std::string_view kUsageText = "Usage: circad2ipc [OPTIONS] [--] FILE...\n"
                                    "       circad2ipc FILE\n"
                                    "Try 'circad2ipc --help' for more.\n";

const std::string_view kHelpText =
    "Usage: circad2ipc [OPTIONS] [--] FILE...\n"
    "       circad2ipc FILE\n"
    "Converts CirCAD version 6 PCB data files into IPC-D-356A netlists.\n"
    "\n"
    "With options, or with two files or more, each FILE.pcb is converted into\n"
    "FILE.ipc beside it, one after another; a failure does not stop the rest.\n"
    "Nothing is printed on success; each failure is named on standard error.\n"
    "  -o, --output=OUT   write the netlist to OUT (one FILE; - for standard output)\n"
    "  -c, --check        read and diagnose only; write no netlist\n"
    "      --preview[=FILE]\n"
    "                     also draw the pads as an SVG picture, beside the\n"
    "                     netlist (board.ipc gives board.svg) or as FILE (one\n"
    "                     FILE only; with --check or -o -, FILE is needed)\n"
    "      --strict-columns\n"
    "                     every field within its columns, for testers that read\n"
    "                     fixed columns: names that do not fit as declared\n"
    "                     aliases, sizes of 10 mm or more as 9999 (see the manual)\n"
    "      --fatal-warnings\n"
    "                     any warning fails its file: told as an error, no netlist\n"
    "      --max-warnings=N  at most N warnings of each kind (10; 0 shows all)\n"
    "      --max-errors=N    stop reading after N malformed parameters (20; 0\n"
    "                        reads on to the end); a file with one is not written\n"
    "      --color=WHEN   colour: auto (a terminal, without NO_COLOR), always, never\n"
    "  -q, --quiet        no warnings\n"
    "  -v, --verbose      a summary line for each file\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "  --                 every argument after it is a FILE, also one that begins\n"
    "                     with -\n"
    "A FILE of - is read from standard input (needs -o, but with --check).\n"
    "Exit status: 0 every file converted (or checked); 1 a file failed; 2 a file\n"
    "holds a malformed parameter; 3 memory ran out (the most serious one counts);\n"
    "64 the command line is wrong.\n"
    "\n"
    "With exactly one argument, the form kept for existing scripts: FILE is\n"
    "converted as above, with a banner and every message on standard output;\n"
    "the exit status is 1 on success too (2 a malformed parameter, 3 memory ran\n"
    "out).\n"
    "A file named --help or --version is reached as ./--help.\n";

namespace {

// The names of standard output that the system gives it: the netlist goes to
// the stream itself, as with "-", and never replaces the file behind it.
bool NamesStandardOutput(std::string_view path)
{
    return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

CommandLine UsageError(std::string what)
{
    CommandLine line;
    line.form = CommandLine::Form::UsageError;
    line.usageError = std::move(what);
    return line;
}

// A count of at most nine digits, nothing else.
bool ReadCount(std::string_view text, std::uint64_t& count)
{
    if (text.empty() || text.size() > 9)
        return false;
    count = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return false;
        count = count * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return true;
}

bool ReadColour(std::string_view text, CommandLine::Colour& colour)
{
    constexpr std::pair<std::string_view, CommandLine::Colour> kWhen[] = {
        {"auto", CommandLine::Colour::Auto},
        {"always", CommandLine::Colour::Always},
        {"never", CommandLine::Colour::Never},
    };
    for (const auto& [name, value] : kWhen) {
        if (text == name) {
            colour = value;
            return true;
        }
    }
    return false;
}

// The command line as the options leave it, with the two that are settled
// only once all are read.
struct OptionsRead {
    CommandLine line;
    bool quiet = false;
    bool verbose = false;
};

// Takes one option and its value (nullptr when it has none): the usage error,
// or empty. --help and --version end the reading by the form they set.
using ApplyOption = std::string (*)(OptionsRead& read, const char* value);

struct OptionRule {
    const char* name; // the long form, without "--"
    int value;        // no_argument, required_argument or optional_argument
    char letter;      // the short form, or 0 for none
    ApplyOption apply;
};

std::string Output(OptionsRead& read, const char* value)
{
    if (read.line.output)
        return "-o is given more than once";
    read.line.output = NamesStandardOutput(value) ? std::string_view("-") : std::string_view(value);
    return {};
}

std::string Preview(OptionsRead& read, const char* value)
{
    if (read.line.preview)
        return "--preview is given more than once";
    read.line.preview = true;
    if (value == nullptr)
        return {};
    if (*value == '\0')
        return "option '--preview=' needs a file name";
    read.line.previewPath = value;
    return {};
}

std::string MaxWarnings(OptionsRead& read, const char* value)
{
    if (!ReadCount(value, read.line.maxWarnings))
        return "option '--max-warnings' needs a number, such as --max-warnings=50 (0 shows all)";
    return {};
}

std::string MaxErrors(OptionsRead& read, const char* value)
{
    if (!ReadCount(value, read.line.maxErrors))
        return "option '--max-errors' needs a number, such as --max-errors=50 (0 tells all)";
    return {};
}

std::string Colour(OptionsRead& read, const char* value)
{
    if (!ReadColour(value, read.line.colour))
        return "option '--color' takes auto, always or never, such as --color=never";
    return {};
}

// Every option: a new one is a row here and a line in the help.
constexpr OptionRule kOptions[] = {
    {"output", required_argument, 'o', Output},
    {"check", no_argument, 'c', [](OptionsRead& read, const char*) { read.line.checkOnly = true; return std::string(); }},
    {"quiet", no_argument, 'q', [](OptionsRead& read, const char*) { read.quiet = true; return std::string(); }},
    {"verbose", no_argument, 'v', [](OptionsRead& read, const char*) { read.verbose = true; return std::string(); }},
    {"preview", optional_argument, 0, Preview},
    {"strict-columns", no_argument, 0,
     [](OptionsRead& read, const char*) { read.line.strictColumns = true; return std::string(); }},
    {"fatal-warnings", no_argument, 0,
     [](OptionsRead& read, const char*) { read.line.fatalWarnings = true; return std::string(); }},
    {"max-warnings", required_argument, 0, MaxWarnings},
    {"max-errors", required_argument, 0, MaxErrors},
    {"color", required_argument, 0, Colour},
    {"help", no_argument, 'h',
     [](OptionsRead& read, const char*) { read.line.form = CommandLine::Form::Help; return std::string(); }},
    {"version", no_argument, 0,
     [](OptionsRead& read, const char*) { read.line.form = CommandLine::Form::Version; return std::string(); }},
};
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));
// getopt_long gives a long option without a letter as this plus its row.
constexpr int kFirstLongOnly = 256;

// The table as getopt_long takes it: the letters behind a ':' that reports a
// missing value, the long forms ending in an empty row.
struct GetoptTables {
    std::string letters = ":";
    std::array<option, kOptionCount + 1> longForms{};
};

GetoptTables MakeGetoptTables()
{
    GetoptTables tables;
    for (int row = 0; row < kOptionCount; ++row) {
        const OptionRule& rule = kOptions[row];
        const int given = rule.letter != 0 ? rule.letter : kFirstLongOnly + row;
        tables.longForms[static_cast<std::size_t>(row)] = {rule.name, rule.value, nullptr, given};
        if (rule.letter != 0) {
            tables.letters += rule.letter;
            if (rule.value == required_argument)
                tables.letters += ':';
        }
    }
    return tables;
}

// The row of what getopt_long gave, or nullptr for its '?' and ':'.
const OptionRule* RuleOf(int given)
{
    if (given >= kFirstLongOnly && given < kFirstLongOnly + kOptionCount)
        return &kOptions[given - kFirstLongOnly];
    for (const OptionRule& rule : kOptions) {
        if (rule.letter != 0 && rule.letter == given)
            return &rule;
    }
    return nullptr;
}

// What getopt_long could not take: the argument it stopped at is argv[optind - 1].
std::string NotAnOption(int given, std::string_view argument)
{
    // A long option without a value given one, as --quiet=yes: glibc's getopt tells it by the
    // option's letter, MinGW's by ':' as for a value missing.
    const bool valueGiven = argument.starts_with("--") && argument.find('=') != argument.npos;
    if (given == ':' && !valueGiven)
        return "option '" + std::string(argument) + "' needs a file name";
    if (valueGiven && (optopt != 0 || given == ':')) {
        std::string_view name = argument.substr(0, argument.find('='));
        return "option '" + std::string(name) + "' takes no value: write " + std::string(name);
    }
    if (optopt != 0)
        return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    return "unknown option '" + std::string(argument) + "'";
}

// The inputs against -o and standard input.
std::string CheckInputs(const CommandLine& line)
{
    if (line.inputs.empty())
        return "no input file";
    if (line.output && line.inputs.size() > 1)
        return "-o takes one input file only";
    // A netlist beside standard input has no folder to go to; --check writes none.
    if (!line.output && !line.checkOnly) {
        for (std::string_view input : line.inputs)
            if (input == "-")
                return "standard input (-) needs -o";
    }
    return {};
}

// The preview against the inputs and the netlist's place.
std::string CheckPreview(const CommandLine& line)
{
    if (line.previewPath) {
        if (line.inputs.size() > 1)
            return "--preview=FILE takes one input file only";
        if (*line.previewPath == "-")
            return "the preview cannot go to standard output";
        if (line.output && std::filesystem::path(*line.output).lexically_normal() ==
                               std::filesystem::path(*line.previewPath).lexically_normal())
            return "--preview and -o name the same file";
        return {};
    }
    if (!line.preview)
        return {};
    // "--preview ex.svg" meant the picture's file, which only "=" gives the option.
    for (std::string_view input : line.inputs) {
        if (input.size() > 4 && (input.ends_with(".svg") || input.ends_with(".SVG"))) {
            // Appended rather than added: g++ 12's optimised build warns falsely on a literal added to a string.
            std::string why(1, '\'');
            why.append(input).append("' is taken as a file to convert; for the preview's file write --preview=");
            return why.append(input);
        }
    }
    // Beside the netlist needs a netlist file to be beside.
    if (line.checkOnly)
        return "--preview with --check needs a file name: --preview=FILE";
    if (line.output == "-")
        return "--preview with -o - needs a file name: --preview=FILE";
    return {};
}

// The options that are settled once all are read, in the order they are checked.
std::string CheckCombination(const OptionsRead& read)
{
    if (read.quiet && read.verbose)
        return "--quiet and --verbose exclude each other";
    if (std::string wrong = CheckInputs(read.line); !wrong.empty())
        return wrong;
    return CheckPreview(read.line);
}

CommandLine ParseOptions(std::span<const char* const> args)
{
    const GetoptTables tables = MakeGetoptTables();
    // getopt_long reorders the pointers, never the strings they point to.
    std::vector<char*> argv;
    for (const char* arg : args)
        argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    OptionsRead read;
    read.line.form = CommandLine::Form::Conventional;
    optind = 0; // a fresh scan, also when parsed before
    opterr = 0; // the messages are ours
    for (int given; (given = getopt_long(argc, argv.data(), tables.letters.c_str(), tables.longForms.data(),
                                         nullptr)) != -1;) {
        const OptionRule* rule = RuleOf(given);
        if (rule == nullptr)
            return UsageError(NotAnOption(given, argv[static_cast<std::size_t>(optind - 1)]));
        if (std::string wrong = rule->apply(read, optarg); !wrong.empty())
            return UsageError(std::move(wrong));
        if (read.line.form != CommandLine::Form::Conventional)
            return read.line;
    }
    for (int i = optind; i < argc; ++i)
        read.line.inputs.emplace_back(argv[static_cast<std::size_t>(i)]);
    if (std::string wrong = CheckCombination(read); !wrong.empty())
        return UsageError(std::move(wrong));
    read.line.verbosity = read.quiet     ? CommandLine::Verbosity::Quiet
                          : read.verbose ? CommandLine::Verbosity::Verbose
                                         : CommandLine::Verbosity::Normal;
    return read.line;
}

} // namespace

CommandLine ParseCommandLine(std::span<const char* const> args)
{
    if (args.size() >= 3)
        return ParseOptions(args);
    CommandLine line;
    if (args.size() == 2) {
        std::string_view only = args[1];
        if (only == "--help")
            line.form = CommandLine::Form::Help;
        else if (only == "--version")
            line.form = CommandLine::Form::Version;
        else
            line.inputs.push_back(only);
    }
    return line;
}
