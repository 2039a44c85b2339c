// End-to-end runs with --preview: where the SVG file goes, what fails, and that the netlist stands.
#include "e2e/harness.hpp"
#include "e2e/small_boards.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using e2e::kBadBoard;
using e2e::kBoard;
using e2e::LegacyNetlist;

// The preview of kBoard: an SVG document whose caption names the netlist.
void ExpectPreview(const std::optional<std::string>& svg, const std::string& netlistName)
{
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<svg "));
    EXPECT_NE(svg->find("\"><title>GND</title>\r\n<rect "), std::string::npos);
    EXPECT_NE(svg->find("<title>U1-1, no copper layer named, x 1.000 y 2.000 mm</title>"), std::string::npos);
    EXPECT_NE(svg->find(">" + netlistName + ": 1 test record (0 through-hole, 1 surface), 1 net</text>"),
              std::string::npos);
    EXPECT_TRUE(svg->ends_with("</svg>\r\n"));
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> input;
    std::string expectedStderr;
    int expectedStatus;
    std::map<std::string, std::string> netlists;      // added netlists, by name
    std::map<std::string, std::string> previews;      // added previews, by name: the netlist name in the caption
};

TEST(Preview, WrittenBesideTheNetlistOrWhereNamed)
{
    const std::string boardNetlist = LegacyNetlist("board.ipc");
    // Only the backslash separates the title's file name.
    std::string outNetlist = LegacyNetlist("x.ipc");
    outNetlist.replace(outNetlist.find("x.ipc"), 5, "out/x.ipc");
    const Case cases[] = {
        {"--preview: board.svg beside board.ipc",
         {"--preview", "board.pcb"}, {{"board.pcb", kBoard}}, "", 0,
         {{"board.ipc", boardNetlist}}, {{"board.svg", "board.ipc"}}},
        {"beside the netlist -o names",
         {"--preview", "-o", "out/x.ipc", "board.pcb"}, {{"board.pcb", kBoard}, {"out/keep", ""}}, "", 0,
         {{"out/x.ipc", outNetlist}}, {{"out/x.svg", "out/x.ipc"}}},
        {"each file its own",
         {"--preview", "a.pcb", "b.pcb"}, {{"a.pcb", kBoard}, {"b.pcb", kBoard}}, "", 0,
         {{"a.ipc", LegacyNetlist("a.ipc")}, {"b.ipc", LegacyNetlist("b.ipc")}},
         {{"a.svg", "a.ipc"}, {"b.svg", "b.ipc"}}},
        {"--check with --preview=FILE writes the preview alone",
         {"-c", "--preview=p.svg", "board.pcb"}, {{"board.pcb", kBoard}}, "", 0, {}, {{"p.svg", "board.ipc"}}},
        {"a malformed file gives no preview",
         {"-q", "--preview", "bad.pcb"}, {{"bad.pcb", kBadBoard}}, "", 2, {}, {}},
        {"a preview that cannot be created fails the file before the netlist is put in place",
         {"--preview=sub", "board.pcb"}, {{"board.pcb", kBoard}, {"sub/keep", ""}},
         "circad2ipc: cannot create \"sub\": Is a directory\n", 1, {}, {}},
        {"a preview named as the netlist",
         {"--preview=./board.ipc", "board.pcb"}, {{"board.pcb", kBoard}},
         "circad2ipc: board.pcb: Not converted: the preview would replace the netlist \"board.ipc\"\n", 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchFolder folder;
        for (const auto& [name, bytes] : c.input) {
            fs::create_directories((folder.Path() / name).parent_path());
            folder.WriteFile(name, bytes);
        }
        auto expected = e2e::Snapshot(folder.Path());

        e2e::RunResult run = e2e::RunConverter(folder.Path(), c.args);

        if (c.expectedStatus == 2)
            EXPECT_NE(run.standardError.find("bad.pcb:5:25: error: "), std::string::npos);
        else
            EXPECT_EQ(run.standardError, c.expectedStderr);
        EXPECT_EQ(run.exitStatus, c.expectedStatus);
        EXPECT_EQ(run.standardOutput, "");
        auto after = e2e::Snapshot(folder.Path());
        for (const auto& [name, bytes] : c.netlists)
            expected[name] = bytes;
        for (const auto& [name, netlistName] : c.previews) {
            ExpectPreview(e2e::ReadBytesIfPresent(folder.Path() / name), netlistName);
            expected[name] = after[name];
        }
        EXPECT_EQ(after, expected);
    }
}

TEST(Preview, WithTheNetlistOnStandardOutput)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", kBoard);
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"-o", "-", "--preview=p.svg", "board.pcb"});
    e2e::ExpectRunWithoutBanner(run, LegacyNetlist("board.ipc"), 0);
    ExpectPreview(e2e::ReadBytesIfPresent(folder.Path() / "p.svg"), "board.ipc");
}

// Past a file-size limit the preview's writes fail as on a full disk: reported
// as a netlist's would be, and no part of it is left; nor is the netlist,
// smaller, which would have been put in place with it.
TEST(Preview, AWriteThatFailsLeavesNoPreview)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("board.pcb", kBoard);
    e2e::RunOptions limited;
    limited.limits.push_back({RLIMIT_FSIZE, 1000});
    e2e::RunResult run = e2e::RunConverter(folder.Path(), {"--preview", "board.pcb"}, limited);
    e2e::ExpectRunWithoutBanner(run, "", 1,
                                "circad2ipc: cannot write \"board.svg\": File too large\n");
    EXPECT_EQ((std::map<std::string, std::string>{{"board.pcb", kBoard}}), e2e::Snapshot(folder.Path()));
}

// The form kept for existing scripts never draws: its one argument is a path.
TEST(Preview, NeverInTheOneArgumentForm)
{
    e2e::ScratchFolder folder;
    folder.WriteFile("--preview", kBoard);
    e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"--preview"}), "--preview.ipc created successfully\n", 1);
    EXPECT_EQ(e2e::Snapshot(folder.Path()).size(), 2u);
}

} // namespace
