// Formatting the test records, a large set on two threads a chunk at a time.
#include "writer/test_records.hpp"

#include "writer/chunks_on_two_threads.hpp"
#include "writer/record_format.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Each chunk is formatted whole by one thread, into a slot of its own, and
// written by the calling thread in order.
constexpr std::size_t kChunkRecords = 4096;
// Smaller sets are not worth a thread.
constexpr std::size_t kLeastRecords = 4 * kChunkRecords;

// The default layout: formats one record to out and counts its wide fields; returns its length.
struct DefaultLayout {
    std::size_t operator()(const RoundedPad& pad, char* out, WideFieldReport& wide) const
    {
        std::size_t length = FormatTestRecord(pad, out);
        if (pad.wideFields != 0)
            NoteWideFields(wide, pad.wideFields, {out, length - 1});
        return length;
    }
};

// Another layout, whose records have no wide field to count.
struct OtherLayout {
    const RecordLayout& layout;
    std::size_t operator()(const RoundedPad& pad, char* out, WideFieldReport&) const
    {
        return layout.Format(pad, out);
    }
};

template <typename Layout>
void WriteOnOneThread(TextOutput& output, const PadSet& pads, WideFieldReport& wide, const Layout& format)
{
    char record[kMaxTestRecord];
    pads.VisitInOrder([&](const RoundedPad& pad) { output.Write({record, format(pad, record, wide)}); });
}

template <typename Layout>
class TwoThreadWriter {
public:
    // Throws std::bad_alloc, before any thread is started.
    TwoThreadWriter(const PadSet& pads, const Layout& format)
        : pads_(pads),
          format_(format),
          rooms_(kUsualSlotBytes, kSlotBytes),
          chunks_((pads.Size() + kChunkRecords - 1) / kChunkRecords)
    {
        std::size_t index = 0;
        chunks_.ForEachSlot([&](Slot& slot) {
            slot.usual = rooms_.Usual(index);
            slot.longest = rooms_.Longest(index);
            slot.wide = std::make_unique<WideFieldReport>();
            ++index;
        });
    }

    // False when no second thread could be had, and then nothing is written.
    bool Write(TextOutput& output, WideFieldReport& wide)
    {
        return chunks_.Run([this](std::size_t chunk, Slot& slot) { Format(chunk, slot); },
                           [&](Slot& slot) {
                               output.WriteStored({slot.bytes, slot.length});
                               AddWideFields(wide, *slot.wide);
                           });
    }

private:
    // Most chunks fit in 128 bytes a record.
    static constexpr std::size_t kUsualSlotBytes = kChunkRecords * 128;
    // The longest records, each with the byte more its line end is stored in.
    static constexpr std::size_t kSlotBytes = kChunkRecords * (kMaxTestRecord + 1);

    struct Slot {
        char* usual = nullptr;
        char* longest = nullptr;
        const char* bytes = nullptr; // the chunk, in one room or the other
        std::size_t length = 0;      // as stored
        std::unique_ptr<WideFieldReport> wide;
    };

    void Format(std::size_t chunk, Slot& slot) const
    {
        *slot.wide = WideFieldReport{};
        char* out = slot.usual;
        char* end = out + kUsualSlotBytes;
        char* at = out;
        std::size_t first = chunk * kChunkRecords;
        std::size_t last = std::min(first + kChunkRecords, pads_.Size());
        pads_.VisitInOrder(first, last, [&](const RoundedPad& pad) {
            // Long records move the chunk to the room that holds the longest.
            if (static_cast<std::size_t>(end - at) < kMaxTestRecord + 1) [[unlikely]] {
                std::memcpy(slot.longest, out, static_cast<std::size_t>(at - out));
                at = slot.longest + (at - out);
                out = slot.longest;
                end = out + kSlotBytes;
            }
            at += TextOutput::StoreLineEnd(at, format_(pad, at, *slot.wide));
        });
        slot.bytes = out;
        slot.length = static_cast<std::size_t>(at - out);
    }

    const PadSet& pads_;
    const Layout format_;
    ChunkRooms rooms_;
    ChunksOnTwoThreads<Slot> chunks_;
};

template <typename Layout>
void WriteInLayout(TextOutput& output, const PadSet& pads, WideFieldReport& wide, const Layout& format)
{
    if (pads.Size() >= kLeastRecords) {
        std::unique_ptr<TwoThreadWriter<Layout>> writer;
        try {
            writer = std::make_unique<TwoThreadWriter<Layout>>(pads, format);
        } catch (const std::bad_alloc&) {
            // One thread needs no more memory.
        }
        if (writer && writer->Write(output, wide))
            return;
    }
    WriteOnOneThread(output, pads, wide, format);
}

} // namespace

void WriteTestRecords(TextOutput& output, const PadSet& pads, WideFieldReport& wide)
{
    WriteInLayout(output, pads, wide, DefaultLayout{});
}

void WriteTestRecords(TextOutput& output, const PadSet& pads, const RecordLayout& layout)
{
    auto unused = std::make_unique<WideFieldReport>();
    WriteInLayout(output, pads, *unused, OtherLayout{layout});
}
