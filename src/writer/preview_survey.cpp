// The survey of the records for the picture: counts, the least side, the components and the extent, in two halves.
#include "writer/preview_survey.hpp"

#include "platform/page_mapping.hpp"
#include "writer/halves_on_two_threads.hpp"
#include "writer/preview_shape.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <unordered_map>

// The memory of the survey's components and of the maps that find them, for
// each half of the records: huge pages, as many small ones would be filled a
// page fault each, given back all at once with the survey. Beyond
// bytesPerRecord bytes a record, or where it is 0, the heap serves.
class SurveyMemory {
public:
    SurveyMemory(std::size_t firstRecords, std::size_t secondRecords, std::size_t bytesPerRecord)
        : first_(firstRecords, bytesPerRecord), second_(secondRecords, bytesPerRecord)
    {
    }

    std::pmr::memory_resource* First() { return &*first_.resource; }
    std::pmr::memory_resource* Second() { return &*second_.resource; }

private:
    struct Arena {
        Arena(std::size_t records, std::size_t bytesPerRecord)
        {
            if (bytesPerRecord == 0) {
                resource.emplace();
                return;
            }
            const std::size_t bytes = std::max<std::size_t>(records, 1) * bytesPerRecord;
            pages = PageMapping(PageMapping::RoundedToHugePages(bytes));
            resource.emplace(pages.Data(), pages.Bytes());
        }
        PageMapping pages;
        std::optional<std::pmr::monotonic_buffer_resource> resource;
    };

    Arena first_;
    Arena second_;
};

namespace {

using ReferencePlaces = std::pmr::unordered_map<std::string_view, std::size_t>;

// A bit for the hash of each reference of the first half: a reference of the
// second half whose bit is clear is none of them, and is not looked for in
// their map, where a look misses the cache a few times. Most are new there.
class ReferenceMarks {
public:
    // Some two bits for each record, so that few are set by chance.
    explicit ReferenceMarks(std::size_t records) : words_(std::bit_ceil(std::max<std::size_t>(records / 32, 1))) {}

    void Mark(std::string_view reference)
    {
        const std::size_t bit = Bit(reference);
        words_[bit / 64] |= std::uint64_t{1} << bit % 64;
    }

    bool Marked(std::string_view reference) const
    {
        const std::size_t bit = Bit(reference);
        return (words_[bit / 64] >> bit % 64 & 1) != 0;
    }

private:
    std::size_t Bit(std::string_view reference) const
    {
        return std::hash<std::string_view>{}(reference) & (64 * words_.size() - 1);
    }

    std::vector<std::uint64_t> words_;
};

void TakeInBox(Component& into, double minX, double maxX, double minY, double maxY)
{
    into.minX = std::min(into.minX, minX);
    into.maxX = std::max(into.maxX, maxX);
    into.minY = std::min(into.minY, minY);
    into.maxY = std::max(into.maxY, maxY);
}

void TakeInLeastSide(Survey& survey, std::int64_t side)
{
    if (side > 0 && (survey.leastSideThou == 0 || side < survey.leastSideThou))
        survey.leastSideThou = side;
}

// The counts, the least side and the components of the records from the
// first-th to the last-th in the order they came in: a component's pads come
// one after another then, so its reference is looked up once for them all; a
// reference met again later is found by places. Each new reference is marked
// in marks, if any.
void SurveyRecords(const PadSet& pads, std::size_t first, std::size_t last, unsigned ringedFields, Survey& survey,
                   ReferencePlaces& places, ReferenceMarks* marks = nullptr)
{
    Component* current = nullptr;
    pads.VisitInArrival(first, last, [&](const RoundedPad& pad) {
        Shape shape{};
        if (!ShapeOf(pad, shape)) {
            ++survey.undrawn;
            return;
        }
        ++survey.drawn;
        const bool ringed = (pad.wideFields & ringedFields) != 0;
        survey.ringed += ringed && pad.kind != PadKind::Through && pad.layer == kBottomCopper ? 1 : 0;
        double alongX, alongY;
        HalfExtent(shape, alongX, alongY);
        auto x = static_cast<double>(shape.xThou);
        auto y = static_cast<double>(shape.yThou);
        TakeInLeastSide(survey, shape.widthThou);
        TakeInLeastSide(survey, shape.heightThou);
        if (current == nullptr || current->reference != pad.reference) {
            auto [place, added] = places.try_emplace(pad.reference, survey.components.size());
            if (added) {
                survey.components.push_back({pad.reference, x, x, y, y});
                if (marks)
                    marks->Mark(pad.reference);
            }
            current = &survey.components[place->second];
        }
        TakeInBox(*current, x - alongX, x + alongX, y - alongY, y + alongY);
    });
}

// Joins the second half's survey into the first's, as one pass would have
// made it: a component of both halves takes in the second's pads, one only of
// the second comes behind the first's in its order.
void JoinSecondHalf(Survey& survey, Survey& second, const ReferencePlaces& places, const ReferenceMarks& marks)
{
    survey.drawn += second.drawn;
    survey.undrawn += second.undrawn;
    survey.ringed += second.ringed;
    TakeInLeastSide(survey, second.leastSideThou);
    // The second's new components stay where they are, without a copy into
    // fresh memory, whose page faults would cost most of the join.
    std::size_t kept = 0;
    for (const Component& component : second.components) {
        auto place = marks.Marked(component.reference) ? places.find(component.reference) : places.end();
        if (place == places.end()) {
            second.components[kept++] = component;
            continue;
        }
        TakeInBox(survey.components[place->second], component.minX, component.maxX, component.minY, component.maxY);
    }
    second.components.resize(kept);
    // The same memory: the move takes the elements as they are.
    survey.laterComponents = std::move(second.components);
}

// The extent is that of the components: a minimum and a maximum, the same in any order.
void TakeInExtent(Survey& survey)
{
    survey.ForEachComponent([&](const Component& component) {
        if (!survey.anyDrawn) {
            survey.minX = component.minX, survey.maxX = component.maxX;
            survey.minY = component.minY, survey.maxY = component.maxY;
            survey.anyDrawn = true;
        }
        survey.minX = std::min(survey.minX, component.minX);
        survey.maxX = std::max(survey.maxX, component.maxX);
        survey.minY = std::min(survey.minY, component.minY);
        survey.maxY = std::max(survey.maxY, component.maxY);
    });
}

} // namespace

// A large set is surveyed in two halves of its arrival order, the second on
// another thread, and the halves joined.
Survey SurveyOf(const PadSet& pads, const PreviewOf& netlist)
{
    const unsigned ringedFields = RingedFields(netlist);
    const std::size_t count = pads.Size();
    const std::size_t half = SecondHalfFrom(count, netlist.surveyTwoThreadsFrom);
    auto memory = std::make_shared<SurveyMemory>(half, count - half, netlist.surveyBytesPerRecord);
    Survey survey(memory->First(), memory->Second());
    // Counted before another thread visits the set.
    survey.groups = pads.CountNets().Total();
    ReferencePlaces places(memory->First());
    Survey second(memory->Second(), memory->Second());
    // Room for a component a record, filled front to back: only what the
    // components take is touched, and none of it is left behind by growing.
    survey.components.reserve(half);
    second.components.reserve(count - half);
    std::optional<ReferenceMarks> marks;
    if (half < count)
        marks.emplace(count);
    const bool apart = HalvesOnTwoThreads(
        half, count,
        [&](std::size_t first, std::size_t last, bool secondApart) {
            SurveyRecords(pads, first, last, ringedFields, survey, places, secondApart ? &*marks : nullptr);
        },
        [&](std::size_t first, std::size_t last) {
            // Its map goes on this thread too.
            ReferencePlaces secondPlaces(second.components.get_allocator());
            SurveyRecords(pads, first, last, ringedFields, second, secondPlaces);
        });
    if (apart)
        JoinSecondHalf(survey, second, places, *marks);
    survey.memory = std::move(memory);
    TakeInExtent(survey);
    return survey;
}
