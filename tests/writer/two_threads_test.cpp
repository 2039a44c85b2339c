// The writer's two ways of sharing work with a second thread: halves of a range, and chunks taken in order.
#include "writer/chunks_on_two_threads.hpp"
#include "writer/halves_on_two_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace {

// Around the threshold and an odd count: the halves cover the range once,
// in order, and the second is done apart exactly when there is one.
TEST(HalvesOnTwoThreads, CoverTheRangeOnceAndSayWhetherTheSecondHalfWasApart)
{
    constexpr std::size_t kLeast = 16;
    const struct {
        std::size_t count;
        std::size_t half;
        bool apart;
    } cases[] = {{0, 0, false}, {1, 1, false}, {15, 15, false}, {16, 8, true}, {17, 8, true}, {1001, 500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::size_t half = SecondHalfFrom(c.count, kLeast);
        EXPECT_EQ(half, c.half);
        std::vector<int> visits(c.count, 0);
        std::size_t firstLast = 0;
        bool toldApart = !c.apart;
        const bool apart = HalvesOnTwoThreads(
            half, c.count,
            [&](std::size_t first, std::size_t last, bool secondApart) {
                EXPECT_EQ(first, 0u);
                firstLast = last;
                toldApart = secondApart;
                for (std::size_t i = first; i < last; ++i)
                    ++visits[i];
            },
            [&](std::size_t first, std::size_t last) {
                for (std::size_t i = first; i < last; ++i)
                    ++visits[i];
            });
        EXPECT_EQ(apart, c.apart);
        EXPECT_EQ(toldApart, c.apart);
        EXPECT_EQ(firstLast, c.apart ? c.half : c.count);
        EXPECT_EQ(visits, std::vector<int>(c.count, 1));
    }
}

// An allocation the second half fails comes out here, once its thread has ended.
TEST(HalvesOnTwoThreads, TheSecondHalfsFailedAllocationIsThrownAfterTheJoin)
{
    std::atomic<bool> secondEnded = false;
    EXPECT_THROW(HalvesOnTwoThreads(
                     5, 10, [](std::size_t, std::size_t, bool) {},
                     [&](std::size_t, std::size_t) {
                         secondEnded = true;
                         throw std::bad_alloc();
                     }),
                 std::bad_alloc);
    EXPECT_TRUE(secondEnded);
}

// Each record as a line of its number, some far longer than the usual room,
// so that a chunk goes on in the room for the longest; the tally counts the
// records of a chunk. The chunks come out whole and in order, at every edge
// of a chunk.
TEST(RecordChunks, ChunksComeOutInOrderWithTheirTallies)
{
    constexpr std::size_t kChunk = 8;
    constexpr std::size_t kUsual = 8;
    constexpr std::size_t kMost = 64;
    auto line = [](std::size_t record) {
        std::string text = std::to_string(record);
        text.append(record % 13 == 5 ? 50 : 2, '.');
        return text + "\n";
    };
    for (std::size_t records : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 11 * kChunk + 3}) {
        SCOPED_TRACE(records);
        std::string expected;
        for (std::size_t i = 0; i < records; ++i)
            expected += line(i);
        RecordChunks<std::size_t> chunks(records, kChunk, kUsual, kMost);
        std::string taken;
        std::size_t tallied = 0;
        std::size_t chunksTaken = 0;
        const bool ran = chunks.Run(
            [&](std::size_t first, std::size_t last, TextBuilder& text, std::size_t& tally) {
                for (std::size_t i = first; i < last; ++i)
                    text << line(i);
                tally = last - first;
            },
            [&](std::string_view bytes, std::size_t tally) {
                EXPECT_EQ(tally, std::min(kChunk, records - chunksTaken * kChunk));
                taken += bytes;
                tallied += tally;
                ++chunksTaken;
            });
        ASSERT_TRUE(ran);
        EXPECT_EQ(taken, expected);
        EXPECT_EQ(tallied, records);
        EXPECT_EQ(chunksTaken, (records + kChunk - 1) / kChunk);
    }
}

} // namespace
