/*
 * Checks a sparse table with integer keys that splits its key range into pages of 128 entries and
 * allocates a page when a value other than the default is first written to it. init comes first in
 * each test, since it fixes the size and the default. After that set fills pages, get falls back
 * to the default where none exists, and fill and for_each_set work on what has been allocated. Two
 * threads may write to the same absent page at once.
 */
#include "midi/engine/PagedTable.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using nep_midi::PagedTable;

namespace
{
// The Vurarazevi port key space: 16 x ((113 + 1) x 16512 + 128).
constexpr int port_keys = 30119936;
} // namespace

TEST(PagedTable, MissingPagesReadTheDefaultAndAllocateNothing)
{
    PagedTable<int> t;
    t.init(port_keys, -1);
    const auto empty_bytes = t.bytes_held();

    EXPECT_EQ(t.get(0), -1);
    EXPECT_EQ(t.get(port_keys - 1), -1);
    EXPECT_EQ(t.find(12345), nullptr);

    // Writing the default where no page exists allocates nothing.
    EXPECT_TRUE(t.set(5000000, -1));
    EXPECT_EQ(t.get_allocated_pages(), 0);
    EXPECT_EQ(t.bytes_held(), empty_bytes);
    // The directory of a whole port key space stays small.
    EXPECT_LT(empty_bytes, (size_t) 64 * 1024);
}

TEST(PagedTable, KeysOutOfRangeAreIgnored)
{
    PagedTable<int> t;
    t.init(300, 0);
    for (int key : { -1, 300, 1 << 30 })
    {
        EXPECT_FALSE(t.set(key, 7)) << key;
        EXPECT_EQ(t.get(key), 0) << key;
        EXPECT_EQ(t.entry(key), nullptr) << key;
    }
    EXPECT_EQ(t.get_allocated_pages(), 0);
    // The last page of a size that is not a multiple of 128 holds the tail.
    EXPECT_TRUE(t.set(299, 9));
    EXPECT_EQ(t.get(299), 9);
    // 300 keys need three pages, 128 + 128 + 44, with key 299 at offset 43 of the last.
    EXPECT_EQ(t.get_page_count(), 3);
}

TEST(PagedTable, AWriteAllocatesOnePageFilledWithTheDefault)
{
    PagedTable<int> t;
    t.init(port_keys, -1);
    // 1882496 is 14707 x 128, so this key lies on the page running from +128 to +255, the range
    // probed below.
    ASSERT_TRUE(t.set(1882496 + 130, 64));
    EXPECT_EQ(t.get_allocated_pages(), 1);
    EXPECT_EQ(t.get(1882496 + 130), 64);
    // Its neighbours on the same page hold the default.
    EXPECT_EQ(t.get(1882496 + 128), -1);
    EXPECT_EQ(t.get(1882496 + 255), -1);
    ASSERT_NE(t.find(1882496 + 200), nullptr);
}

TEST(PagedTable, FillWritesOnlyAllocatedPages)
{
    PagedTable<int> t;
    t.init(port_keys, -1);
    t.set(10, 5);
    t.set(20000000, 6);

    t.fill(-1);
    EXPECT_EQ(t.get(10), -1);
    EXPECT_EQ(t.get(20000000), -1);
    EXPECT_EQ(t.get_allocated_pages(), 2);

    // A fill with another value shows which entries it walked.
    t.fill(3);
    EXPECT_EQ(t.get(11), 3);
    EXPECT_EQ(t.get(20000000 + 1), 3);
    // No page exists here, so the fill left it alone and the table's default is still -1.
    EXPECT_EQ(t.get(5000000), -1);
}

TEST(PagedTable, SetEntriesAreWalkedInAscendingOrder)
{
    int a = 0, b = 0, c = 0;
    PagedTable<int*> t;
    t.init(port_keys, nullptr);
    t.set(9000000, &c);
    t.set(74, &a);
    t.set(200, &b);
    // Shares a page with key 200, but holds the default and is therefore not walked.
    t.set(201, nullptr);

    std::vector<std::pair<int, int*>> seen;
    t.for_each_set([&](int key, int* v) { seen.emplace_back(key, v); });
    const std::vector<std::pair<int, int*>> expected { { 74, &a }, { 200, &b }, { 9000000, &c } };
    EXPECT_EQ(seen, expected);
}

TEST(PagedTable, TwoWritersOnOneAbsentPageInstallExactlyOnePage)
{
    for (int round = 0; round < 200; ++round)
    {
        PagedTable<int> t;
        t.init(port_keys, -1);
        std::atomic<bool> go { false };
        // Both keys lie on page 777. If each thread put in a page of its own, one of the two
        // values would be lost with the replaced page, so both 11 and 22 are checked.
        const int base = 777 * 128;
        std::thread first([&] {
            while (!go.load())
                std::this_thread::yield();
            t.set(base + 1, 11);
        });
        std::thread second([&] {
            while (!go.load())
                std::this_thread::yield();
            t.set(base + 2, 22);
        });
        go = true;
        first.join();
        second.join();
        ASSERT_EQ(t.get_allocated_pages(), 1) << round;
        ASSERT_EQ(t.get(base + 1), 11) << round;
        ASSERT_EQ(t.get(base + 2), 22) << round;
    }
}

TEST(PagedTable, InitFreesEverythingAndResizes)
{
    PagedTable<int> t;
    t.init(1000, -1);
    t.set(5, 1);
    // A second init drops the page of key 5 and replaces the default, so the key now reads 0
    // instead of 1 or -1.
    t.init(2000, 0);
    EXPECT_EQ(t.size(), 2000);
    EXPECT_EQ(t.get(5), 0);
    EXPECT_EQ(t.get_allocated_pages(), 0);
}
