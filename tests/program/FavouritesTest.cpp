// The favourites strip of the sub panel as a user meets it: "+" stores the editor's patch and
// writes "favourites.xml", "X" empties the slot, a name press sends the stored patch.
#include "gui/patches/Favourites.h"
#include "app/AudioApp_Base.h"
#include "midi/patches/Presets.h"
#include "support/ProgramPatches.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

using tonvane_test::frames_from_host;
using tonvane_test::Program;

namespace
{
nep_gui::Favourites& open_favourites(Program& p)
{
    auto& window = p.window();
    p.click(window.sub_panel.favourites_button);
    tonvane_test::require(p.wait_until([&] { return window.sub_favourites != nullptr && window.sub_favourites->isShowing(); }), "the favourites show");
    return *window.sub_favourites;
}

juce::File favourites_file(Program& p)
{
    return juce::File(p.app().get_storage_root()).getChildFile("favourites.xml");
}
} // namespace

TEST(Favourites, PlusStoresTheEditorsPatchXClearsItAndANamePressSendsIt)
{
    Program p;
    EXPECT_EQ(p.window().sub_favourites, nullptr); // built when its button first shows it
    auto& strip = open_favourites(p);
    auto& slot = *strip.slot(2, false);
    ASSERT_TRUE(slot.isShowing());
    // In the standalone build the plug-in group is neither laid out nor captioned.
    EXPECT_TRUE(strip.slot(0, true)->getBounds().isEmpty());
    EXPECT_FALSE(strip.global_caption.isShowing());

    p.click(slot.store_button);
    // The editor's patch: its name is the one the edit buffer holds.
    const auto editor_name = p.app().get_favourites()->get(2, false, true, true)->get_name(false, true);
    EXPECT_NE(editor_name, "<Empty>");
    EXPECT_EQ(slot.name_button.getButtonText(), editor_name);
    EXPECT_TRUE(slot.name_button.isEnabled());
    EXPECT_TRUE(slot.clear_button.isEnabled());
    const auto stored = favourites_file(p).loadFileAsString();
    EXPECT_TRUE(stored.contains("name=\"" + editor_name + "\"")) << stored.substring(0, 400);

    const int frames = frames_from_host(p);
    p.click(slot.name_button);
    ASSERT_TRUE(p.wait_until([&] { return frames_from_host(p) > frames; }));
    EXPECT_EQ(p.synth().stats().bad_frames_from_host, 0);

    p.click(slot.clear_button);
    EXPECT_EQ(slot.name_button.getButtonText(), "<Empty>");
    EXPECT_FALSE(slot.name_button.isEnabled());
    EXPECT_FALSE(slot.clear_button.isEnabled());
    EXPECT_TRUE(slot.store_button.isEnabled());
    EXPECT_FALSE(favourites_file(p).loadFileAsString().contains("name=\"" + editor_name + "\""));

    // The file is what the next start shows.
    p.click(slot.store_button);
    p.restart();
    auto& again = open_favourites(p);
    EXPECT_EQ(again.slot(2, false)->name_button.getButtonText(), editor_name);
}

TEST(Favourites, AStoreOrClearInOneStripShowsInTheOther)
{
    Program p;
    auto& sub = open_favourites(p);
    const auto name = p.window().get_patch_panel()->get_current_name();
    // Stored before the organiser was ever shown: its strip, built on its first show, names it.
    p.click(sub.slot(2, false)->store_button);
    ASSERT_EQ(p.window().organiser_favourites, nullptr);
    auto& o = tonvane_test::open_organiser(p);
    auto& organiser = *p.window().organiser_favourites;
    ASSERT_TRUE(p.wait_until([&] { return organiser.isShowing(); }));
    EXPECT_EQ(organiser.slot(2, false)->name_button.getButtonText(), name);

    // Cleared in the organiser's strip, the sub panel's shows it; and the other way round.
    p.click(organiser.slot(2, false)->clear_button);
    p.click(o.m_organise);
    ASSERT_TRUE(p.wait_until([&] { return !o.isShowing(); }));
    open_favourites(p);
    ASSERT_TRUE(p.wait_until([&] { return sub.slot(2, false)->name_button.getButtonText() != name; }));
    p.click(sub.slot(2, false)->store_button);
    ASSERT_TRUE(p.wait_until([&] { return organiser.slot(2, false)->name_button.getButtonText() == name; }));
    p.click(sub.slot(2, false)->clear_button);
    ASSERT_TRUE(p.wait_until([&] { return organiser.slot(2, false)->name_button.getButtonText() != name; }));
}
