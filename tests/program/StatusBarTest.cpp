// The status bar as the user meets it: its lists, a category chosen, ratings from the keys, and
// what a slot chosen in the patch panel or on the synth brings along.
#include "gui/main/StatusBar.h"
#include "derid/DeridPatchImage.h"
#include "gui/main/PatchInfoDisplay.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/VMacros.h"
#include "midi/db/BrowserDB.h"
#include "midi/params/Parameter.h"
#include "midi/patches/Presets.h"
#include "support/ProgramPatches.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

using tonvane_test::status_bar;

namespace
{
using tonvane_test::Program;
using tonvane_test::uploads;

juce::StringArray items_of(juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add(box.getItemText(i));
    return items;
}

nep_midi::Preset& current_patch(Program& program)
{
    return *program.app().get_presets_in_use()->get(false);
}
} // namespace

TEST(StatusBar, TheBoxesListTheEditionsCategoriesGenresAndRatings)
{
    Program program;
    auto& bar = status_bar(program);
    for (auto* box : { &bar.category, &bar.genre, &bar.rating })
        EXPECT_TRUE(box->isShowing()) << box->getName();

    const auto categories = items_of(bar.category);
    EXPECT_EQ(categories.size(), 19);
    EXPECT_EQ(categories[0], "Ambient");
    EXPECT_EQ(categories[18], "Vocal");
    auto* db = program.app().get_browser_db(false);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(items_of(bar.genre), db->get_genres());
    EXPECT_FALSE(db->get_genres().isEmpty());
    EXPECT_EQ(items_of(bar.rating), juce::StringArray({ "*****", "****", "***", "**", "*", "None" }));
}

TEST(StatusBar, ACategoryChosenSetsThePatchCategoryAndTravelsToTheSynth)
{
    Program::Options options;
    options.settings = { { "auto_send", true } };
    Program program(options);
    auto& bar = status_bar(program);
    auto* category = program.parameter("/patch/category");
    ASSERT_NE(category, nullptr);
    const int before = uploads(program);

    ASSERT_TRUE(program.pick(bar.category, 3));
    EXPECT_EQ(category->get_current_val(), 3);
    EXPECT_EQ(bar.category.getText(), "BassLead");
    ASSERT_TRUE(program.wait_until([&] { return uploads(program) > before; }));
    program.settle();
    // The synth's copy carries the category.
    const auto image = program.synth().image(program.engine().get_sysex().get_edit_slot());
    ASSERT_GT((int) image.size(), category->sysex_offset);
    EXPECT_EQ(image[(size_t) category->sysex_offset], 3);

    // A value from the model (a patch loaded, the synth) shows in the box.
    category->set_val(5, false);
    ASSERT_TRUE(program.wait_until([&] { return bar.category.getSelectedItemIndex() == 5; }));
}

TEST(StatusBar, CtrlDigitsRateThePatchAndShowTheRating)
{
    Program program;
    auto& rating = status_bar(program).rating;
    const auto cmd = juce::ModifierKeys::commandModifier;
    const struct
    {
        char key;
        int stored;
        const char* shown;
    } cases[] = {
        { '1', 0, "*" },    { '2', 1, "**" },    { '3', 2, "***" },
        { '4', 3, "****" }, { '5', 4, "*****" }, { '0', -1, "None" },
    };
    for (auto& c : cases)
    {
        program.key(juce::KeyPress(c.key, cmd, 0));
        EXPECT_EQ(current_patch(program).get_rating(), c.stored) << c.key;
        EXPECT_EQ(rating.getText(), c.shown) << c.key;
    }
    // A digit without the command key rates nothing.
    program.key(juce::KeyPress('4', {}, 0));
    EXPECT_EQ(current_patch(program).get_rating(), -1);
}

TEST(StatusBar, ASlotChosenInThePatchPanelRefreshesTheAttributesAndTheVirtualMacroNames)
{
    Program program;
    auto* store = program.app().get_presets();
    auto& panel = *program.window().get_presets_ui();
    const int slot = panel.current_index.load() + 5;
    auto* patch = store->get(slot, false, true, true);
    ASSERT_NE(patch, nullptr);
    patch->set_rating(3, false);
    patch->set_genre(2, false, false, false);
    // Macro 1 of the patch moves a parameter and carries its own name.
    patch->set_val("/vm1/desta/dest", 1, false);
    patch->get_vmacro_names().set(0, "Sweep");
    auto& bar = status_bar(program);
    // The selectors' grids are built when first opened.
    for (auto* selector : { &panel.preset_selector, &panel.upload_patch_selector, &panel.upload_bank_selector,
                            &bar.rating, &bar.genre, &bar.category })
        EXPECT_FALSE(selector->is_grid_built()) << selector->getName();

    ASSERT_TRUE(program.pick(panel.preset_selector, slot % 128));
    program.settle();
    EXPECT_EQ(panel.current_index.load(), slot);
    EXPECT_EQ(bar.rating.getText(), "****");
    EXPECT_EQ(bar.genre.getSelectedItemIndex(), 2);
    EXPECT_EQ(bar.name_label.getText(), patch->get_name(false, true));

    // The V-Macro page, reached from its button, names the macro as the patch does.
    auto* page_button = program.find_text("V-Macro");
    ASSERT_NE(page_button, nullptr);
    program.click(*page_button);
    auto* vmacros = program.window().vmacros.get();
    ASSERT_NE(vmacros, nullptr);
    ASSERT_TRUE(vmacros->macros[0]->m_name_label.isShowing());
    EXPECT_EQ(vmacros->macros[0]->m_name_label.getText(), "Sweep");
    EXPECT_EQ(program.engine().vmacros.get(0)->name, "Sweep");
}

TEST(StatusBar, ARatingAndGenreSetOnTheSecondSlotStayWithThatSlotAfterARestart)
{
    Program program;
    auto& panel = *program.window().get_presets_ui();
    auto* store = program.app().get_presets();
    const auto first_name = store->get(0, false, true, true)->get_name(false, true);

    auto load = [&](int slot) {
        ASSERT_TRUE(program.pick(panel.preset_selector, slot));
        program.settle();
        ASSERT_EQ(panel.current_index.load(), slot);
    };
    load(0);
    load(1);
    // A002 gets a name of its own, as the user renames it.
    program.dialogs().push_texts(0, { "Rand One" });
    program.click(panel.store_button);
    ASSERT_TRUE(program.choose("Rename"));
    ASSERT_EQ(panel.get_current_name(), "Rand One");
    auto& bar = status_bar(program);
    ASSERT_TRUE(program.pick(bar.rating, 1)); // "****"
    ASSERT_TRUE(program.pick(bar.genre, 2));

    program.restart();
    auto& again = *program.window().get_presets_ui();
    auto& bar_again = status_bar(program);
    struct Case
    {
        int slot;
        const char* rating;
        int genre;
    };
    for (const auto& c : { Case{ 0, "None", 0 }, Case{ 1, "****", 2 }, Case{ 0, "None", 0 } })
    {
        ASSERT_TRUE(program.pick(again.preset_selector, c.slot));
        program.settle();
        EXPECT_EQ(bar_again.rating.getText(), c.rating) << c.slot;
        EXPECT_EQ(bar_again.genre.getSelectedItemIndex(), c.genre) << c.slot;
    }
    EXPECT_EQ(program.app().get_presets()->get(0, false, true, true)->get_name(false, true), first_name);
}

TEST(StatusBar, AtTheStartTheNameIsThatOfTheSynthsSoundTheEditorFetched)
{
    Program program;
    const auto image = program.synth().image(program.synth().current_slot());
    ASSERT_GT(image.size(), 22u);
    // The emulator keeps a patch's name in the 17 bytes after the image's header.
    const auto held = juce::String(reinterpret_cast<const char*>(image.data()) + 5, 17).trimEnd();
    auto& name = status_bar(program).name_label;
    EXPECT_TRUE(program.wait_until([&] { return name.getText() == held; })) << name.getText();
    EXPECT_EQ(program.window().get_presets_ui()->get_current_name(), held);
}

TEST(StatusBar, AProgramChosenOnTheSynthSelectsItsSlotWithItsOwnRatingAndGenre)
{
    Program::Options options;
    options.follow_synth = true;
    Program program(options);
    auto& bar = status_bar(program);
    auto& panel = *program.window().get_presets_ui();
    // The first patch rated and given a genre.
    program.key(juce::KeyPress('4', juce::ModifierKeys::commandModifier, 0));
    ASSERT_TRUE(program.pick(bar.genre, 2));
    ASSERT_EQ(bar.rating.getText(), "****");

    ASSERT_TRUE(program.select_on_synth(3, { { "/filter1/cutoff", 40 } }, "Init"));
    EXPECT_EQ(panel.current_index.load(), 3);
    EXPECT_TRUE(panel.preset_selector.getText().startsWith("A004")) << panel.preset_selector.getText();
    EXPECT_EQ(current_patch(program).get_rating(), -1);
    EXPECT_EQ(bar.rating.getText(), "None");
    EXPECT_EQ(bar.genre.getSelectedItemIndex(), current_patch(program).get_genre(false));
}

TEST(StatusBar, ARatingGivenAfterTheEditorIsOpenedAgainGoesToTheSlotItHolds)
{
    // The plug-in's editor, closed and opened again by the host: a new window over the same
    // engine, whose start made slot 1 the set's current patch again.
    Program::Options options;
    options.plugin = true;
    Program program(options);
    auto* store = program.app().get_presets();
    ASSERT_TRUE(program.pick(program.window().get_presets_ui()->preset_selector, 3));
    program.settle();
    ASSERT_TRUE(program.pick(status_bar(program).rating, 1)); // "****"
    auto* cutoff = program.parameter("/filter1/cutoff");
    const int sound = cutoff->get_current_val();

    program.reopen_editor();
    auto& panel = *program.window().get_presets_ui();
    auto& bar = status_bar(program);
    // The window shows the slot the editor holds, with its sound, name and rating.
    EXPECT_EQ(panel.current_index.load(), 3);
    EXPECT_NE(store->get_current(), 3) << "the set's own current slot is another";
    EXPECT_EQ(panel.preset_selector.getText(), "A004: Init P4");
    EXPECT_EQ(bar.name_label.getText(), "Init P4");
    EXPECT_EQ(bar.rating.getText(), "****");
    EXPECT_EQ(cutoff->get_current_val(), sound);

    // A rating given now is that slot's.
    ASSERT_TRUE(program.pick(bar.rating, 3)); // "**"
    program.settle();
    EXPECT_EQ(store->get(3, false, true, true)->get_rating(), 1);
    EXPECT_EQ(store->get(store->get_current(), false, true, true)->get_rating(), -1);
}
