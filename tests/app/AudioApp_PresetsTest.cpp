#include "app/AudioApp_Base.h"

#include "app/AppState.h"
#include "app/UserFolders.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/MessageLoop.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace tonvane_test;

namespace
{
juce::File patches_folder()
{
    return nep_app::UserFolders::documents().getChildFile("Osterlit/Tonvane-Derid/patches");
}

/** Renames a slot and writes its file. */
void rename_slot(nep_midi::Presets& store, int slot, const juce::String& name)
{
    auto* patch = store.get(slot, false, false, false);
    patch->set_name(name, false);
    ASSERT_TRUE(
        store.write_slot_file(patches_folder().getChildFile("Patch_" + juce::String(slot) + ".xml"), *patch));
}
} // namespace

TEST(AudioApp_Presets, BackgroundLoadReadsEverySlotAndRewritesAMissingFile)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    {
        auto app = start_without_processor(true);
        rename_slot(*app->get_presets(), 1000, "Far Slot");
    }
    ASSERT_TRUE(patches_folder().getChildFile("Patch_10.xml").deleteFile());

    auto app = start_without_processor(true);
    auto* store = app->get_presets();
    EXPECT_FALSE(store->get(1000, false, false, false)->is_loaded());

    app->load_presets_in_bg(true);
    auto& loader = app->get_preset_loader();
    ASSERT_TRUE(run_messages_until([&] { return !loader.isThreadRunning(); }, 20000));
    EXPECT_TRUE(store->get(1000, false, false, false)->is_loaded());
    EXPECT_EQ(store->get(1000, false, false, false)->get_name(false, true), "Far Slot");
    EXPECT_TRUE(patches_folder().getChildFile("Patch_10.xml").existsAsFile());

    // It may run again.
    app->load_presets_in_bg(false);
    EXPECT_TRUE(run_messages_until([&] { return !loader.isThreadRunning(); }, 20000));
}

TEST(AudioApp_Presets, DebugLimitMakesOnly128InitPatches)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    auto app = start_without_processor(true, { "debug_limit_init_patches" });
    EXPECT_EQ(app->get_presets()->size(), 128);
    EXPECT_EQ(app->get_presets()->get_max_size(), 1024);
    EXPECT_TRUE(patches_folder().getChildFile("Patch_127.xml").existsAsFile());
    EXPECT_FALSE(patches_folder().getChildFile("Patch_128.xml").exists());
}

TEST(AudioApp_Presets, SkippingTheAutoSaveRebuildsInitPatchesAndLeavesTheFiles)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    {
        auto app = start_without_processor(true);
        rename_slot(*app->get_presets(), 5, "Bass Five");
    }
    const auto file = patches_folder().getChildFile("Patch_5.xml");
    const auto written = file.loadFileAsString();

    global.state.set_switch("startup_skip_load_auto_save", true);
    auto app = start_without_processor(true);
    auto* store = app->get_presets();
    EXPECT_EQ(store->get_slot_folder(), "");
    EXPECT_EQ(store->get(5, false, true, true)->get_name(false, true), "Init P6");
    EXPECT_EQ(file.loadFileAsString(), written);
}

TEST(AudioApp_Presets, TabletFormKeepsFavouritesEmptyAndUsesTheSimulatedBounds)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    global.state.set_switch("ipad_sim", true);
    auto app = start_without_processor(true, { "ipad_sim" });
    EXPECT_TRUE(nep_app::AppState::m_tablet);
    EXPECT_FALSE(nep_app::AppState::m_phone);
    EXPECT_EQ(nep_app::AppState::m_startup_bounds, juce::Rectangle<int>(0, 0, 1024, 768));
    EXPECT_EQ(app->get_favourites()->size(), 0);
    EXPECT_EQ(app->get_presets()->size(), 1024);
    app.reset();
    nep_app::AppState::m_tablet = false;
}
