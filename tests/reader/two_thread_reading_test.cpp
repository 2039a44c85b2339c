// A file read on two threads, cut at any of its Component:: lines, tells exactly what one thread tells.
#include "app/run_driver.hpp"
#include "e2e/harness.hpp"
#include "platform/disk_file_system.hpp"
#include "platform/progress_line.hpp"
#include "reader/board_reader.hpp"
#include "reader/component_section.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Everything a run leaves behind that two runs must agree on: the exit status, both console texts,
// and the bytes of each output file, or nullopt when that file was not written. The defaulted ==
// compares all five members, so a differing preview fails a comparison just as a differing message
// does.
struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
    std::optional<std::string> netlist;
    std::optional<std::string> preview;

    bool operator==(const Outcome&) const = default;
};

// Prints only the sizes of netlist and preview, since their bytes can be long. Status and both
// console texts are printed whole, so a failing EXPECT_EQ shows which messages differ.
std::ostream& operator<<(std::ostream& stream, const Outcome& run)
{
    return stream << "status " << run.status << "\nstdout:\n"
                  << run.out << "stderr:\n"
                  << run.err << "netlist: " << (run.netlist ? std::to_string(run.netlist->size()) + " bytes" : "none")
                  << ", preview: " << (run.preview ? std::to_string(run.preview->size()) + " bytes" : "none");
}

// Converts board with options; parts adds how many second parts were merged.
Outcome Convert(const fs::path& board, const std::vector<std::string>& options, SectionCut cut,
                std::uint64_t* parts = nullptr)
{
    // The counter pointer travels inside the cut, so one counter passed to several calls keeps
    // adding up across all of them.
    cut.partsMerged = parts;
    // The outputs sit next to the board as .ipc and .svg. Removing them first makes a run that
    // writes nothing read back as nullopt, instead of as the previous run's stale file, which
    // could hide a difference.
    const fs::path netlist = fs::path(board).replace_extension(".ipc");
    const fs::path preview = fs::path(board).replace_extension(".svg");
    fs::remove(netlist);
    fs::remove(preview);
    // args has the shape of argv: the program name, then the options, then the board path. Its
    // pointers point into options and path, which both live until RunDriver returns.
    std::vector<const char*> args = {"circad2ipc"};
    for (const std::string& option : options)
        args.push_back(option.c_str());
    const std::string path = board.string();
    args.push_back(path.c_str());
    Outcome run;
    Console out(run.out);
    Console err(run.err);
    DiskFileSystem disk;
    run.status = RunDriver(args, out, err, disk, cut);
    // Reads a whole file in binary, so CR bytes are compared exactly as written. A file that does
    // not exist gives nullopt.
    auto read = [](const fs::path& path) -> std::optional<std::string> {
        if (!fs::exists(path))
            return std::nullopt;
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    run.netlist = read(netlist);
    run.preview = read(preview);
    return run;
}

// No record lines, only long lines read past: the first thread's first read of
// the file (a block of 1 MiB) ends in them, so a cut can fall on every line behind.
std::string Filler()
{
    std::string filler;
    // Each line is 7 + 4000 + 1 = 4008 bytes. The loop stops at the first size of at least 1 MiB +
    // 4096 = 1052672, which takes 263 lines and 1054104 bytes, so the filler runs past the first
    // block by more than a whole line.
    const std::string line = "Note:: " + std::string(4000, 'x') + "\n";
    while (filler.size() < (std::size_t{1} << 20) + 4096)
        filler += line;
    return filler;
}

// With empty options, each test runs the board with no options and with "-v --". defaultUnit is
// written into the header's Units:: line.
struct Board {
    const char* name;
    std::string lines; // behind the header and the filler
    std::vector<std::string> options = {};
    const char* defaultUnit = "1mm"; // the header's
};

// end follows every line, the last included, so the text can be joined to more lines directly.
std::string Lines(std::initializer_list<const char*> lines, const char* end = "\n")
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + end;
    return text;
}

// Four components that read without errors. They mix the pad types T0 and T3, which the boards
// below treat as passed over, with recorded types, and add one pad without Pin:, long signal names
// and a five-digit pin.
const char* const kClean[] = {
    "Component:: P1: U1",
    "Pad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: GND",
    "Pad:: Type: T0 Center: 1mm,2mm Pin: 2 Signal: GND",
    "Pad:: Type: T1 Center: 3mm,2mm Size: 1mm Hole: 0.5mm Pin: 3 Signal: A_NET_WIDER_THAN_ITS_COLUMNS",
    "EndComp::",
    "Component:: P1: R1",
    "Pad:: Type: S1 Center: 5mm,2mm Signal: VCC",
    "Pad:: Type: S1 Center: 6mm,2mm",
    "EndComp::",
    "Component:: P1: C1",
    "Pad:: Type: S2 Center: 7mm,2mm Pin: 1 Signal: AN_EARLIER_NET_WIDER_THAN_ITS_COLUMNS",
    "Pad:: Type: T3 Center: 7mm,2mm Pin: 2 Signal: GND",
    "EndComp::",
    "Component:: P1: C2",
    "Pad:: Type: S1 Center: 8mm,2mm Pin: 12345 Signal: GND",
    "EndComp::",
};

// Takes end like Lines does, so the CR LF board can reuse the same records.
std::string CleanLines(const char* end = "\n")
{
    std::string text;
    for (const char* line : kClean)
        text += std::string(line) + end;
    return text;
}

std::vector<Board> Boards()
{
    // Six identical pad lines outside any component. Placed at three spots in one board, they give
    // warnings of one kind before and behind every cut.
    std::string tenOutside;
    for (int pad = 0; pad < 6; ++pad)
        tenOutside += "Pad:: Type: S1 Center: 1mm,1mm Pin: 1 Signal: N\n";
    // For "the end-of-text mark in the middle", one thread reads nothing past 0x1A, yet cuts are
    // still taken at the Component:: lines behind it, and those runs must tell the same. The two
    // boards with "0.001" pass it as the header's default unit.
    return {
        {"clean", CleanLines()},
        {"clean with strict columns", CleanLines(), {"--strict-columns", "-v", "--"}},
        {"clean with the preview, which visits the records as they came", CleanLines(), {"--preview", "-v", "--"}},
        {"CR LF line ends and a lone CR", CleanLines("\r\n") + "Note:: a\rlone CR\r\n" + CleanLines("\r\n")},
        {"malformed parameters on both sides",
         Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mil,2mm Pin: 1", "EndComp::", "Component:: P1: U2",
                "Pad:: Type: S1 Center: 1mm,2mm Pin: 1", "EndComp::", "Component:: P1: U3 Rotation: 1,2",
                "Pad:: Type: S9 Center: 1mm Pin: 1", "EndComp::", "Component:: P1: U4",
                "Pad:: Type: S9 Center: 1mm,2mm Pin: 1", "EndComp::"})},
        {"warnings of one kind beyond the cap, on both sides",
         tenOutside + CleanLines() + tenOutside + "Component:: P1: U9\nPad:: Type: S1 Center: 1mm,1mm Pin: 1 Hol: 1\n"
                                                  "EndComp::\n" + tenOutside},
        {"a pin on two nets across the cut",
         Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 7 Signal: A", "EndComp::"}) + CleanLines() +
             Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 7 Signal: B", "EndComp::"})},
        {"a pin on two nets between a component taken over and one read on behind it",
         CleanLines() + Lines({"Component:: P1: X1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: A", "EndComp::",
                               "Component:: P1: Y1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: A", "EndComp::",
                               "Component:: P1: X1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: B",
                               "EndComp::"})},
        {"a pin named as the generated name of a pad of its reference across the cut",
         Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mm,2mm Signal: A", "EndComp::"}) + CleanLines() +
             Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mm,2mm Pin: .001 Signal: B", "EndComp::"}),
         {"--strict-columns", "--"}},
        {"pins named like generated ones, of other references, on both sides",
         Lines({"Component:: P1: U8", "Pad:: Type: S1 Center: 1mm,2mm Pin: .001 Signal: A", "EndComp::"}) +
             CleanLines() +
             Lines({"Component:: P1: U9", "Pad:: Type: S1 Center: 1mm,2mm Signal: B",
                    "Pad:: Type: S1 Center: 1mm,2mm Pin: .003 Signal: B", "EndComp::", "Component:: P1: U8",
                    "Pad:: Type: S1 Center: 1mm,2mm Pin: .003 Signal: A", "Pad:: Type: S1 Center: 1mm,2mm Signal: A",
                    "EndComp::"}),
         {"--strict-columns", "--"}},
        {"a reference on both sides without a conflict",
         Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 7 Signal: A", "EndComp::"}) + CleanLines() +
             Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 8 Signal: B", "EndComp::"})},
        {"a component without EndComp:: and one without P1",
         Lines({"Component:: P1: U1", "Pad:: Type: S1 Center: 1mm,2mm Pin: 7 Signal: A", "Component:: P1: U2",
                "Pad:: Type: S1 Center: 1mm,2mm Pin: 7 Signal: A", "EndComp::", "Component:: Name: X",
                "Pad:: Type: S1 Center: 1mm,2mm Pin: 7 Signal: A", "Component:: P1: U3",
                "Pad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: A", "EndComp::", "Component:: Name: Y"})},
        {"the end-of-text mark in the middle", CleanLines() + "\x1A" + CleanLines()},
        // Told at the last line, which the reading taken over counts on from the cut.
        {"no pad at all, told at the input's last line",
         Lines({"Component:: P1: U1", "EndComp::", "Component:: P1: U2", "EndComp::", "Component:: P1: U3",
                "EndComp::"})},
        {"no pad at all, the last line without its line feed",
         Lines({"Component:: P1: U1", "EndComp::", "Component:: P1: U2", "EndComp::"}) + "Note:: the end"},
        // The conventional form fails the file at the first pad with a length in it, whichever part holds it.
        {"a default unit of 0, used behind the cut",
         CleanLines() + Lines({"Component:: P1: Z1", "Pad:: Type: S1 Center: 1,2mm Pin: 1 Signal: Z", "EndComp::"}),
         {}, "0.001"},
        {"a default unit of 0, used on both sides",
         Lines({"Component:: P1: Z1", "Pad:: Type: S1 Center: 1mm,2mm Size: 1 Pin: 1 Signal: Z", "EndComp::"}) +
             CleanLines() +
             Lines({"Component:: P1: Z2", "Pad:: Type: S1 Center: 1,2mm Pin: 1 Signal: Z", "EndComp::"}),
         {}, "0.001"},
        {"no pad converted, all passed over behind the cut",
         Lines({"Component:: P1: U1", "Pad:: Type: T0 Center: 1mm,2mm Pin: 1", "EndComp::", "Component:: P1: U2",
                "Pad:: Type: T3 Center: 1mm,2mm Pin: 1", "EndComp::"})},
    };
}

// The raw offsets of the Component:: lines of lines, in a file that begins with prefix.
std::vector<std::uint64_t> ComponentLineOffsets(const std::string& prefix, const std::string& lines)
{
    std::vector<std::uint64_t> offsets;
    // The search starts at prefix.size() - 1, the filler's last '\n', so a Component:: line
    // standing first in lines is found. +1 turns the newline's offset into the line's first byte:
    // a prefix of N bytes gives a first offset of N. Component:: counts only right behind a '\n',
    // so the one directly after 0x1A is never offered as a cut.
    const std::string file = prefix + lines;
    for (std::size_t at = file.find("\nComponent::", prefix.size() - 1); at != std::string::npos;
         at = file.find("\nComponent::", at + 1))
        offsets.push_back(at + 1);
    return offsets;
}

// Compares every two-thread run with the one-thread run of the same board and options.
TEST(TwoThreadReading, EveryCutTellsWhatOneThreadTells)
{
    const std::string filler = Filler();
    const SectionCut oneThread{UINT64_MAX, 0, UINT64_MAX};
    std::uint64_t takenOver = 0;
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        // Only the header's default unit varies per board. The filler follows it, so every cut
        // lies beyond the first 1 MiB block.
        const std::string prefix = "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: " +
                                   std::string(board.defaultUnit) + "\n" + filler;
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", prefix + board.lines);
        const fs::path path = folder.Path() / "board.pcb";
        // A board that has its own options runs only with them; all other boards run in both
        // forms.
        std::vector<std::vector<std::string>> forms = {{}, {"-v", "--"}};
        if (!board.options.empty())
            forms = {board.options};
        for (const std::vector<std::string>& options : forms) {
            SCOPED_TRACE(options.empty() ? "one argument" : options.front());
            // The one-thread outcome is computed once per form and shared by all cuts and both
            // stop counts.
            const Outcome expected = Convert(path, options, oneThread);
            for (std::uint64_t cut : ComponentLineOffsets(prefix, board.lines)) {
                // Read to its end, and stopped in front of its second Component:: line.
                for (std::uint64_t stopsAfter : {UINT64_MAX, std::uint64_t{1}}) {
                    SCOPED_TRACE("cut at byte " + std::to_string(cut) + ", the second part stops after " +
                                 std::to_string(stopsAfter) + " Component:: lines");
                    // takenOver collects counts over every board, form and cut, and is checked
                    // only after the loops.
                    EXPECT_EQ(Convert(path, options, {0, cut, stopsAfter}, &takenOver), expected);
                }
            }
        }
    }
    // The clean boards are read on two threads indeed.
    EXPECT_GT(takenOver, 0u);
}

// What a progress line is told while the board is read: the bytes counted
// against the file's size, and the phase the reading left it in.
struct Told {
    // bytes comes from the progress line's read counter, size from the file's regular size, phase
    // from the line's current phase once reading ends.
    std::uint64_t bytes = 0;
    std::uint64_t size = 0;
    std::string phase;
};

Told ReadWithProgress(const fs::path& board, const SectionCut& cut)
{
    std::string drawn, printed;
    Console terminal(drawn);
    Console other(printed);
    ProgressLine progress(terminal, other);
    FileResult<TextInput> input = TextInput::Open(board.string());
    if (!input)
        throw std::runtime_error("cannot open " + board.string());
    // The counter is hooked in before the reader reads anything, so every byte read is counted.
    input->CountReadsIn(progress.BytesRead());
    progress.Phase("reading", input->RegularFileSize());
    auto reader = std::make_unique<InputReader>(*input);
    reader->progress = &progress;
    reader->sectionCut = cut;
    PadSet pads;
    // Swallowing the exception lets boards with malformed parameters still return their counts.
    // The one-thread run stops in the same place, so the two counts stay comparable.
    try {
        ReadBoard(*reader, pads);
    } catch (const std::exception&) {
        // A malformed parameter ends the reading here, as it does in a run.
    }
    return {progress.BytesRead().load(), input->RegularFileSize(), std::string(progress.CurrentPhase())};
}

// The line counts what both threads read, each byte once, as one thread counts
// it: never stalled at the cut, never past the end. Where the second thread
// sorts its records (it reads to the end, and the first waits for it), the
// line says so.
TEST(TwoThreadReading, ProgressCountsEachByteOnceAndTellsTheSorting)
{
    // This test always writes 1mm as the default unit, so the "0.001" boards are read here under
    // 1mm.
    const std::string prefix =
        "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n" + Filler();
    const SectionCut oneThread{UINT64_MAX, 0, UINT64_MAX};
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", prefix + board.lines);
        const fs::path path = folder.Path() / "board.pcb";
        // Read alone, the phase is left at "reading"; no sorting phase is shown.
        const Told alone = ReadWithProgress(path, oneThread);
        EXPECT_EQ(alone.phase, "reading");
        for (std::uint64_t cut : ComponentLineOffsets(prefix, board.lines)) {
            for (std::uint64_t stopsAfter : {UINT64_MAX, std::uint64_t{1}}) {
                SCOPED_TRACE("cut at byte " + std::to_string(cut) + ", the second part stops after " +
                             std::to_string(stopsAfter) + " Component:: lines");
                // Only this test passes true as the cut's fourth field.
                const Told told = ReadWithProgress(path, {0, cut, stopsAfter, true});
                // Equal counts mean bytes read by both parts were neither counted twice nor left
                // out around the cut.
                EXPECT_EQ(told.bytes, alone.bytes);
                EXPECT_LE(told.bytes, told.size);
                // A clean board's second part, read to its end, sorts while the first does.
                if (std::string_view(board.name) == "clean" && stopsAfter == UINT64_MAX) {
                    EXPECT_EQ(told.phase, "sorting");
                }
            }
        }
        // The count reaching the file's size is asserted only for the clean board; the other
        // boards are only held to what one thread counts.
        if (std::string_view(board.name) == "clean") {
            EXPECT_EQ(alone.bytes, alone.size);
        }
    }
}

} // namespace
