// Telling the command-line forms apart, and every usage error of the conventional one.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Form = CommandLine::Form;
using Verbosity = CommandLine::Verbosity;

// The program name goes in front as the first argument, as a real command line has it, so the
// cases list only what follows it.
CommandLine Parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "circad2ipc");
    return ParseCommandLine(arguments);
}

// With exactly one argument, anything but an exact --help or --version is the legacy form and is
// taken as the path itself, even when it looks like an option ("-o", "-h", "--", "--preview");
// with no argument the form is legacy with no input.
TEST(CommandLine, OneArgumentIsAlwaysAPathButForHelpAndVersion)
{
    struct Case {
        const char* argument;
        Form form;
    };
    const Case cases[] = {
        {"board.pcb", Form::Legacy}, {"-o", Form::Legacy},     {"-", Form::Legacy},
        {"--", Form::Legacy},        {"-help", Form::Legacy},  {"./--help", Form::Legacy},
        {"--help", Form::Help},      {"--version", Form::Version}, {"--preview", Form::Legacy},
        {"-h", Form::Legacy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        CommandLine line = Parse({c.argument});
        EXPECT_EQ(line.form, c.form);
        // Inputs are checked only in the legacy form, where the one argument must come back
        // unchanged as the only input.
        if (c.form == Form::Legacy) {
            EXPECT_EQ(line.inputs, std::vector<std::string_view>{c.argument});
        }
    }
    CommandLine none = Parse({});
    EXPECT_EQ(none.form, Form::Legacy);
    EXPECT_TRUE(none.inputs.empty());
}

// Two or more arguments give the conventional form, with no output, no check and normal verbosity
// unless an option says otherwise.
TEST(CommandLine, OptionsAndFiles)
{
    CommandLine line = Parse({"a.pcb", "b.pcb"});
    EXPECT_EQ(line.form, Form::Conventional);
    EXPECT_EQ(line.inputs, (std::vector<std::string_view>{"a.pcb", "b.pcb"}));
    EXPECT_FALSE(line.output);
    EXPECT_FALSE(line.checkOnly);
    EXPECT_EQ(line.verbosity, Verbosity::Normal);

    // "-cq" bundles -c and -q; "--" ends the options, so "-x.pcb" is taken as a file.
    line = Parse({"-cq", "--", "-x.pcb"});
    EXPECT_EQ(line.form, Form::Conventional);
    EXPECT_TRUE(line.checkOnly);
    EXPECT_EQ(line.verbosity, Verbosity::Quiet);
    EXPECT_EQ(line.inputs, std::vector<std::string_view>{"-x.pcb"});

    // Options may follow the files; the long forms take "=" or the next argument.
    for (std::vector<const char*> arguments : {
             // In each of these, "-" is standard input, allowed here because -o names an output.
             std::vector<const char*>{"-", "-o", "out.ipc"},
             std::vector<const char*>{"--output=out.ipc", "-"},
             std::vector<const char*>{"--output", "out.ipc", "--verbose", "-"},
         }) {
        line = Parse(arguments);
        EXPECT_EQ(line.form, Form::Conventional);
        EXPECT_EQ(line.output, "out.ipc");
        EXPECT_EQ(line.inputs, std::vector<std::string_view>{"-"});
    }
    // line still holds the last case of the loop, the only one with --verbose.
    EXPECT_EQ(line.verbosity, Verbosity::Verbose);

    // A bare --preview asks for a preview without naming its file.
    line = Parse({"--preview", "a.pcb", "b.pcb"});
    EXPECT_TRUE(line.preview);
    EXPECT_FALSE(line.previewPath);
    EXPECT_FALSE(Parse({"a.pcb", "b.pcb"}).preview);
    EXPECT_TRUE(Parse({"--strict-columns", "a.pcb"}).strictColumns);
    EXPECT_FALSE(Parse({"a.pcb", "b.pcb"}).strictColumns);
    // The file only with "=": the next argument stays an input.
    line = Parse({"-c", "--preview=p.svg", "a.pcb"});
    EXPECT_EQ(line.previewPath, "p.svg");
    EXPECT_EQ(line.inputs, std::vector<std::string_view>{"a.pcb"});
    // "-o -" sends the records to standard output, which a preview file does not conflict with.
    EXPECT_EQ(Parse({"-o", "-", "--preview=p.svg", "a.pcb"}).form, Form::Conventional);

    EXPECT_EQ(Parse({"--", "board.pcb"}).inputs, std::vector<std::string_view>{"board.pcb"});
    // --help wins over any other argument, whether it comes after an option, as -h before a file,
    // or bundled as "-ch".
    EXPECT_EQ(Parse({"-v", "--help"}).form, Form::Help);
    EXPECT_EQ(Parse({"-h", "board.pcb"}).form, Form::Help);
    EXPECT_EQ(Parse({"-ch", "board.pcb"}).form, Form::Help);
    // --check writes nothing, so standard input needs no -o there.
    line = Parse({"--check", "-"});
    EXPECT_EQ(line.form, Form::Conventional);
    EXPECT_EQ(line.inputs, std::vector<std::string_view>{"-"});
    // --version also wins when a file follows it.
    EXPECT_EQ(Parse({"--version", "board.pcb"}).form, Form::Version);
}

// Each option in its short, long, "=", next-argument and shortened forms, each case checked
// against the defaults with one field changed.
TEST(CommandLine, EveryOptionInItsForms)
{
    struct Case {
        std::vector<const char*> arguments;
        CommandLine expected;
    };
    // with gives the expected line for "a.pcb" alone, in the conventional form, and lets the case
    // change the one field its option sets.
    auto with = [](auto set) {
        CommandLine line;
        line.form = Form::Conventional;
        line.inputs = {"a.pcb"};
        set(line);
        return line;
    };
    // Notable cases: "/dev/stdout" is stored as "-"; "--output=" is accepted as an empty name;
    // "-oo.ipc" takes the value attached to the letter; "--out", "--verb", "--prev", "--strict",
    // "--max-e", "--vers" and "--he" are shortenings that name one option only; --version and
    // --help given with a file still win.
    const Case cases[] = {
        {{"-o", "o.ipc", "a.pcb"}, with([](CommandLine& l) { l.output = "o.ipc"; })},
        {{"--output=/dev/stdout", "a.pcb"}, with([](CommandLine& l) { l.output = "-"; })},
        {{"--output=", "a.pcb"}, with([](CommandLine& l) { l.output = ""; })},
        {{"--out=o.ipc", "a.pcb"}, with([](CommandLine& l) { l.output = "o.ipc"; })},
        {{"-oo.ipc", "a.pcb"}, with([](CommandLine& l) { l.output = "o.ipc"; })},
        {{"--check", "a.pcb"}, with([](CommandLine& l) { l.checkOnly = true; })},
        {{"-q", "a.pcb"}, with([](CommandLine& l) { l.verbosity = Verbosity::Quiet; })},
        {{"--verb", "a.pcb"}, with([](CommandLine& l) { l.verbosity = Verbosity::Verbose; })},
        {{"--preview", "a.pcb"}, with([](CommandLine& l) { l.preview = true; })},
        {{"--prev=p.svg", "a.pcb"}, with([](CommandLine& l) {
             l.preview = true;
             l.previewPath = "p.svg";
         })},
        {{"--strict", "a.pcb"}, with([](CommandLine& l) { l.strictColumns = true; })},
        {{"--fatal-warnings", "a.pcb"}, with([](CommandLine& l) { l.fatalWarnings = true; })},
        {{"--max-warnings", "0", "a.pcb"}, with([](CommandLine& l) { l.maxWarnings = 0; })},
        {{"--max-errors=999999999", "a.pcb"}, with([](CommandLine& l) { l.maxErrors = 999999999; })},
        {{"--max-e=7", "a.pcb"}, with([](CommandLine& l) { l.maxErrors = 7; })},
        {{"--color", "always", "a.pcb"}, with([](CommandLine& l) { l.colour = CommandLine::Colour::Always; })},
        {{"--color=never", "a.pcb"}, with([](CommandLine& l) { l.colour = CommandLine::Colour::Never; })},
        {{"--vers", "a.pcb"}, [] {
             CommandLine l;
             l.form = Form::Version;
             return l;
         }()},
        {{"--he", "a.pcb"}, [] {
             CommandLine l;
             l.form = Form::Help;
             return l;
         }()},
    };
    // For the help and version forms only the form and the absence of a usage error are compared;
    // every field is compared for the conventional form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        CommandLine line = Parse(c.arguments);
        EXPECT_EQ(line.form, c.expected.form);
        EXPECT_EQ(line.usageError, "");
        if (c.expected.form != Form::Conventional)
            continue;
        EXPECT_EQ(line.inputs, c.expected.inputs);
        EXPECT_EQ(line.output, c.expected.output);
        EXPECT_EQ(line.checkOnly, c.expected.checkOnly);
        EXPECT_EQ(line.preview, c.expected.preview);
        EXPECT_EQ(line.previewPath, c.expected.previewPath);
        EXPECT_EQ(line.strictColumns, c.expected.strictColumns);
        EXPECT_EQ(line.verbosity, c.expected.verbosity);
        EXPECT_EQ(line.fatalWarnings, c.expected.fatalWarnings);
        EXPECT_EQ(line.maxWarnings, c.expected.maxWarnings);
        EXPECT_EQ(line.maxErrors, c.expected.maxErrors);
        EXPECT_EQ(line.colour, c.expected.colour);
    }
}

// Every case gives the usage-error form and exactly this message.
TEST(CommandLine, UsageErrors)
{
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    // Notable cases: in "-cx" the message names the bundled letter as "-x"; "--colour" is unknown,
    // only "--color" exists; 999999999 is accepted above but 1234567890 is not; "--max-errors" and
    // "--color" with no next argument give the file-name message; "--ver", "--c" and "--max" each
    // begin more than one option and so are unknown; "--qu" and "--verb" resolve to their options
    // and then conflict.
    const Case cases[] = {
        {{"-x", "board.pcb"}, "unknown option '-x'"},
        {{"-cx", "board.pcb"}, "unknown option '-x'"},
        {{"--colour", "board.pcb"}, "unknown option '--colour'"},
        {{"board.pcb", "-o"}, "option '-o' needs a file name"},
        {{"board.pcb", "--output"}, "option '--output' needs a file name"},
        {{"-o", "x.ipc", "a.pcb", "b.pcb"}, "-o takes one input file only"},
        {{"-o", "x.ipc", "-o", "y.ipc", "a.pcb"}, "-o is given more than once"},
        {{"a.pcb", "-"}, "standard input (-) needs -o"},
        {{"-q", "-v"}, "--quiet and --verbose exclude each other"},
        {{"-c", "--"}, "no input file"},
        {{"-o", "out.ipc"}, "no input file"},
        {{"--preview=p.svg", "a.pcb", "b.pcb"}, "--preview=FILE takes one input file only"},
        {{"--preview", "--preview=p.svg", "a.pcb"}, "--preview is given more than once"},
        {{"--preview=", "a.pcb"}, "option '--preview=' needs a file name"},
        {{"--preview=-", "a.pcb"}, "the preview cannot go to standard output"},
        {{"-o", "out/x.svg", "--preview=out/./x.svg", "a.pcb"}, "--preview and -o name the same file"},
        {{"--preview", "-c", "a.pcb"}, "--preview with --check needs a file name: --preview=FILE"},
        {{"--preview", "-o", "-", "a.pcb"}, "--preview with -o - needs a file name: --preview=FILE"},
        {{"--preview", "ex.svg"},
         "'ex.svg' is taken as a file to convert; for the preview's file write --preview=ex.svg"},
        // An option that takes a value, given none or an empty one.
        {{"a.pcb", "--max-errors"}, "option '--max-errors' needs a file name"},
        {{"a.pcb", "--color"}, "option '--color' needs a file name"},
        {{"--max-warnings=", "a.pcb"}, "option '--max-warnings' needs a number, such as --max-warnings=50 (0 shows all)"},
        {{"--max-errors=", "a.pcb"}, "option '--max-errors' needs a number, such as --max-errors=50 (0 tells all)"},
        {{"--max-errors=1234567890", "a.pcb"}, "option '--max-errors' needs a number, such as --max-errors=50 (0 tells all)"},
        {{"--max-warnings", "x", "a.pcb"}, "option '--max-warnings' needs a number, such as --max-warnings=50 (0 shows all)"},
        {{"--color=", "a.pcb"}, "option '--color' takes auto, always or never, such as --color=never"},
        {{"--color=Never", "a.pcb"}, "option '--color' takes auto, always or never, such as --color=never"},
        // An option that takes none, given one.
        {{"--quiet=yes", "a.pcb"}, "option '--quiet' takes no value: write --quiet"},
        {{"--strict-columns=1", "a.pcb"}, "option '--strict-columns' takes no value: write --strict-columns"},
        // A shortened long option names one option or none.
        {{"--ver", "a.pcb"}, "unknown option '--ver'"},
        {{"--c", "a.pcb"}, "unknown option '--c'"},
        {{"--max", "1", "a.pcb"}, "unknown option '--max'"},
        {{"--qu", "--verb", "a.pcb"}, "--quiet and --verbose exclude each other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CommandLine line = Parse(c.arguments);
        EXPECT_EQ(line.form, Form::UsageError);
        EXPECT_EQ(line.usageError, c.error);
    }
}

// The help text must stay under 40 lines and 80 columns a line and name every option; "--  " with
// its two spaces finds the entry for "--" itself rather than the start of a long option.
TEST(CommandLine, HelpFitsAScreenAndNamesEveryOption)
{
    std::size_t lines = 0;
    // Lines are counted by their line feeds.
    for (char c : kHelpText)
        lines += c == '\n';
    EXPECT_LT(lines, 40u);
    for (const char* option : {"--output", "--check", "--quiet", "--verbose", "--preview", "--strict-columns",
                               "--fatal-warnings", "--max-warnings=N", "--color=WHEN", "--max-errors=N", "--help", "--version", "-o,", "-c,", "-q,", "-v,", "-h,", "--  "})
        EXPECT_NE(kHelpText.find(option), std::string_view::npos) << option;
    std::size_t lineStart = 0;
    // Each line is measured from after one line feed to the next, so text after the last line feed
    // is not measured.
    for (std::size_t end = kHelpText.find('\n'); end != std::string_view::npos;
         lineStart = end + 1, end = kHelpText.find('\n', lineStart))
        EXPECT_LT(end - lineStart, 80u) << kHelpText.substr(lineStart, end - lineStart);
    // The version text must begin with the program name and a major version of 1.
    EXPECT_TRUE(kVersionText.starts_with("circad2ipc 1."));
}

} // namespace
