// Tests of PageMapping: contents kept across resizing, failures leave the pages as they were.
#include "platform/page_mapping.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// Far beyond any address space: mapping it always fails.
constexpr std::size_t kImpossible = std::size_t{1} << 62;

void Fill(const PageMapping& pages, std::size_t bytes)
{
    auto* data = static_cast<unsigned char*>(pages.Data());
    for (std::size_t i = 0; i < bytes; i += 4096)
        data[i] = static_cast<unsigned char>(i >> 12);
}

bool Holds(const PageMapping& pages, std::size_t bytes)
{
    const auto* data = static_cast<const unsigned char*>(pages.Data());
    for (std::size_t i = 0; i < bytes; i += 4096) {
        if (data[i] != static_cast<unsigned char>(i >> 12))
            return false;
    }
    return true;
}

TEST(PageMapping, ResizingKeepsWhatThePagesHold)
{
    PageMapping pages;
    EXPECT_EQ(pages.Data(), nullptr);
    EXPECT_EQ(pages.Bytes(), 0u);
    pages.Resize(64 << 10); // an empty mapping is mapped afresh
    ASSERT_NE(pages.Data(), nullptr);
    std::size_t filled = 64 << 10;
    Fill(pages, filled);
    for (std::size_t bytes : {3 * kMiB, 16 * kMiB, 5 * kMiB}) {
        pages.Resize(bytes);
        EXPECT_EQ(pages.Bytes(), bytes);
        EXPECT_TRUE(Holds(pages, std::min(filled, bytes))) << bytes;
        Fill(pages, bytes); // every page is writable
        filled = bytes;
    }
}

TEST(PageMapping, FailuresThrowAndLeaveThePagesAsTheyWere)
{
    EXPECT_THROW(PageMapping{kImpossible}, std::bad_alloc);

    PageMapping pages(4 * kMiB);
    Fill(pages, 4 * kMiB);
    void* before = pages.Data();
    EXPECT_THROW(pages.Resize(kImpossible), std::bad_alloc);
    EXPECT_EQ(pages.Data(), before);
    EXPECT_EQ(pages.Bytes(), 4 * kMiB);
    EXPECT_TRUE(Holds(pages, 4 * kMiB));
}

TEST(PageMapping, MovesHandThePagesOver)
{
    PageMapping first(kMiB);
    Fill(first, kMiB);
    void* data = first.Data();
    PageMapping second(std::move(first));
    EXPECT_EQ(first.Data(), nullptr);
    EXPECT_EQ(first.Bytes(), 0u);
    EXPECT_EQ(second.Data(), data);

    PageMapping third(2 * kMiB);
    third = std::move(second); // unmaps third's own pages
    EXPECT_EQ(third.Data(), data);
    EXPECT_EQ(third.Bytes(), kMiB);
    EXPECT_EQ(second.Data(), nullptr);
    EXPECT_TRUE(Holds(third, kMiB));
}

} // namespace
