// The main window's patch-linked state: patch notifications, the dirty state, the status bar's
// attributes, favourites, the window's properties and control mapping, on the edition's
// application object.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "midi/db/BrowserDB.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/XmlInput.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/MainWindowRig.h"
#include "support/MessageLoop.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

using nep_gui::MainGUI_Base;

using tonvane_test::Patch_Rig;

//==============================================================================================
// Rating.

TEST(MainWindowPatch, RatingIndicesAndRatingsMapBothWays)
{
    // Each row is an index and its rating, and the two run in opposite directions: rating = 4 -
    // index, so index 1 gives 3 and index 5 gives -1. The same rows are used both ways, which
    // shows that no two indices share a rating.
    const std::pair<int, int> cases[] = { { 0, 4 }, { 1, 3 }, { 2, 2 }, { 3, 1 }, { 4, 0 }, { 5, -1 } };
    for (auto& [index, rating] : cases)
    {
        EXPECT_EQ(nep_gui::rating_from_index(index), rating) << index;
        EXPECT_EQ(nep_gui::index_from_rating(rating), index) << rating;
    }
    // Values outside the table don't follow the formula. Rating 7 falls back to the "none" item,
    // and index -1 gives -1, where 4 - (-1) would have given 5.
    EXPECT_EQ(nep_gui::index_from_rating(7), nep_gui::rating_none_index);
    EXPECT_EQ(nep_gui::rating_from_index(-1), -1);
}

TEST(MainWindowPatch, RatingRoundTripsThroughStatusBarAttributeFileAndLoad)
{
    Patch_Rig r;
    auto* patch = r.set().get(false);
    ASSERT_NE(patch, nullptr);
    // The loop reads the file at the attributes' path after each selection, so the attributes are
    // bound to a folder and set name before the first one.
    r.set().get_attributes().bind(juce::File(r.app->get_storage_root()), r.set().get_set_name());
    // Index 5 comes between rated items, so a stored rating also has to be taken back and then set
    // again. Index 4 gives rating 0, which must stay distinct from -1.
    const std::pair<int, int> cases[] = { { 0, 4 }, { 4, 0 }, { 5, -1 }, { 2, 2 } };
    for (auto& [index, rating] : cases)
    {
        // The synchronous notification runs the combo box's change handler before this call
        // returns, so the patch can be checked on the next line without running the message loop.
        r.bar->rating.setSelectedItemIndex(index, juce::sendNotificationSync);
        EXPECT_EQ(patch->get_rating(), rating) << index;

        // The attribute file holds it as written.
        nep_midi::Preset_CustomAttributes reread;
        // A separate object parses the file, so the check can't be met by values still held in the
        // set's own attributes.
        reread.read_xml_text(juce::File(r.set().get_attributes().path).loadFileAsString());
        const auto* a = reread.find(patch->get_name(false, true));
        // A patch without an entry counts as -1, so an unrated patch may be absent from the file
        // or be stored with -1.
        EXPECT_EQ(a != nullptr ? (int) a->rating : -1, rating) << index;

        // Loading the patch shows the same item again.
        r.bar->rating.setSelectedItemIndex(3, juce::dontSendNotification);
        // Item 3 is in none of the cases, so the load itself has to move the selection. It was set
        // without notification, which leaves the patch's rating as it was.
        r.window->load(*patch);
        EXPECT_EQ(r.bar->rating.getSelectedItemIndex(), index);
        EXPECT_EQ(r.bar->rating.getText(), nep_gui::rating_item_texts[(size_t) index]);
    }
}

//==============================================================================================
// Notifications.

TEST(MainWindowPatch, ChangeAndRenameNotificationsReachTheStatusBar)
{
    Patch_Rig r;
    auto& w = *r.window;
    // A change with category -1 is accepted and returns true, unlike a rename with -1. The bar
    // then shows the name that came with the notification, and use_shown_name records this.
    EXPECT_TRUE(w.show_preset_changed(-1, -1, "Warm Pad", false, true));
    EXPECT_EQ(r.bar->name.getText(), "Warm Pad");
    EXPECT_TRUE(r.bar->use_shown_name);

    // A rename with category -1 matches no set.
    EXPECT_FALSE(w.show_preset_renamed(-1, 0, "Other"));
    EXPECT_EQ(r.bar->name.getText(), "Warm Pad");
    EXPECT_TRUE(r.bar->use_shown_name);

    // The set's own category makes the rename count. It also clears use_shown_name, which the
    // change notification had set.
    EXPECT_TRUE(w.show_preset_renamed(r.set().get_sysex_cat(), 0, "Cold Pad"));
    EXPECT_EQ(r.bar->name.getText(), "Cold Pad");
    EXPECT_FALSE(r.bar->use_shown_name);

    // Another set's category leaves the name.
    EXPECT_FALSE(w.show_preset_changed(r.set().get_sysex_cat() + 7, -1, "Elsewhere", false, false));
    EXPECT_EQ(r.bar->name.getText(), "Cold Pad");

    // Through the patch listener interface as well.
    nep_midi::Preset::Listener& listener = w;
    listener.preset_changed(-1, -1, "Via Listener", false, false);
    EXPECT_EQ(r.bar->name.getText(), "Via Listener");
}

TEST(MainWindowPatch, ChangeOfTheCurrentPatchTouchesNeitherDirtyStateNorXY)
{
    Patch_Rig r;
    r.state().set_switch("has_xy", true);
    auto& w = *r.window;
    auto* store = r.app->get_presets();
    ASSERT_NE(store, nullptr);
    // The id 5 is a marker. It survives the first notification and is replaced by the second,
    // which shows when the panel's slots are overwritten.
    r.window->xy_panel->patch_slots[0].id = 5;
    // Passing the store's own current index makes this a change of the patch already loaded, so no
    // dirty state is posted and the XY slots keep their ids.
    w.show_preset_changed(-1, store->get_current(), "Same", false, false);
    EXPECT_TRUE(w.dirty_posts.empty());
    EXPECT_EQ(r.window->xy_panel->patch_slots[0].id, 5);

    // The temporary patch's XY slots come in for index -1.
    store->get_temp_preset(0)->get_data().xy[0].id = -1;
    w.show_preset_changed(-1, -1, "Temp", false, false);
    EXPECT_EQ(r.window->xy_panel->patch_slots[0].id, -1);
}

TEST(MainWindowPatch, MouseAndMidiChangesMarkThePatchDirtyOnce)
{
    Patch_Rig r;
    auto& w = *r.window;
    auto* a = r.params().get_param_("/voice/detune");
    auto* b = r.params().get_param_("/voice/density");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The dirty walk covers the engine's current part and instance: those of the parameters.
    r.params().get_engine_state().current_part.store(a->part);
    r.params().get_engine_state().current_instance.store(a->instance);
    // patch_val is the value an edit is compared with. Setting both it and the current value to
    // the default makes the two parameters start as unchanged.
    for (auto* p : { a, b })
    {
        p->patch_val = p->get_default();
        p->set_val(p->get_default(), false);
    }
    w.clear_dirty(true);
    EXPECT_FALSE(w.get_dirty_state(true));
    // Emptied after the clearing, so that the counts below cover only what the edits cause.
    w.dirty_posts.clear();

    // An edit from a control, then one from the MIDI input thread.
    a->set_val(a->get_default() + 1, true);
    w.update_dirty_state(true, true);
    // The MIDI value is one step above the MIDI form of the default, so this parameter differs
    // from its patch value too. The join and the drain make sure the edit and anything it posted
    // are done before the state is read.
    std::thread midi(
        [b] { b->set_val_from_midi(b->get_midi_val(b->get_default(), false, false) + 1, true); });
    midi.join();
    tonvane_test::drain_messages();
    w.update_dirty_state(true, true);
    EXPECT_TRUE(w.get_dirty_state(true));
    // Two parameters were edited and the state was updated twice, but only the step from clean to
    // dirty is posted; the second update finds the window already dirty.
    ASSERT_EQ(w.dirty_posts.size(), 1u);
    EXPECT_TRUE(w.dirty_posts[0]);

    // The patch values taken as loaded: clean again, told once.
    for (auto* p : { a, b })
        p->patch_val = p->get_current_val();
    w.update_dirty_state(true, true);
    ASSERT_EQ(w.dirty_posts.size(), 2u);
    EXPECT_FALSE(w.dirty_posts[1]);
}

TEST(MainWindowPatch, AnXYPadEditIsPartOfTheOneEditedState)
{
    Patch_Rig r;
    auto& w = *r.window;
    w.clear_dirty(true);
    w.dirty_posts.clear();
    // No parameter is touched here, so the dirty state read below can come only from the pad's own
    // changed flag.
    w.xy_panel->mark_edited(2);
    EXPECT_TRUE(w.xy_panel->pads[2]->changed);
    EXPECT_TRUE(w.get_dirty_state(true)); // what the change guard reads
    w.show_dirty_state(true);
    ASSERT_FALSE(w.dirty_posts.empty());
    EXPECT_TRUE(w.dirty_posts.back());
}

TEST(MainWindowPatch, AttributeCallbacksSetTheCurrentPatchOrItsParameter)
{
    Patch_Rig r;
    auto& w = *r.window;
    auto* patch = r.set().get(false);
    ASSERT_NE(patch, nullptr);
    auto* category = r.params().get_param_(r.set().get_category_param_name());
    // With custom categories in the browser database the category belongs to the patch; otherwise
    // it is the value of the set's category parameter, if it has one.
    const bool custom = r.app->get_browser_db() != nullptr && r.app->get_browser_db()->has_custom_category();
    w.category_updated(3);
    if (custom)
        EXPECT_EQ(patch->get_category(false), 3);
    else if (category != nullptr)
        EXPECT_EQ(category->get_current_val(), 3);
    // The argument is an item index, not a rating: index 1 is stored as rating 4 - 1 = 3.
    w.rating_updated(1);
    EXPECT_EQ(patch->get_rating(), 3);

    // The browser's rating for another patch than the current one changes nothing.
    r.bar->rating.setSelectedItemIndex(0, juce::dontSendNotification);
    // Here the second argument is a rating, and patch index -1 reaches the status bar: rating 0
    // selects item 4, away from the item 0 set just before.
    w.pb_rating_updated(-1, 0);
    EXPECT_EQ(r.bar->rating.getSelectedItemIndex(), 4);
}

//==============================================================================================
// Favourites and properties.

TEST(MainWindowPatch, FavouritesFileFollowsStoreAndClear)
{
    Patch_Rig r;
    auto& w = *r.window;
    const auto file = juce::File(r.app->get_storage_root()).getChildFile("favourites.xml");
    // Removed first, so that finding the file later proves that storing the favourite wrote it.
    file.deleteFile();
    auto* source = r.set().get(false);
    ASSERT_NE(source, nullptr);
    source->set_name("Favourite Lead", false);
    w.store_favourite(2, false, source);
    ASSERT_TRUE(file.existsAsFile());
    auto stored = nep_midi::xml_input::parse(file).root;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getTagName(), "Favourites");
    EXPECT_TRUE(file.loadFileAsString().contains("Favourite Lead"));

    auto* slot = r.app->get_favourites()->get(2, false, false, false);
    // A copy taken before the clear. Clearing a slot resets its name to "<Empty>" but leaves the
    // parameter values in place.
    const auto values_before = slot->get_data().vals;
    w.clear_favourite(2, false);
    EXPECT_EQ(slot->get_name(false, true), "<Empty>");
    EXPECT_EQ(slot->get_data().vals, values_before);
    EXPECT_FALSE(file.loadFileAsString().contains("Favourite Lead"));

    // Plug-in favourites write no file.
    file.deleteFile();
    w.store_favourite(1, true, source);
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(r.app->get_plugin_favourites()->get(1, false, false, false)->get_name(false, true),
              "Favourite Lead");
}

TEST(MainWindowPatch, PropertiesAreWrittenAndReadBack)
{
    Patch_Rig r;
    r.state().set_switch("has_xy", true);
    r.state().set_switch("has_perf_controls", true);
    auto* cutoff = r.params().get_param_("/voice/detune");
    ASSERT_NE(cutoff, nullptr);
    nep_gui::MySlider bound("Knob");
    cutoff->control = &bound;
    r.window->fill_xy_names();
    // Pad and axis together give one slot number: pad 1 with the fourth argument true is 1 * 2 + 1
    // = 3, the entry checked after the restore.
    r.window->uic_map_xy(cutoff, true, 1, true, false);
    r.window->uic_map_custom(cutoff, 3, false);
    // 1.25 has an exact binary form, so it can go from float to text and back to double and still
    // compare equal.
    r.window->set_zoom(1.25f, false, true, false);

    const auto path =
        tonvane_test::TestHome::current()->folder().getChildFile("props-test.xml");
    path.deleteFile();
    juce::PropertiesFile::Options o;
    juce::PropertiesFile file(path, o);
    r.window->store_props(file);
    EXPECT_EQ(file.getDoubleValue("zoom_"), 1.25);
    const auto xy = file.getValue("xy_global");
    const auto perform = file.getValue("perform_controls");
    // Each mapping is kept as a whole XML document inside one property value, so it has to be
    // parsed again before its elements can be checked.
    EXPECT_TRUE(xy.startsWith("<?xml"));
    auto xy_root = nep_midi::xml_input::parse(xy).root;
    auto perform_root = nep_midi::xml_input::parse(perform).root;
    ASSERT_NE(xy_root, nullptr);
    ASSERT_NE(perform_root, nullptr);
    EXPECT_EQ(xy_root->getTagName(), "xy_global");
    EXPECT_NE(xy_root->getChildByName("GlobalXY"), nullptr);
    EXPECT_EQ(perform_root->getTagName(), "perform_controls");
    EXPECT_NE(perform_root->getChildByName("Perform"), nullptr);

    // A restored mapping needs the parameter's control in the window that restores it.
    tonvane_test::Patch_Window second(r.app.get(), MainGUI_Base::Options{}, "Second");
    second.fill_xy_names();
    second.restore_props(file);
    EXPECT_EQ(second.xy_panel->get_mapped(true)[3], cutoff);
    EXPECT_EQ(second.perform_controls->get_mapped(3), cutoff);
    // The parameter belongs to the rig and outlives the local slider, so its pointer is dropped
    // before the slider is destroyed.
    cutoff->control = nullptr;

    // Unparsable texts are ignored; "tvcontrol" writes no zoom.
    file.setValue("xy_global", "<xy_global><Global");
    // The truncated text fails to parse, and the mapping restored earlier stays in slot 3 instead
    // of being cleared.
    second.restore_props(file);
    EXPECT_EQ(second.xy_panel->get_mapped(true)[3], cutoff);
    r.state().set_switch("tvcontrol", true);
    // A new properties file, since the first already holds a "zoom_" key from the earlier store.
    juce::PropertiesFile empty(path.getSiblingFile("props-empty.xml"), o);
    second.store_props(empty);
    EXPECT_FALSE(empty.containsKey("zoom_"));
    path.deleteFile();
}

//==============================================================================================
// Callbacks from other threads and patch loading.

TEST(MainWindowPatch, CallbacksFromOtherThreadsArePostedAndDroppedWhenTheWindowIsGone)
{
    Patch_Rig r;
    // The join guarantees that the call has returned and its work is queued. The bar still has no
    // selection (-1) until the drain, after which rating 4 shows as item 0.
    std::thread browser([&r] { r.window->pb_rating_updated(-1, 4); });
    browser.join();
    // Nothing touched the status bar off the message thread.
    EXPECT_EQ(r.bar->rating.getSelectedItemIndex(), -1);
    tonvane_test::drain_messages();
    EXPECT_EQ(r.bar->rating.getSelectedItemIndex(), 0);

    // Posted, then the window goes before the message loop runs: nothing happens.
    std::thread late([&r] { r.window->pb_patch_loaded("Late"); });
    late.join();
    // Bar and window are destroyed while the posted call is still queued. The drain then runs it,
    // and it has to notice that its window is gone.
    r.bar.reset();
    r.window.reset();
    tonvane_test::drain_messages();
}

TEST(MainWindowPatch, PatchFromAUserBankShowsItsNameAndLeavesTheEditorClean)
{
    Patch_Rig r;
    auto& w = *r.window;
    auto* patch = r.set().get(3, false, true, false);
    ASSERT_NE(patch, nullptr);
    patch->set_name("Bank Bass", false);
    auto* a = r.params().get_param_("/voice/detune");
    r.params().get_engine_state().current_part.store(a->part);
    r.params().get_engine_state().current_instance.store(a->instance);
    // The editor is made dirty first, so the clean state at the end must come from loading the
    // bank patch.
    a->set_val(a->get_default() + 3, true);
    w.update_dirty_state(true, true);
    ASSERT_TRUE(w.get_dirty_state(true));

    // Loading takes the patch's values as the new reference, so the next update finds no
    // difference and the last post is false.
    w.pb_user_selection(*patch);
    EXPECT_EQ(r.bar->name.getText(), "Bank Bass");
    EXPECT_TRUE(r.bar->use_shown_name);
    w.update_dirty_state(true, true);
    EXPECT_FALSE(w.get_dirty_state(true));
    EXPECT_FALSE(w.dirty_posts.back());
}

TEST(MainWindowPatch, TheApplicationsSettingsSaveCarriesTheWindowsProperties)
{
    Patch_Rig r;
    r.state().set_switch("has_xy", true);
    auto* p = r.params().get_param_("/voice/detune");
    nep_gui::MySlider bound("Knob");
    p->control = &bound;
    r.window->fill_xy_names();
    r.window->uic_map_xy(p, true, 3, false, false);
    r.app->get_midi_processor()->set_startup_complete();
    // The window's store function isn't called here: the mapping has to reach the main properties
    // through the application's own save.
    ASSERT_TRUE(r.app->do_auto_save(true, true, false));
    auto* props = r.app->get_main_properties();
    ASSERT_NE(props, nullptr);
    ASSERT_TRUE(props->containsKey("xy_global"));

    tonvane_test::Patch_Window second(r.app.get(), MainGUI_Base::Options{}, "Second");
    second.fill_xy_names();
    p->control = nullptr;
    second.restore_props(*props);
    // Pad 3 with the fourth argument false is slot 3 * 2 + 0 = 6. The parameter has no control at
    // this point, and the mapping is still restored.
    EXPECT_EQ(second.xy_panel->get_mapped(true)[6], p);
}
