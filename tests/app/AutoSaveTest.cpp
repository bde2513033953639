/*
 * Runs the auto-save calls against real files and checks what reaches the disk and what the calls
 * return. Two set-ups are used: the edition with its 1024 slots, and a small set of 4 in which the
 * conditions for saving are varied. do_auto_save_new takes a slot index, with -1 for the whole
 * set, and its second argument includes the settings. With separate patch files a save goes to one
 * file per slot; otherwise the whole state goes to auto_save.xml.
 */
#include "app/AudioApp_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/PlugStateFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace tonvane_test;

namespace
{
// Months count from 0 in juce::Time, so this is 1 January 2001, far enough back that a fresh write
// cannot carry the same time.
const juce::Time long_ago(2001, 0, 1, 0, 0);

// i counts from 0 while the default names count from 1: Patch_7.xml holds "Init P8".
juce::File slot_file(const juce::File& folder, int i)
{
    return folder.getChildFile("Patch_" + juce::String(i) + ".xml");
}

} // namespace

//==============================================================================
// The edition's 1024 slots.

TEST(AutoSave, ASlotSaveTouchesOnlyThatSlotsFile)
{
    Edition_Start start;
    auto& app = start.app;
    const auto& folder = start.folder;
    // Backdating each file lets the timestamps show which ones were rewritten; files just made by
    // the set-up could otherwise share a time with the save.
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(slot_file(folder, i).setLastModificationTime(long_ago)) << i;

    app.get_presets()->get(5, false, true, false)->set_name("Changed Five", false);
    EXPECT_TRUE(app.do_auto_save_new(5, false, true, false));

    EXPECT_TRUE(slot_file(folder, 5).loadFileAsString().contains("name=\"Changed Five\""));
    EXPECT_NE(slot_file(folder, 5).getLastModificationTime(), long_ago);
    for (int i = 0; i < 1024; ++i)
        if (i != 5)
            ASSERT_EQ(slot_file(folder, i).getLastModificationTime(), long_ago) << i;
    EXPECT_EQ(start.dialogs.requests().size(), 0u);
}

TEST(AutoSave, AMissingFolderIsRecreatedWithEverySlot)
{
    Edition_Start start;
    auto& app = start.app;
    const auto& folder = start.folder;
    ASSERT_TRUE(folder.deleteRecursively());

    // Slot 5 alone is asked for, yet with the folder gone the save has to write all 1024, or the
    // other slots would be left without a file.
    EXPECT_TRUE(app.do_auto_save_new(5, false, true, false));
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(slot_file(folder, i).existsAsFile()) << i;
    // The last slot is 1023, so a Patch_1024.xml would mean one write too many.
    EXPECT_FALSE(slot_file(folder, 1024).exists());
    EXPECT_TRUE(slot_file(folder, 7).loadFileAsString().contains("name=\"Init P8\""));
}

//==============================================================================
// A small set.

TEST(AutoSave, NothingIsSavedBeforeTheEngineHasStarted)
{
    TestHome::current()->reset();
    Preset_Fixture fixture;
    // The last argument leaves the engine unstarted; the save calls below then return false and
    // create neither the root folder nor the settings file.
    Small_App app(fixture, 1, 4, false);

    EXPECT_FALSE(app.do_auto_save_new(1, false, true, false));
    EXPECT_FALSE(app.do_auto_save_new(-1, true, true, false));
    EXPECT_FALSE(app.do_auto_save(false));
    EXPECT_FALSE(app.do_seq_auto_save(false));
    EXPECT_FALSE(app.root().exists());
    EXPECT_FALSE(app.get_main_properties()->getFile().exists());
}

TEST(AutoSave, PerformanceModeStopsPatchSavesButNotSettingsSaves)
{
    TestHome::current()->reset();
    Preset_Fixture fixture;
    Small_App app(fixture, 1, 4);
    app.get_app_state()->set_setting("tablet_perform", true, false);
    app.engine().set_midi_thru(true);

    EXPECT_FALSE(app.do_auto_save_new(1, false, true, false));
    EXPECT_FALSE(app.do_auto_save(false));
    EXPECT_FALSE(app.root().exists());

    // The same slot as in the refused call above, but with the settings included: these are
    // written and the result is true.
    EXPECT_TRUE(app.do_auto_save_new(1, true, true, false));
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // A fresh PropertiesFile reads the values back from disk; the app's own object would show only
    // what it has in memory.
    juce::PropertiesFile written(app.get_main_properties()->getFile(), o);
    EXPECT_EQ(written.getValue("midi_thru"), "1");
    EXPECT_EQ(written.getValue("tablet_perform"), "1");
}

TEST(AutoSave, WithoutSlotFilesTheWholeStateGoesToOneFileWithAnEmptyGeneral)
{
    struct Case
    {
        bool new_auto_save;
        bool separate_files;
    };
    // Slot files need both switches on; turning off either one is enough to fall back to the
    // single file.
    for (auto c : { Case{ false, true }, Case{ true, false } })
    {
        SCOPED_TRACE(c.new_auto_save);
        TestHome::current()->reset();
        Preset_Fixture fixture;
        Small_App app(fixture, 1, 4);
        app.get_app_state()->set_switch("new_auto_save", c.new_auto_save);
        app.separate_patch_files = c.separate_files;
        app.get_presets()->get(2, false, false, false)->set_name("Third", false);

        EXPECT_TRUE(app.do_auto_save_new(2, false, true, false));
        EXPECT_FALSE(app.patch_folder().exists());
        const auto xml = juce::parseXML(app.root().getChildFile("auto_save.xml"));
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getTagName(), "Tonvane-Derid");
        EXPECT_EQ(xml->getChildElement(0)->getTagName(), "General");
        EXPECT_EQ(xml->getChildElement(0)->getNumChildElements(), 0);
        // General is child 0, so slot n is child n + 1: slot 2 is found at 3.
        EXPECT_EQ(xml->getChildElement(3)->getStringAttribute("name"), "Third");
        EXPECT_EQ(xml->getChildElement(3)->getStringAttribute("index"), "2");
    }
}

TEST(AutoSave, ASlotNotYetReadFromItsFileIsNotOverwritten)
{
    TestHome::current()->reset();
    Preset_Fixture fixture;
    Small_App app(fixture, 1, 4);
    auto& set = *app.get_presets();
    ASSERT_TRUE(app.patch_folder().createDirectory());
    const juce::String users =
        "<Tonvane-DeridPatches><Patch index=\"2\" name=\"User Sound\"/></Tonvane-DeridPatches>";
    ASSERT_TRUE(app.slot_file(2).replaceWithText(users));
    set.set_slot_folder(app.patch_folder());
    // With the third argument of get false, looking at the slot does not read its file, so it
    // stays unloaded.
    ASSERT_FALSE(set.get(2, false, false, false)->is_loaded());

    // Saving the whole set skips slot 2, because its content in memory was not read from the file
    // and would replace the user's sound. The result is still true.
    EXPECT_TRUE(app.do_auto_save_new(-1, false, true, false));
    EXPECT_EQ(app.slot_file(2).loadFileAsString(), users);
    for (int i : { 0, 1, 3 })
        EXPECT_TRUE(app.slot_file(i).existsAsFile()) << i;

    // Once read and changed, it is written.
    set.get(2, false, true, false)->set_name("User Sound 2", false);
    EXPECT_TRUE(app.do_auto_save_new(2, false, true, false));
    EXPECT_TRUE(app.slot_file(2).loadFileAsString().contains("name=\"User Sound 2\""));
}

TEST(AutoSave, AFailedWriteIsReportedAndTheOtherSlotsAreStillWritten)
{
    TestHome::current()->reset();
    ScriptedDialogs dialogs;
    Preset_Fixture fixture;
    Small_App app(fixture, 1, 4);
    // A folder where the slot file belongs: it can be neither replaced nor written.
    ASSERT_TRUE(app.slot_file(1).getChildFile("inside").create());

    // One failed slot does not turn the result to false; the failure shows in a dialog instead,
    // which is counted once the message queue has been drained.
    EXPECT_TRUE(app.do_auto_save_new(-1, false, true, false));
    drain_messages();
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Cannot open for writing");
    EXPECT_EQ(dialogs.last()->message, app.slot_file(1).getFullPathName());
    EXPECT_TRUE(app.slot_file(1).isDirectory());
    for (int i : { 0, 2, 3 })
        EXPECT_TRUE(app.slot_file(i).existsAsFile()) << i;
}

TEST(AutoSave, SequencerSaveWithoutSequencerWritesNothing)
{
    TestHome::current()->reset();
    Preset_Fixture fixture;
    Small_App app(fixture, 1, 4);
    // Having no sequencer to save counts as success here, with no file made.
    EXPECT_TRUE(app.do_seq_auto_save(true));
    EXPECT_FALSE(app.root().getChildFile("seq_auto_save.xml").exists());

    app.separate_patch_files = false;
    // Without separate patch files the argument decides the result: true is refused, false
    // succeeds.
    EXPECT_FALSE(app.do_seq_auto_save(true));
    EXPECT_TRUE(app.do_seq_auto_save(false));
}

TEST(AutoSave, AnIndexOutsideTheSetIsAnError)
{
    TestHome::current()->reset();
    Preset_Fixture fixture;
    Small_App app(fixture, 1, 4);
    // Valid slots are 0 to 3, so 4 is the first beyond the end. -1 means the whole set, which
    // makes -2 the first negative error.
    EXPECT_FALSE(app.do_auto_save_new(4, false, true, false));
    EXPECT_FALSE(app.do_auto_save_new(-2, false, true, false));
    EXPECT_FALSE(app.patch_folder().exists());
}
