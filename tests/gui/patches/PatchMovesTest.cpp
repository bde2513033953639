// The drop arithmetic of the organiser: which operation the keys choose, and the slots a drop
// writes, checked on a set of numbered patches (patch k starts in slot k).
#include "gui/patches/PatchMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace nep_gui::patch_moves;

namespace
{
/** The set after the drop: clipboard entries are negative (-1 - entry) unless `clipboard` gives
    them; slot sources read the numbers before the first write. */
std::vector<int> after(const Drop& d, std::vector<int> clipboard = {})
{
    std::vector<int> slots((size_t) d.size);
    std::iota(slots.begin(), slots.end(), 0);
    if (clipboard.empty())
        for (int j = 0; j < d.count; ++j)
            clipboard.push_back(d.one_set && j < (int) d.sources.size() ? d.sources[(size_t) j] : -1 - j);
    const auto before = slots;
    for (const auto& w : plan(d))
        slots[(size_t) w.slot] = w.from_clipboard ? clipboard[(size_t) w.index] : before[(size_t) w.index];
    return slots;
}

std::vector<int> range(const std::vector<int>& v, int first, int end)
{
    return std::vector<int>(v.begin() + first, v.begin() + end);
}

/** Every patch of the set is still there once, in some slot. */
bool nothing_lost(std::vector<int> slots)
{
    std::sort(slots.begin(), slots.end());
    for (int i = 0; i < (int) slots.size(); ++i)
        if (slots[(size_t) i] != i)
            return false;
    return true;
}

Drop within(Operation op, std::vector<int> sources, int target, int size = 32)
{
    Drop d;
    d.operation = op;
    d.one_set = true;
    d.count = (int) sources.size();
    d.sources = std::move(sources);
    d.target = target;
    d.size = size;
    return d;
}
} // namespace

TEST(PatchMoves, KeysChooseTheOperation)
{
    struct Case
    {
        bool command, shift, one_set;
        Operation expected;
    } cases[] = {
        { true, false, true, Operation::insert }, { true, true, false, Operation::insert },
        { false, true, true, Operation::copy },   { false, false, true, Operation::swap },
        { false, false, false, Operation::copy }, { false, true, false, Operation::copy },
    };
    for (const auto& c : cases)
        EXPECT_EQ(operation_for(c.command, c.shift, c.one_set), c.expected)
            << c.command << c.shift << c.one_set;
}

TEST(PatchMoves, SwapExchangesAndCopyKeepsTheSource)
{
    auto swapped = after(within(Operation::swap, { 3 }, 9));
    EXPECT_EQ(swapped[3], 9);
    EXPECT_EQ(swapped[9], 3);
    EXPECT_EQ(plan(within(Operation::swap, { 3 }, 9)).size(), 2u); // both slots written

    auto copied = after(within(Operation::copy, { 3 }, 9));
    EXPECT_EQ(copied[3], 3);
    EXPECT_EQ(copied[9], 3);

    // Banks 1 and 3 of 128 slots: item 5 of bank 1 onto item 7 of bank 3.
    auto banks = after(within(Operation::swap, { 133 }, 391, 640));
    EXPECT_EQ(banks[133], 391);
    EXPECT_EQ(banks[391], 133);
}

TEST(PatchMoves, InsertMovesTheSlotsBetweenBlockAndTarget)
{
    // Items 10, 11, 12 onto 4: 4 ... 9 move to 7 ... 12, the block lands in 4, 5, 6.
    auto up = after(within(Operation::insert, { 10, 11, 12 }, 4));
    EXPECT_EQ(range(up, 4, 13), (std::vector<int>{ 10, 11, 12, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE(nothing_lost(up));

    // Items 2 and 3 onto 8: 2 ... 7 take 4 ... 9, the two land in 8 and 9.
    auto down = after(within(Operation::insert, { 2, 3 }, 8));
    EXPECT_EQ(range(down, 2, 10), (std::vector<int>{ 4, 5, 6, 7, 8, 9, 2, 3 }));
    EXPECT_EQ(down[10], 10);
    EXPECT_TRUE(nothing_lost(down));
}

TEST(PatchMoves, OverlappingAndEndDropsWithinOneSetLoseNothing)
{
    struct Case
    {
        const char* what;
        Drop drop;
        std::vector<int> expected; // slots 9 ... 14, or the set's last six slots
        bool at_end;
    } cases[] = {
        { "insert 10-12 onto 11",
          within(Operation::insert, { 10, 11, 12 }, 11),
          { 9, 13, 10, 11, 12, 14 },
          false },
        { "swap 10-11 onto 11", within(Operation::swap, { 10, 11 }, 11), { 9, 12, 10, 11, 13, 14 }, false },
        { "insert 10-12 onto the last slot",
          within(Operation::insert, { 10, 11, 12 }, 31),
          { 29, 30, 31, 10, 11, 12 },
          true },
        { "swap 10-12 onto the last slot",
          within(Operation::swap, { 10, 11, 12 }, 31),
          { 26, 27, 28, 29, 30, 10 },
          true },
    };
    for (const auto& c : cases)
    {
        const auto slots = after(c.drop);
        EXPECT_TRUE(nothing_lost(slots)) << c.what;
        const int first = c.at_end ? c.drop.size - 6 : 9;
        EXPECT_EQ(range(slots, first, first + 6), c.expected) << c.what;
    }
    // Only what fits at the end moves; the swap's displaced patch takes the first source slot.
    EXPECT_EQ(after(within(Operation::swap, { 10, 11, 12 }, 31))[10], 31);
}

TEST(PatchMoves, BetweenSetsCopiesAndInsertDropsTheBanksLastPatches)
{
    // User bank patches (-1, -2) dropped onto slot 130 of an Internal pane showing bank 1.
    Drop d;
    d.operation = operation_for(false, false, false);
    d.count = 2;
    d.target = 130;
    d.size = 640;
    d.bank_end = 256;
    EXPECT_EQ(d.operation, Operation::copy);
    auto copied = after(d);
    EXPECT_EQ(range(copied, 129, 133), (std::vector<int>{ 129, -1, -2, 132 }));
    EXPECT_EQ(operation_for(false, true, false), Operation::copy); // Shift changes nothing

    d.operation = Operation::insert;
    auto inserted = after(d);
    EXPECT_EQ(range(inserted, 129, 134), (std::vector<int>{ 129, -1, -2, 130, 131 }));
    EXPECT_EQ(inserted[255], 253); // 254 and 255 dropped out of the bank
    EXPECT_EQ(inserted[256], 256); // the next bank is untouched

    // Five patches copied onto the second-to-last slot of a user bank: two are placed.
    Drop user;
    user.operation = Operation::copy;
    user.count = 5;
    user.target = 126;
    user.size = 128;
    EXPECT_EQ(plan(user).size(), 2u);
    EXPECT_EQ(range(after(user), 126, 128), (std::vector<int>{ -1, -2 }));

    // A drop at or beyond the end writes nothing.
    user.target = 128;
    EXPECT_TRUE(plan(user).empty());
}

TEST(PatchMoves, APatchIsFollowedToTheSlotAMoveTookItTo)
{
    // Patch k starts in slot k: after the drop, the slot moved_to names holds patch k.
    const struct
    {
        const char* what;
        Drop drop;
        int slot;
        int expected;
    } cases[] = {
        { "dragged, swapped", within(Operation::swap, { 3 }, 9), 3, 9 },
        { "swapped out of the target", within(Operation::swap, { 3 }, 9), 9, 3 },
        { "untouched by a swap", within(Operation::swap, { 3 }, 9), 4, 4 },
        { "second of a dragged block", within(Operation::swap, { 3, 4 }, 10), 4, 11 },
        { "inserted further on", within(Operation::insert, { 10, 11, 12 }, 4), 11, 5 },
        { "pushed back by an insert", within(Operation::insert, { 10, 11, 12 }, 4), 6, 9 },
        { "closing up after an insert", within(Operation::insert, { 2, 3 }, 8), 5, 3 },
        { "dragged and copied: stays", within(Operation::copy, { 3 }, 9), 3, 3 },
        { "overwritten by a copy: no patch moves", within(Operation::copy, { 3 }, 9), 9, 9 },
    };
    for (const auto& c : cases)
    {
        const auto writes = plan(c.drop);
        const int slot = moved_to(c.drop, writes, c.slot);
        EXPECT_EQ(slot, c.expected) << c.what;
        if (c.drop.operation != Operation::copy)
            EXPECT_EQ(after(c.drop)[(size_t) slot], c.slot) << c.what;
    }
}
