// Two parts of the component section, each read by a reader of its own and joined, against one reader of both.
#include "diagnostics/diagnostics.hpp"
#include "pads/pad_set.hpp"
#include "platform/console.hpp"
#include "platform/text_input.hpp"
#include "reader/component_merge.hpp"
#include "reader/component_reader.hpp"
#include "reader/input_reader.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Counts as a failed expectation shows them; found by argument lookup, so beside the type.
static void PrintTo(const ComponentCounts& counts, std::ostream* out)
{
    std::ostream& stream = *out;
    stream << "components " << counts.components << ", unrecorded type " << counts.padsOfUnrecordedType
           << ", outside " << counts.padsOutsideComponents << ", without P1 " << counts.padsInComponentsWithoutP1
           << ", first not converted " << counts.firstPadNotConvertedLine << ", first zeroed "
           << counts.firstZeroedPadLine << ", open " << counts.openComponentLine << ", first wide";
    for (std::uint64_t line : counts.firstWideLine)
        stream << " " << line;
}

namespace {

// Lines read by a reader of their own into records of their own.
class Part {
public:
    // scale: the default unit in millimetres; told: the warnings go there, shown; none: counted only.
    Part(const std::string& lines, double scale, std::string* told, const ReadingStop& stop = {})
        : input_(TextInput::FromBytes(lines)), reader_(std::make_unique<InputReader>(input_)),
          console_(told ? *told : discarded_), diagnostics_(console_, "board.pcb")
    {
        if (!told)
            diagnostics_.HideWarnings();
        reader_->diagnostics = &diagnostics_;
        reading_ = std::make_unique<ComponentReader>(*reader_, scale, pads_);
        reading_->ReadLines(stop);
    }

    ComponentReader& Reading() { return *reading_; }
    // The lines read, the one stopped in front of not counted.
    std::uint64_t LinesRead() const { return reader_->lineNumber - 1; }
    // Pin and net of each record, in the order of insertion.
    std::vector<std::string> Records() const
    {
        std::vector<std::string> records;
        for (std::size_t insertion = 0; insertion < pads_.Size(); ++insertion) {
            PadSet::PinAndNet record = pads_.InsertedPinAndNet(insertion);
            records.push_back(std::string(record.pin) + "@" + std::string(record.net));
        }
        return records;
    }

private:
    TextInput input_;
    std::unique_ptr<InputReader> reader_; // the line buffer is large
    std::string discarded_;
    Console console_;
    Diagnostics diagnostics_;
    PadSet pads_;
    std::unique_ptr<ComponentReader> reading_;
};

// Merges later into first with nothing to do between the steps.
bool Merge(Part& first, Part& later)
{
    return MergeParts(first.Reading(), later.Reading(), first.LinesRead(), [] {});
}

// What one reader of the whole gives, or two readers joined.
struct Reading {
    ComponentCounts counts;
    std::vector<std::string> records;
    std::string told;
};

Reading OneReader(const std::string& lines, double scale)
{
    Reading reading;
    Part whole(lines, scale, &reading.told);
    reading.counts = whole.Reading().Finish();
    reading.records = whole.Records();
    return reading;
}

const std::string kWideNet = "A_NET_WIDER_THAN_ITS_COLUMNS";

struct MergeCase {
    const char* name;
    std::string first;
    std::string later;
    bool merges;
    double scale = 1.0;
};

// A case as test names and failures show it: by its name, not its bytes.
void PrintTo(const MergeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PartMerge : public testing::TestWithParam<MergeCase> {};

// Where the parts are joined, the counts, the records in order and the
// warnings are one reader's; where not, first is left to read later's lines.
TEST_P(PartMerge, GivesWhatOneReaderGives)
{
    const MergeCase& c = GetParam();
    Reading merged;
    Part first(c.first, c.scale, &merged.told);
    Part later(c.later, c.scale, nullptr);
    ASSERT_EQ(Merge(first, later), c.merges);
    if (!c.merges)
        return;
    merged.counts = first.Reading().Finish();
    merged.records = first.Records();
    const Reading one = OneReader(c.first + c.later, c.scale);
    EXPECT_EQ(merged.counts, one.counts);
    EXPECT_EQ(merged.records, one.records);
    EXPECT_EQ(merged.told, one.told);
}

const std::string kU1 = "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: GND\nEndComp::\n";
const std::string kR1 = "Component:: P1: R1\nPad:: Type: S1 Center: 5mm,2mm Pin: 1 Signal: VCC\n"
                        "Pad:: Type: T0 Center: 6mm,2mm Pin: 2\nEndComp::\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PartMerge,
    testing::Values(
        MergeCase{"clean parts", kU1, kR1 + "Component:: P1: C1\nPad:: Type: S1 Center: 7mm,2mm Signal: GND\n"
                                            "EndComp::\n",
                  true},
        MergeCase{"a component without P1 in front, ended by later's first line",
                  kU1 + "Component:: Name: X\nPad:: Type: S1 Center: 1mm,2mm Pin: 7 Signal: A\n", kR1, true},
        MergeCase{"the first wide net in netlist order is later's",
                  "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: Z_" + kWideNet + "\nEndComp::\n",
                  "Component:: P1: U2\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: " + kWideNet + "\nEndComp::\n",
                  true},
        MergeCase{"the first wide net in netlist order is first's",
                  "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: " + kWideNet + "\nEndComp::\n",
                  "Component:: P1: U2\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: Z_" + kWideNet + "\nEndComp::\n",
                  true},
        MergeCase{"pads not converted in later alone", kU1, kR1, true},
        MergeCase{"a length in a default unit of 0 in later alone",
                  "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: A\nEndComp::\n",
                  "Component:: P1: U2\nPad:: Type: S1 Center: 1,2mm Pin: 1 Signal: A\nEndComp::\n", true, 0.0},
        MergeCase{"later told a warning", kU1, "Component:: P1: R1\nEndComp::\nPad:: Type: S1 Center: 1mm,2mm\n",
                  false},
        MergeCase{"a reference of later's came before in first", kU1,
                  "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Pin: 2 Signal: B\nEndComp::\n", false},
        MergeCase{"a reference comes twice in later", kU1, kR1 + kR1, false},
        MergeCase{"first ends inside a component", "Component:: P1: U1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1\n", kR1,
                  false},
        MergeCase{"later ends inside a component", kU1, "Component:: P1: R1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1\n",
                  false},
        MergeCase{"later ends inside a component without P1", kU1,
                  kR1 + "Component:: Name: X\nPad:: Type: S1 Center: 1mm,2mm Pin: 1\n", false}),
    [](const testing::TestParamInfo<MergeCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// A part joined in turn behind two joined ones meets the references of both:
// the joined pin index holds the middle part's. The middle one stops in front
// of a component, as a second part asked to stop does, so records follow it.
TEST(PartMerge, TheJoinedPinIndexHoldsBothParts)
{
    const struct {
        const char* name;
        std::string third;
        bool merges;
    } cases[] = {
        {"a new reference", "Component:: P1: Q1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: A\nEndComp::\n", true},
        {"the first part's reference", kU1, false},
        {"the middle part's reference", kR1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string told;
        Part first(kU1, 1.0, &told);
        Part middle(kR1 + kU1, 1.0, nullptr, {{}, 1});
        Part third(c.third, 1.0, nullptr);
        const std::uint64_t middleLines = first.LinesRead();
        ASSERT_TRUE(MergeParts(first.Reading(), middle.Reading(), middleLines, [] {}));
        EXPECT_EQ(MergeParts(first.Reading(), third.Reading(), middleLines + middle.LinesRead(), [] {}), c.merges);
        EXPECT_EQ(told, "");
    }
}

// Boards cut at each of their Component:: lines: every joined cut counts,
// records and tells what one reader does. A count that the join leaves out is
// seen here as soon as a board has it behind a cut.
TEST(PartMerge, EveryCutOfABoardCountsAsOneReader)
{
    const struct {
        const char* name;
        std::string lines;
        double scale = 1.0;
    } boards[] = {
        {"pads of every fate",
         "Pad:: Type: T0 Center: 1mm,1mm\n" + kU1 + kR1 +
             "Component:: P1: W1\nPad:: Type: S1 Center: 1mm,2mm Pin: 1 Signal: Z_" + kWideNet +
             "\nPad:: Type: T3 Center: 1mm,2mm Pin: 2\nEndComp::\nComponent:: Name: X\nEndComp::\n"
             "Component:: P1: W2\nPad:: Type: S1 Center: 1mm,2mm Size: 1mm Hole: 0.5mm Pin: 123456789012 "
             "Signal: " + kWideNet + "\nPad:: Type: S2 Center: 1mm,2mm Signal: B\nEndComp::\n"
             "Component:: P1: W3\nPad:: Center: 1mm,2mm Pin: 3 Signal: C\nEndComp::\n"},
        {"lengths in a default unit of 0",
         kU1 + "Component:: P1: Z1\nPad:: Type: S1 Center: 1,2mm Pin: 1 Signal: Z\nEndComp::\n" + kR1 +
             "Component:: P1: Z2\nPad:: Type: S1 Center: 1mm,2 Pin: 1 Signal: Z\nEndComp::\n",
         0.0},
    };
    for (const auto& board : boards) {
        SCOPED_TRACE(board.name);
        const Reading one = OneReader(board.lines, board.scale);
        std::uint64_t joined = 0;
        for (std::size_t cut = board.lines.find("\nComponent::"); cut != std::string::npos;
             cut = board.lines.find("\nComponent::", cut + 1)) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut + 1));
            Reading merged;
            Part first(board.lines.substr(0, cut + 1), board.scale, &merged.told);
            Part later(board.lines.substr(cut + 1), board.scale, nullptr);
            if (!Merge(first, later))
                continue;
            ++joined;
            merged.counts = first.Reading().Finish();
            merged.records = first.Records();
            EXPECT_EQ(merged.counts, one.counts);
            EXPECT_EQ(merged.records, one.records);
            EXPECT_EQ(merged.told, one.told);
        }
        // Not a board whose every cut is refused.
        EXPECT_GT(joined, 0u);
    }
}

} // namespace
