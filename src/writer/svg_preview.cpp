// The SVG preview: a survey for the extent, the components and the counts, then one shape per record, streamed.
#include "writer/svg_preview.hpp"

#include "text/text_builder.hpp"
#include "writer/chunks_on_two_threads.hpp"
#include "writer/preview_layout.hpp"
#include "writer/preview_picture.hpp"
#include "writer/preview_survey.hpp"

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>

namespace {

// A large set's pads are formatted in chunks on two threads, as the netlist's
// records are: each chunk by one thread, from the net of the record before it.
constexpr std::size_t kChunkRecords = 2048;
constexpr std::size_t kLeastRecordsForTwoThreads = 4 * kChunkRecords;
// Most pads fit in 128 bytes. None takes more than 4096: a net's group opened
// and closed, a ring, a path of numbers of 16 characters, and a title of
// names each byte of which is at most six characters (&quot;), in strict
// columns with the aliases and the true sizes besides (some 3,800 bytes at the most).
constexpr std::size_t kUsualPadBytes = 128;
constexpr std::size_t kMostPadBytes = 4096;

// False when no second thread could be had, and then nothing is written;
// otherwise adds the elements written.
bool WritePadsOnTwoThreads(TextOutput& output, const PadSet& pads, const PictureLayout& layout, bool padTitles,
                           const PreviewOf& netlist, std::size_t& elements)
{
    // Throws std::bad_alloc, before any thread is started.
    auto chunks = std::make_unique<RecordChunks<std::size_t>>(pads.Size(), kChunkRecords, kUsualPadBytes,
                                                              kMostPadBytes);
    return chunks->Run(
        [&](std::size_t first, std::size_t last, TextBuilder& text, std::size_t& chunkElements) {
            PictureWriter picture(text, layout, padTitles, netlist, TextOutput::kStoredLineEnd);
            if (first > 0)
                pads.VisitInOrder(first - 1, first, [&](const RoundedPad& pad) { picture.GoOnAfter(pad.net, 0); });
            pads.VisitInOrder(first, last, [&](const RoundedPad& pad) { picture.Record(pad); });
            chunkElements = picture.Elements();
        },
        [&](std::string_view bytes, std::size_t chunkElements) {
            output.WriteStored(bytes);
            elements += chunkElements;
        });
}

// The pads, by net, on two threads where the set is large and a thread can be had.
void WritePads(TextOutput& output, TextBuilder& text, PictureWriter& picture, const PadSet& pads,
               const PictureLayout& layout, bool padTitles, const PreviewOf& netlist)
{
    if (pads.Size() >= kLeastRecordsForTwoThreads) {
        text.Flush();
        std::size_t elements = 0;
        if (WritePadsOnTwoThreads(output, pads, layout, padTitles, netlist, elements)) {
            std::string_view lastNet;
            pads.VisitInOrder(pads.Size() - 1, pads.Size(), [&](const RoundedPad& pad) { lastNet = pad.net; });
            picture.GoOnAfter(lastNet, elements);
            return;
        }
    }
    pads.VisitInOrder([&](const RoundedPad& pad) { picture.Record(pad); });
}

// The caption: the name, 44 characters of words (more for strict columns)
// and three counts, and 22 and a count more for pads without a net.
std::size_t CaptionChars(std::size_t nameChars, std::size_t records, PadSet::Nets nets, bool strictColumns)
{
    std::size_t digits = 1;
    for (std::size_t most = records + nets.Total(); most >= 10; most /= 10)
        ++digits;
    const std::size_t words = 44 + (strictColumns ? PictureWriter::kStrictCaption.size() : 0) +
                              (nets.withoutNet != 0 ? 22 + digits : 0);
    return nameChars + words + 3 * digits;
}

// What the picture is drawn with, from the set and its survey.
struct PicturePlan {
    std::size_t through, surface;
    PadSet::Nets nets;
    PictureLayout layout;
    bool padTitles;
};

PicturePlan PlanOf(std::u32string_view fileName, const PadSet& pads, const Survey& survey, const PreviewOf& netlist)
{
    PicturePlan plan;
    plan.through = pads.Count(PadKind::Through);
    plan.surface = pads.Count(PadKind::Surface);
    plan.nets = pads.CountNets();
    plan.layout = PictureLayoutFor(
        survey, CaptionChars(fileName.size(), plan.through + plan.surface, plan.nets, netlist.strictColumns));
    // The pads' own titles go where they keep the file within what every viewer takes.
    const std::size_t withoutTitles = kFixedElements + 2 * survey.groups + survey.Components() + survey.drawn +
                                      survey.ringed + 2 * survey.undrawn;
    plan.padTitles = withoutTitles + survey.drawn <= kManyPreviewElements;
    return plan;
}

} // namespace

std::size_t NetColourIndex(std::string_view net)
{
    // FNV-1a: fixed, so a net keeps its colour from run to run.
    std::uint32_t hash = 2166136261u;
    for (char byte : net) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash % std::size(kNetColours);
}

struct PreviewSurvey::Held {
    Survey survey;
};

PreviewSurvey::PreviewSurvey(const PadSet& pads, const PreviewOf& netlist) : held_(new Held{SurveyOf(pads, netlist)})
{
}
PreviewSurvey::PreviewSurvey(PreviewSurvey&&) noexcept = default;
PreviewSurvey& PreviewSurvey::operator=(PreviewSurvey&&) noexcept = default;
PreviewSurvey::~PreviewSurvey() = default;

std::size_t WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                            const PreviewOf& netlist)
{
    return WriteSvgPreview(output, fileName, pads, PreviewSurvey(pads, netlist), netlist);
}

std::size_t WriteSvgPreview(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                            const PreviewSurvey& surveyed, const PreviewOf& netlist)
{
    const Survey& survey = surveyed.Get().survey;
    const PicturePlan plan = PlanOf(fileName, pads, survey, netlist);
    // The whole file goes through one builder, which hands the output its room whenever it is full.
    FixedText<16384> text(SinkOf<&TextOutput::Write>(output));
    PictureWriter picture(text, plan.layout, plan.padTitles, netlist);
    picture.Head();
    WritePads(output, text, picture, pads, plan.layout, plan.padTitles, netlist);
    picture.Labels(survey);
    picture.Tail(plan.through, plan.surface, plan.nets, fileName);
    text.Flush();
    return picture.Elements();
}

std::size_t SvgPreviewElements(std::u32string_view fileName, const PadSet& pads, const PreviewOf& netlist)
{
    const Survey survey = SurveyOf(pads, netlist);
    const PicturePlan plan = PlanOf(fileName, pads, survey, netlist);
    // The origin's cross and its legend entry are drawn only where it is in the frame.
    const std::size_t fixed = kFixedElements - (plan.layout.origin ? 0 : 3);
    // A group and its title for each named net, a group for each record without one.
    const std::size_t groups = 2 * plan.nets.named + plan.nets.withoutNet;
    return fixed + groups + survey.Components() + survey.drawn * (plan.padTitles ? 2 : 1) + survey.ringed +
           2 * survey.undrawn;
}
