// Patch sets: banks, labels, menus, duplicates, clauses and temporary patches.
#include "midi/patches/Presets.h"
#include "derid/DeridPreset.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using nep_midi::Presets;
using tonvane_test::Preset_Fixture;

namespace
{
/** The edition's main set: 8 banks of 128 with the edition's patches. */
std::unique_ptr<Presets> derid_set(Preset_Fixture& f)
{
    auto set = std::make_unique<Presets>("DeridPatches", "Patch", "Patches", 640, 1, 5, -1);
    // The constructor arguments alone give five write banks, as ConstructionCounts checks. This
    // call raises the set to 1024 slots in 8 banks, so a bank holds 1024 / 8 = 128.
    set->set_num(1024, 8, -1);
    // The two temporary patches carry index -1, which keeps them outside the slot numbering.
    set->set_temp_preset(0, new nep_tv::Derid::Preset(&f.midi, -1, "Temp Patch 1"));
    set->set_temp_preset(1, new nep_tv::Derid::Preset(&f.midi, -1, "Temp Patch 2"));
    // The bound is read after set_num, so the loop fills the enlarged set: the first test below
    // finds 1024 slots. The index given to a patch is its position in the set, and its label is
    // derived from it.
    for (int i = 0; i < set->get_max_size(); ++i)
        set->add(new nep_tv::Derid::Preset(&f.midi, i, "Init"), false);
    return set;
}

// Renames slots 0 to names.size() - 1 and leaves later slots alone, so there must be at least as
// many slots as names. The false flags to get keep the current slot where it is and load no slot
// file.
void set_names(Presets& set, const juce::StringArray& names)
{
    for (int i = 0; i < names.size(); ++i)
        set.get(i, false, false, false)->set_name(names[i], false);
}
} // namespace

TEST(Presets, EditionBanksAndSlotLabels)
{
    Preset_Fixture f;
    auto set = derid_set(f);
    EXPECT_EQ(set->size(), 1024);
    EXPECT_EQ(set->get_num_banks(), 8);
    EXPECT_EQ(set->get_num_write_banks(), 8);
    EXPECT_EQ(set->get_per_bank_size(), 128);
    EXPECT_EQ(set->get_bank_name(0), "A");
    EXPECT_EQ(set->get_bank_name(7), "H");

    // The cases sit at bank edges. 639 / 128 is 4 and 639 % 128 is 127, which gives bank E and the
    // one-based number 128; 1023 is 7 * 128 + 127, hence H128.
    const struct
    {
        int index;
        const char* label;
    } cases[] = { { 0, "A001" }, { 128, "B001" }, { 130, "B003" }, { 639, "E128" }, { 1023, "H128" } };
    for (const auto& c : cases)
    {
        // The label is built in two ways, by the set from bank and position and by the slot from
        // its own index. Both must agree, or menus and patch names would number the same slot
        // differently.
        EXPECT_EQ(set->format_bank_and_patch(c.index / 128, c.index % 128, true), c.label);
        EXPECT_EQ(set->get(c.index, false, false, false)->get_preset_name(-1, true), c.label);
    }
    EXPECT_EQ(set->get_name(130, {}), "B003: Init");
    // A name passed in replaces the slot's own name, while an empty one falls back to it. The
    // label in front stays the same in both cases.
    EXPECT_EQ(set->get_name(130, "Given"), "B003: Given");
    EXPECT_EQ(set->get(5, false, false, false)->get_name(true, true), "A006: Init");
    // With false as the last argument the number is printed as passed, so 5 stays 5 and is neither
    // raised to 6 nor padded. A negative bank drops the bank part.
    EXPECT_EQ(set->format_bank_and_patch(2, 5, false), "Bank C, 5");
    EXPECT_EQ(set->format_bank_and_patch(-1, 5, false), "5");
}

TEST(Presets, ConstructionCounts)
{
    Presets main_set("DeridPatches", "Patch", "Patches", 640, 1, 5, -1);
    EXPECT_EQ(main_set.get_num_write_banks(), 5);
    // Here the last argument is 0 and no write bank is reported, while the set above passes -1 and
    // reports five.
    Presets favourites("Favourites", "Patch", "Patches", 16, 1, 1, 0);
    EXPECT_EQ(favourites.get_num_write_banks(), 0);
    EXPECT_EQ(favourites.get_category_param_name(), "/patch/category");
    EXPECT_EQ(favourites.get_genre_param_name(), "/patch/genre");
}

TEST(Presets, OneBankUsesThePatchLabels)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 3);
    // With a single bank the label has no bank letter and no leading zeros: index 2 becomes plain
    // 3.
    EXPECT_EQ(set->get_name(2, {}), "3: Init");
    juce::PopupMenu titled;
    // The flag true puts the entries of a single bank into one sub-menu titled with the plural
    // label. The flat menu below passes false and gets the three entries directly.
    set->get_presets_as_popup(titled, 100, true);
    juce::PopupMenu::MenuItemIterator top(titled);
    ASSERT_TRUE(top.next());
    EXPECT_EQ(top.getItem().text, "Patches");
    ASSERT_NE(top.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator items(*top.getItem().subMenu);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().text, "1: Init");

    juce::PopupMenu flat;
    set->get_presets_as_popup(flat, 100000, false);
    EXPECT_EQ(flat.getNumItems(), 3);
    juce::PopupMenu::MenuItemIterator flat_items(flat);
    ASSERT_TRUE(flat_items.next());
    // The number passed to the popup call is the ID of the first entry, not an offset that starts
    // at 1.
    EXPECT_EQ(flat_items.getItem().itemID, 100000);
    // Bank -1 returns the names of the whole set. The flag decides whether the slot number is put
    // in front.
    EXPECT_EQ(set->get_names(-1, false), juce::StringArray({ "Init", "Init", "Init" }));
    EXPECT_EQ(set->get_names(0, true)[1], "2: Init");
}

TEST(Presets, PopupHasOneSubMenuPerBank)
{
    Preset_Fixture f;
    auto set = f.make_set(2, 4);
    juce::PopupMenu menu;
    set->get_presets_as_popup(menu, 100, true);
    juce::PopupMenu::MenuItemIterator banks(menu);
    const char* titles[] = { "Bank A", "Bank B" };
    int b = 0;
    while (banks.next())
    {
        // Stops the test before a third sub-menu could read past the end of titles.
        ASSERT_LT(b, 2);
        EXPECT_EQ(banks.getItem().text, titles[b]);
        juce::PopupMenu::MenuItemIterator items(*banks.getItem().subMenu);
        // IDs run on from bank to bank: with four slots each, bank A has 100 to 103 and bank B 104
        // to 107. An ID minus 100 is therefore the slot index in the whole set.
        int id = 100 + b * 4;
        while (items.next())
            EXPECT_EQ(items.getItem().itemID, id++);
        // An empty sub-menu would pass the loop above without a single check, so the end value
        // proves that four entries were seen.
        EXPECT_EQ(id, 104 + b * 4);
        ++b;
    }
    EXPECT_EQ(b, 2);
}

TEST(Presets, Duplicates)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 6);
    set_names(*set, { "Pad", "Bass", "Pad", "Init 1", "Pad", "Init 1" });
    // With true the result has one entry per slot, holding the nearest earlier slot of the same
    // name or -1. Slot 4 points to 2, not to the first Pad at 0. Slots 3 and 5 share a default
    // name and don't count as duplicates.
    EXPECT_EQ(set->get_duplicates(true), (std::vector<int>{ -1, -1, 0, -1, 2, -1 }));
    // With false only the indexes of the later copies are listed, so the first Pad at 0 is left
    // out.
    EXPECT_EQ(set->get_duplicates(false), (std::vector<int>{ 2, 4 }));

    // Default names are recognised by exact case. The pairs of Init and [Empty] 3 are passed over,
    // but INIT is an ordinary name, so slot 5 is reported as a copy of slot 4.
    set_names(*set, { "Init", "Init", "[Empty] 3", "[Empty] 3", "INIT", "INIT" });
    EXPECT_EQ(set->get_duplicates(true), (std::vector<int>{ -1, -1, -1, -1, -1, 4 }));

    // Another route than set_name is seen only after set_update_hashes.
    set->get(1, false, false, false)->get_data(); // no rename
    auto* slot = set->get(5, false, false, false);
    nep_midi::Preset other(&f.midi, 0, "Solo", "x");
    slot->set(other); // set marks the cache too
    // Slot 5 has taken the name Solo, which leaves the INIT in slot 4 without a twin. A cached
    // result from before the assignment would still list 5.
    EXPECT_EQ(set->get_duplicates(false), std::vector<int>{});
}

TEST(Presets, ClauseMatching)
{
    Preset_Fixture f;
    auto p = f.make();
    Presets set("S", "Patch", "Patches", 1, 1, 1, -1);
    p->set_val("/patch/category", 3, false);
    // An empty clause list matches, since there is nothing to fail. With several clauses every one
    // must hold.
    EXPECT_TRUE(set.match_and_clauses(*p, {}));
    EXPECT_TRUE(set.match_and_clauses(*p, { "/patch/category,3" }));
    EXPECT_TRUE(set.match_and_clauses(*p, { "/patch/category,3", "/patch/genre,0" }));
    EXPECT_FALSE(set.match_and_clauses(*p, { "/patch/category,3", "/patch/genre,1" }));
    // A clause without a value is compared with 0. Category is 3 at this point and fails, genre is
    // 0 and passes; the last check sets category to 0 and the same clause then matches.
    EXPECT_FALSE(set.match_and_clauses(*p, { "/patch/category" }));
    EXPECT_TRUE(set.match_and_clauses(*p, { "/patch/genre" }));
    // The value is read up to its first non-digit and anything after a second comma is dropped, so
    // this clause still means 3.
    EXPECT_TRUE(set.match_and_clauses(*p, { "/patch/category,3x,ignored" }));
    p->set_val("/patch/category", 0, false);
    EXPECT_TRUE(set.match_and_clauses(*p, { "/patch/category" }));
}

TEST(Presets, TemporaryPatchesAndCurrentSlot)
{
    Preset_Fixture f;
    auto set = f.make_set(2, 2);
    auto* t0 = set->get_temp_preset(0);
    auto* t1 = set->get_temp_preset(1);
    ASSERT_NE(t0, nullptr);
    EXPECT_NE(t0, t1);
    EXPECT_TRUE(t0->is_temp());
    // A temporary patch is no slot of the set but still names the set as its owner.
    EXPECT_EQ(t0->get_owner(), set.get());
    EXPECT_EQ(set->get_restored_state_preset(), nullptr);
    EXPECT_EQ(set->get_current(), 0);
    // The second argument of get makes the slot current. The lookups further down pass false so
    // that reading slot 3 doesn't move the current slot itself.
    set->get(3, true, false, false);
    EXPECT_EQ(set->get_current(), 3);
    EXPECT_EQ(set->get(false), set->get(3, false, false, false));

    // The section operations read the current slot's values.
    set->get(3, false, false, false)->set_val("/osc1/wave", 11, false);
    // Attaching publishes the values of the current slot, so slot 3 must have been made current
    // above for the 11 to be found.
    set->attach_loaded_values(f.params);
    int v = 0;
    ASSERT_TRUE(f.params.get_loaded_patch_values()->get_val("/osc1/wave", -1, v));
    EXPECT_EQ(v, 11);
    EXPECT_FALSE(f.params.get_loaded_patch_values()->get_val("/none", -1, v));
}

TEST(Presets, NameWatchesHearEveryRenameOnceATurnAndNothingElse)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    int heard = 0;
    // The callback holds a reference to heard, so heard is declared first and outlives the watch.
    Presets::Names_Watch watch([&heard] { ++heard; });
    watch.watch(set.get());
    auto* first = set->get(0, false, false, false);
    auto* second = set->get(1, false, false, false);
    // The two slots need different names, or the swap and copy cases would rename nothing. The
    // drain then delivers this rename before the counter is cleared.
    second->set_name("Other", false);
    tonvane_test::drain_messages();
    heard = 0;

    // Each kind of change, then the changes that rename nothing.
    const struct
    {
        const char* what;
        std::function<void()> change;
        int expected;
    } cases[] = {
        { "rename", [&] { first->set_name("Bright", false); }, 1 },
        { "the same name", [&] { first->set_name("Bright", false); }, 0 },
        { "swap", [&] { first->swap(*second); }, 1 },
        { "copy", [&] { first->set(*second, true); }, 1 },
        { "defaults under a name", [&] { first->set_defaults("Init", false, false, false, -1, -1); }, 1 },
        { "two renames in one turn",
          [&] {
              // Both renames happen before the message loop runs, so they are merged into one
              // call.
              first->set_name("One", false);
              second->set_name("Two", false);
          },
          1 },
        { "a temporary patch", [&] { set->get_temp_preset(0)->set_name("Scratch", false); }, 0 },
        { "a rename on another thread",
          [&] { std::thread([&] { first->set_name("Threaded", false); }).join(); }, 1 },
    };
    for (const auto& c : cases)
    {
        heard = 0;
        c.change();
        // The thread case has joined its thread by now, so its rename is complete and still
        // nothing may have been heard.
        EXPECT_EQ(heard, 0) << c.what; // never before the message loop runs
        tonvane_test::drain_messages();
        EXPECT_EQ(heard, c.expected) << c.what;
    }

    // The watch follows another set, then none; a set that goes ends the watch.
    auto other = f.make_set(1, 2);
    // Watching another set replaces the first one, which is why the next rename of first goes
    // unheard.
    watch.watch(other.get());
    heard = 0;
    first->set_name("Unwatched", false);
    tonvane_test::drain_messages();
    EXPECT_EQ(heard, 0);
    other.reset();
    // The watch must let go of a destroyed set by itself; a pointer kept here would dangle.
    EXPECT_EQ(watch.watched(), nullptr);
    // Losing the second set doesn't bring the watch back to the first.
    set->get(2, false, false, false)->set_name("Late", false);
    tonvane_test::drain_messages();
    EXPECT_EQ(heard, 0);
}
