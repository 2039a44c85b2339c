// Telling the two command-line forms apart, and reading the options with getopt_long.
#include "app/command_line.hpp"

#include <filesystem>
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

CommandLine ParseOptions(std::span<const char* const> args)
{
    enum : int { kHelp = 256, kVersion, kPreview, kStrictColumns, kFatalWarnings, kMaxWarnings, kMaxErrors, kColor };
    static const option kLongOptions[] = {
        {"output", required_argument, nullptr, 'o'},
        {"check", no_argument, nullptr, 'c'},
        {"quiet", no_argument, nullptr, 'q'},
        {"verbose", no_argument, nullptr, 'v'},
        {"preview", optional_argument, nullptr, kPreview},
        {"strict-columns", no_argument, nullptr, kStrictColumns},
        {"fatal-warnings", no_argument, nullptr, kFatalWarnings},
        {"max-warnings", required_argument, nullptr, kMaxWarnings},
        {"max-errors", required_argument, nullptr, kMaxErrors},
        {"color", required_argument, nullptr, kColor},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long reorders the pointers, never the strings they point to.
    std::vector<char*> argv;
    for (const char* arg : args)
        argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    CommandLine line;
    line.form = CommandLine::Form::Conventional;
    bool quiet = false;
    bool verbose = false;
    optind = 0; // a fresh scan, also when parsed before
    opterr = 0; // the messages are ours
    for (;;) {
        int longIndex = -1;
        int option = getopt_long(argc, argv.data(), ":o:cqvh", kLongOptions, &longIndex);
        if (option == -1)
            break;
        switch (option) {
        case 'o':
            if (line.output)
                return UsageError("-o is given more than once");
            line.output = NamesStandardOutput(optarg) ? std::string_view("-") : std::string_view(optarg);
            break;
        case 'c':
            line.checkOnly = true;
            break;
        case 'q':
            quiet = true;
            break;
        case 'v':
            verbose = true;
            break;
        case kPreview:
            if (line.preview)
                return UsageError("--preview is given more than once");
            line.preview = true;
            if (optarg) {
                if (*optarg == '\0')
                    return UsageError("option '--preview=' needs a file name");
                line.previewPath = optarg;
            }
            break;
        case kStrictColumns:
            line.strictColumns = true;
            break;
        case kFatalWarnings:
            line.fatalWarnings = true;
            break;
        case kMaxWarnings:
            if (!ReadCount(optarg, line.maxWarnings))
                return UsageError("option '--max-warnings' needs a number, such as --max-warnings=50 (0 shows all)");
            break;
        case kMaxErrors:
            if (!ReadCount(optarg, line.maxErrors))
                return UsageError("option '--max-errors' needs a number, such as --max-errors=50 (0 tells all)");
            break;
        case kColor:
            if (!ReadColour(optarg, line.colour))
                return UsageError("option '--color' takes auto, always or never, such as --color=never");
            break;
        case 'h':
        case kHelp:
            line.form = CommandLine::Form::Help;
            return line;
        case kVersion:
            line.form = CommandLine::Form::Version;
            return line;
        case ':':
            return UsageError("option '" + std::string(argv[optind - 1]) + "' needs a file name");
        default:
            // A long option without a value given one, as --quiet=yes: getopt tells it by its short letter.
            if (std::string_view given = argv[optind - 1];
                optopt != 0 && given.starts_with("--") && given.find('=') != given.npos) {
                std::string_view name = given.substr(0, given.find('='));
                return UsageError("option '" + std::string(name) + "' takes no value: write " + std::string(name));
            }
            if (optopt != 0)
                return UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            return UsageError("unknown option '" + std::string(argv[optind - 1]) + "'");
        }
    }
    for (int i = optind; i < argc; ++i)
        line.inputs.emplace_back(argv[static_cast<std::size_t>(i)]);

    if (quiet && verbose)
        return UsageError("--quiet and --verbose exclude each other");
    if (line.inputs.empty())
        return UsageError("no input file");
    if (line.output && line.inputs.size() > 1)
        return UsageError("-o takes one input file only");
    // A netlist beside standard input has no folder to go to; --check writes none.
    if (!line.output && !line.checkOnly) {
        for (std::string_view input : line.inputs)
            if (input == "-")
                return UsageError("standard input (-) needs -o");
    }
    if (line.previewPath) {
        if (line.inputs.size() > 1)
            return UsageError("--preview=FILE takes one input file only");
        if (*line.previewPath == "-")
            return UsageError("the preview cannot go to standard output");
        if (line.output && std::filesystem::path(*line.output).lexically_normal() ==
                               std::filesystem::path(*line.previewPath).lexically_normal())
            return UsageError("--preview and -o name the same file");
    } else if (line.preview) {
        // "--preview ex.svg" meant the picture's file, which only "=" gives the option.
        for (std::string_view input : line.inputs) {
            if (input.size() > 4 && (input.ends_with(".svg") || input.ends_with(".SVG")))
                return UsageError("'" + std::string(input) + "' is taken as a file to convert; for the preview's "
                                  "file write --preview=" + std::string(input));
        }
        // Beside the netlist needs a netlist file to be beside.
        if (line.checkOnly)
            return UsageError("--preview with --check needs a file name: --preview=FILE");
        if (line.output == "-")
            return UsageError("--preview with -o - needs a file name: --preview=FILE");
    }
    line.verbosity = quiet     ? CommandLine::Verbosity::Quiet
                     : verbose ? CommandLine::Verbosity::Verbose
                               : CommandLine::Verbosity::Normal;
    return line;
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
