/*
 * Checks how the patch store and its slot files, Patch_0.xml to Patch_1023.xml, come into being,
 * are read back and survive interruptions. Applications are started without a processor, and a
 * hook called before each slot file lets a test hold the background writer at a chosen point while
 * it acts as the user. Slots are numbered from 0, but initial patch names count from 1. The event
 * a hook waits on must outlive the application, and every test resets the shared test home first.
 */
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
    // With these flags get() does not read the slot's file, as the is_loaded() checks below show,
    // so the rename applies to the patch as it is in memory.
    auto* patch = store.get(slot, false, false, false);
    patch->set_name(name, false);
    // An ASSERT in a helper leaves only the helper; the calling test is marked as failed but runs
    // on.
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
        // This first start creates all the slot files. The scope closes it so that the next
        // application has to find "Far Slot" on disk.
        auto app = start_without_processor(true);
        rename_slot(*app->get_presets(), 1000, "Far Slot");
    }
    ASSERT_TRUE(patches_folder().getChildFile("Patch_10.xml").deleteFile());

    auto app = start_without_processor(true);
    auto* store = app->get_presets();
    // A start does not read slots that have a file, which gives the background load something to
    // do.
    EXPECT_FALSE(store->get(1000, false, false, false)->is_loaded());

    app->load_presets_in_bg(true);
    auto& loader = app->get_preset_loader();
    // Messages keep running while the loader works, and the limit of 20000 ms turns a loader that
    // hangs into a failed test.
    ASSERT_TRUE(run_messages_until([&] { return !loader.isThreadRunning(); }, 20000));
    EXPECT_TRUE(store->get(1000, false, false, false)->is_loaded());
    EXPECT_EQ(store->get(1000, false, false, false)->get_name(false, true), "Far Slot");
    EXPECT_TRUE(patches_folder().getChildFile("Patch_10.xml").existsAsFile());

    // It may run again.
    app->load_presets_in_bg(false);
    ASSERT_TRUE(run_messages_until([&] { return !loader.isThreadRunning(); }, 20000));
}

TEST(AudioApp_Presets, DebugLimitMakesOnly128InitPatches)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    auto app = start_without_processor(true, { "debug_limit_init_patches" });
    // The switch limits how many patches are made, not how many the store may hold: 128 now, with
    // a maximum still at 1024. The last file is therefore Patch_127.xml.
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

    // Set on the global state before the application is made, as the switch is consulted during
    // start-up.
    global.state.set_switch("startup_skip_load_auto_save", true);
    auto app = start_without_processor(true);
    auto* store = app->get_presets();
    // Without a slot folder the store is cut off from the files. Slot 5 is thus rebuilt as "Init
    // P6" and not read as "Bass Five", and the file keeps its text.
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
    // Only the favourites are left out in the tablet form; the main store is made at its full 1024
    // patches.
    EXPECT_EQ(app->get_favourites()->size(), 0);
    EXPECT_EQ(app->get_presets()->size(), 1024);
    app.reset();
    // The flag is static and would turn later tests into tablet runs. It is cleared only after the
    // application has closed, so that the whole run sees one form.
    nep_app::AppState::m_tablet = false;
}

namespace
{
/** An application object on a first start whose slot file writer calls `hook` before each file. */
std::unique_ptr<nep_tv::Derid::App> start_with_slot_file_hook(std::function<void(size_t)> hook)
{
    auto own = std::make_unique<nep_tv::Derid::AppState>(nullptr);
    own->set_switch("os_2.0", true);
    auto app = std::make_unique<nep_tv::Derid::App>(nullptr, "2.1.1", std::move(own));
    // The hook has to be in place before init(), which starts the writer; set later, it could miss
    // the first files.
    app->before_each_slot_file = std::move(hook);
    app->init(true);
    return app;
}

// Counts either the ordinary files or those whose name begins with a dot, never both together. The
// tests use the second count to show that the writer leaves no such files behind when it finishes
// or is stopped.
int slot_files_in(const juce::File& folder, bool hidden)
{
    int n = 0;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*"))
        n += f.getFileName().startsWithChar('.') == hidden ? 1 : 0;
    return n;
}
} // namespace

TEST(AudioApp_Presets, FirstStartReadsSlotsFromMemoryWhileTheirFilesAreWrittenBehind)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    // The writer waits before its first file until the test lets it go.
    juce::WaitableEvent go;
    // The event is captured by reference and declared before the application, so the writer can
    // never wait on a destroyed one. The limit of 60000 ms keeps a failing test from blocking for
    // ever.
    auto app = start_with_slot_file_hook([&go](size_t k) {
        if (k == 0)
            go.wait(60000);
    });
    auto* store = app->get_presets();
    ASSERT_EQ(store->get_slot_folder(), patches_folder().getFullPathName());
    // The store already knows its folder while not one file exists, so whatever is read from here
    // until the signal can come only from memory.
    EXPECT_EQ(slot_files_in(patches_folder(), false), 0);

    // A slot read now is its initial patch, from memory.
    auto* slot = store->get(700, false, true, true);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->get_name(false, true), "Init P701");
    EXPECT_FALSE(patches_folder().getChildFile("Patch_700.xml").exists());
    // The user stores a patch before the writer gets to its slot.
    rename_slot(*store, 5, "Mine");
    const auto mine = patches_folder().getChildFile("Patch_5.xml").loadFileAsString();

    go.signal();
    app->wait_for_slot_files();
    EXPECT_EQ(slot_files_in(patches_folder(), false), 1024);
    EXPECT_EQ(slot_files_in(patches_folder(), true), 0);
    // The writer reaches slot 5 after the user's patch was stored there and must leave it alone. A
    // plain overwrite would still give 1024 files, so the text itself is compared.
    EXPECT_EQ(patches_folder().getChildFile("Patch_5.xml").loadFileAsString(), mine);
    // Each placeholder is what writing the slot's patch itself gives (slot 0's patch has since
    // taken the zero values a read of its virtual macros adds).
    for (int i : { 1, 700, 1023 })
    {
        SCOPED_TRACE(i);
        auto* patch = store->get(i, false, false, false);
        EXPECT_EQ(patches_folder().getChildFile("Patch_" + juce::String(i) + ".xml").loadFileAsString(),
                  store->to_single_xml(*patch)->toString());
    }
}

TEST(AudioApp_Presets, QuittingWhileTheFirstStartsFilesAreWrittenLeavesTheRestToTheNextStart)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    {
        // The quit arrives while the writer is at file 300.
        juce::WaitableEvent at_300, go;
        auto app = start_with_slot_file_hook([&](size_t k) {
            if (k != 300)
                return;
            // Signals the test first and then waits, so that the quit is certain to arrive at this
            // point and not somewhere near it.
            at_300.signal();
            go.wait(60000);
        });
        ASSERT_TRUE(at_300.wait(60000));
        // The stop request must come before the signal. In the other order the writer could wake
        // up and write further files before it noticed the stop.
        app->get_slot_file_writer()->stop();
        go.signal();
        app.reset();
    }
    // The hook runs before each file and counts from 0, so at 300 the files 0 to 299 are written
    // and the one it was called for is not.
    EXPECT_EQ(slot_files_in(patches_folder(), false), 300);
    EXPECT_EQ(slot_files_in(patches_folder(), true), 0);

    auto app = start_without_processor(true);
    // The next start fills in the remaining 724 files, and slot 1000, which the first run never
    // reached, reads as its initial patch.
    EXPECT_EQ(slot_files_in(patches_folder(), false), 1024);
    EXPECT_EQ(app->get_presets()->get(1000, false, true, true)->get_name(false, true), "Init P1001");
}

TEST(AudioApp_Presets, ALaterStartWritesTheMissingFilesBehindAndReadsTheirSlotsFromMemory)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    {
        auto app = start_without_processor(true);
        rename_slot(*app->get_presets(), 5, "Kept");
    }
    const auto kept = patches_folder().getChildFile("Patch_5.xml").loadFileAsString();
    for (int i : { 10, 700, 1023 })
        ASSERT_TRUE(patches_folder().getChildFile("Patch_" + juce::String(i) + ".xml").deleteFile());

    // The writer waits before its first file until the test lets it go.
    juce::WaitableEvent go;
    auto app = start_with_slot_file_hook([&go](size_t k) {
        if (k == 0)
            go.wait(60000);
    });
    auto* store = app->get_presets();
    ASSERT_NE(app->get_slot_file_writer(), nullptr);
    EXPECT_FALSE(app->get_slot_file_writer()->is_done());
    // 1024 less the three files deleted above: the start has written nothing yet, as the writer is
    // held.
    EXPECT_EQ(slot_files_in(patches_folder(), false), 1021);
    // A slot without a file is its init patch, from memory; one with a file is read from it.
    EXPECT_TRUE(store->get(700, false, false, false)->is_loaded());
    EXPECT_EQ(store->get(700, false, true, true)->get_name(false, true), "Init P701");
    EXPECT_FALSE(store->get(5, false, false, false)->is_loaded());
    // The user stores a patch in a missing slot before the writer gets to it.
    rename_slot(*store, 1023, "Mine");
    const auto mine = patches_folder().getChildFile("Patch_1023.xml").loadFileAsString();

    go.signal();
    app->wait_for_slot_files();
    EXPECT_EQ(slot_files_in(patches_folder(), false), 1024);
    EXPECT_EQ(slot_files_in(patches_folder(), true), 0);
    // The writer fills gaps only: slot 5 was never missing and keeps its text, and slot 1023 keeps
    // what the user stored meanwhile.
    EXPECT_EQ(patches_folder().getChildFile("Patch_5.xml").loadFileAsString(), kept);
    EXPECT_EQ(patches_folder().getChildFile("Patch_1023.xml").loadFileAsString(), mine);
    // Slot 1023 is left out because it now holds the user's patch and has been checked above;
    // these two got their files from the writer.
    for (int i : { 10, 700 })
    {
        SCOPED_TRACE(i);
        auto* patch = store->get(i, false, false, false);
        EXPECT_EQ(patches_folder().getChildFile("Patch_" + juce::String(i) + ".xml").loadFileAsString(),
                  store->to_single_xml(*patch)->toString());
    }
}
