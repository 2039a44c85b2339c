// The order over a store built in two parts: one taken over by the other, sorted before or after, walked anywhere.
#include "pads/pad_order.hpp"
#include "pads/pad_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace {

// A store and its order, filled the way the pad set fills them.
struct Part {
    PadStore store;
    PadOrder order;

    // texts: "net/reference/pin"; tag comes back as the centre's x in thousandths.
    void Add(const std::string& texts, int tag)
    {
        const std::size_t slash = texts.find('/');
        const std::size_t second = texts.find('/', slash + 1);
        PadRecord record;
        record.kind = PadKind::Surface;
        std::strcpy(record.net, texts.substr(0, slash).c_str());
        std::strcpy(record.reference, texts.substr(slash + 1, second - slash - 1).c_str());
        std::strcpy(record.pin, texts.substr(second + 1).c_str());
        record.centerX = tag / 1000.0;
        const RoundedPad pad = RoundPad(record);
        store.MakeRoom(PackedSize(pad));
        order.MakeRoom();
        order.Add(pad.net, pad.reference, pad.pin, store.Add(pad));
    }

    // The tags from place first to place last in the order.
    std::vector<int> Walked(std::size_t first, std::size_t last) const
    {
        std::vector<int> tags;
        order.Walk(store, first, last, [&](const unsigned char* packed) {
            RoundedPad pad;
            Unpack(packed, pad);
            tags.push_back(static_cast<int>(pad.centerXThou));
        });
        return tags;
    }
};

const std::string kLong = "A_NET_NAME_OF_MORE_THAN_24_BYTES";

TEST(PadOrder, OrderOverAStoreBuiltInTwoParts)
{
    struct Case {
        const char* name;
        std::vector<std::string> first, second; // tagged 1, 2, ... across both, in this order
        bool sortFirst, sortSecond;             // each on its own before the take-over
        std::vector<int> walked;                // the tags in order
    };
    const Case cases[] = {
        {"both sorted: two runs merged as walked", {"B/R/1", "D/R/1"}, {"A/R/1", "C/R/1", "E/R/1"}, true, true,
         {3, 1, 4, 2, 5}},
        {"neither sorted: one run, sorted after", {"B/R/1", "D/R/1"}, {"A/R/1", "C/R/1", "E/R/1"}, false, false,
         {3, 1, 4, 2, 5}},
        {"only the first sorted", {"D/R/1", "B/R/1"}, {"C/R/1", "A/R/1"}, true, false, {4, 2, 3, 1}},
        {"only the second sorted", {"D/R/1", "B/R/1"}, {"C/R/1", "A/R/1"}, false, true, {4, 2, 3, 1}},
        {"equal texts: the first part's go first", {"N/R/1", "N/R/1"}, {"N/R/1", "M/R/1", "N/R/1"}, true, true,
         {4, 1, 2, 3, 5}},
        {"keys cut short and tied across the parts",
         {kLong + "/R/2", kLong + "/R/1"},
         {kLong + "/R/1", kLong + "B/R/1", kLong + "/R/10"},
         true, true, {2, 3, 5, 1, 4}},
        {"an empty first part takes the second whole", {}, {"B/R/1", "A/R/1"}, true, true, {2, 1}},
        {"a second part of one", {"C/R/1", "A/R/1", "E/R/1"}, {"B/R/1"}, true, true, {2, 4, 1, 3}},
        {"every one of the second part first", {"X/R/1", "Y/R/1"}, {"A/R/1", "B/R/1"}, true, true, {3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Part first, second;
        int tag = 0;
        for (const std::string& texts : c.first)
            first.Add(texts, ++tag);
        for (const std::string& texts : c.second)
            second.Add(texts, ++tag);
        if (c.sortFirst)
            first.order.Sort(first.store, std::stop_token());
        if (c.sortSecond)
            second.order.Sort(second.store, std::stop_token());

        first.order.MakeRoomFor(second.order);
        first.store.MakeRoomFor(second.store);
        const std::uint64_t shift = first.store.TakeOver(second.store);
        first.order.TakeOver(std::move(second.order), shift);
        EXPECT_EQ(second.store.Size(), 0u);
        EXPECT_EQ(second.order.Size(), 0u);
        ASSERT_EQ(first.order.Size(), c.walked.size());
        EXPECT_EQ(first.store.Size(), c.walked.size());

        first.order.Sort(first.store);
        const std::size_t size = c.walked.size();
        ASSERT_EQ(first.Walked(0, size), c.walked);
        // From every place to every other, as the writers take stretches of it.
        for (std::size_t from = 0; from <= size; ++from) {
            for (std::size_t to = from; to <= size; ++to) {
                EXPECT_EQ(first.Walked(from, to),
                          std::vector<int>(c.walked.begin() + static_cast<std::ptrdiff_t>(from),
                                           c.walked.begin() + static_cast<std::ptrdiff_t>(to)))
                    << from << " to " << to;
            }
        }
        // A pad added behind two runs joins them into one, sorted again.
        first.Add("B/R/1", 99);
        first.order.Sort(first.store);
        const std::vector<int> all = first.Walked(0, size + 1);
        EXPECT_EQ(all.size(), size + 1);
        EXPECT_NE(std::find(all.begin(), all.end(), 99), all.end());
    }
}

// Until the sort, the entries stand in the order they were added, across the
// take-over too: the places read back are the pads' in arrival.
TEST(PadOrder, AddedPlacesFollowArrivalAcrossATakeOver)
{
    Part first, second;
    first.Add("B/R/1", 1);
    first.Add("A/R/1", 2);
    second.Add("D/R/1", 3);
    second.Add("C/R/1", 4);
    first.order.MakeRoomFor(second.order);
    first.store.MakeRoomFor(second.store);
    first.order.TakeOver(std::move(second.order), first.store.TakeOver(second.store));
    std::vector<int> arrived;
    first.store.WalkInArrival(0, 4, [&](const unsigned char* packed) {
        RoundedPad pad;
        Unpack(packed, pad);
        arrived.push_back(static_cast<int>(pad.centerXThou));
    });
    EXPECT_EQ(arrived, (std::vector<int>{1, 2, 3, 4}));
    for (std::size_t i = 0; i < 4; ++i) {
        RoundedPad pad;
        Unpack(first.store.Packed(first.order.AddedPlace(i)), pad);
        EXPECT_EQ(pad.centerXThou, static_cast<double>(i + 1)) << i;
    }
}

} // namespace
