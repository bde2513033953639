/*
 * Starts the standalone Derid application over faked MIDI devices and checks what its start-up
 * reads from settings and files, and what a forced synth set-up rebuilds or keeps. Each test makes
 * a Started, which empties the test home, then writes the settings it needs, and only then calls
 * start(), because the values are read during start-up. The later tests reach into the running
 * application through pointers, and a forced set-up makes the parameters anew, so parameter
 * pointers have to be fetched again after it.
 */
#include "app/AudioApp_Base.h"

#include "derid/DeridMIDIProcessor.h"
#include "midi/engine/MIDIPort.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/params/UserLayout.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace tonvane_test;

namespace
{
// Holds one application and the devices it runs on. The constructor only prepares an empty home;
// app() and params() dereference the processor and may be called only after start().
struct Started
{
    Started() { TestHome::current()->reset(); }

    // The new processor is built before the assignment destroys a previous one. A test that starts
    // twice therefore resets processor first, so that two applications never overlap.
    void start() { processor = start_standalone(); }
    nep_tv::Derid::App& app() { return app_of(*processor); }
    nep_midi::Parameters& params() { return *app().get_params(); }

    // Declared before processor so that it is destroyed after it: the application can still reach
    // the faked devices while it closes.
    FakeMIDIDevices devices;
    std::unique_ptr<nep_tv::Derid::AudioProcessor> processor;
};
} // namespace

TEST(AudioApp_Base, WithoutSettingsNoExclusionApplies)
{
    Started s;
    s.start();
    auto& params = s.params();
    for (int i : { 0, 3, 100 })
    {
        EXPECT_TRUE(params.get_param(i)->may_randomise);
        EXPECT_TRUE(params.get_param(i)->may_morph);
    }
    // The set-up lists hold only parameters that may vary, without dc_flag or underscored keys.
    ASSERT_FALSE(params.set_up_list_1.empty());
    for (auto* p : params.set_up_list_1)
        EXPECT_TRUE(p->may_vary && !p->dc_flag && !p->underscore_key && p->rand_list);
    // The second list is the morph counterpart of the first and is checked with its own key flag,
    // underscore_key2 in place of underscore_key.
    for (auto* p : params.set_up_list_2)
        EXPECT_TRUE(p->may_vary && !p->dc_flag && !p->underscore_key2 && p->morph_list);
}

TEST(AudioApp_Base, ExclusionSettingsAreReadAtStartUp)
{
    Started s;
    write_settings({ { "exclude_rand", "3,x,99999" },
                     { "exclude_morph", "7,-1" },
                     { "rand_sections", "1,0,1" },
                     { "morph_sections", "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1" } });
    s.start();
    auto& params = s.params();

    // "x" reads 0; 99999 lies outside the collection.
    EXPECT_FALSE(params.get_param(3)->may_randomise);
    // The unreadable entry is not skipped but taken as index 0, so "3,x,99999" excludes parameters
    // 3 and 0. Parameter 1 stays free, and parameter 3 may still morph because the two exclusion
    // lists are independent.
    EXPECT_FALSE(params.get_param(0)->may_randomise);
    EXPECT_TRUE(params.get_param(1)->may_randomise);
    EXPECT_TRUE(params.get_param(3)->may_morph);
    EXPECT_FALSE(params.get_param(7)->may_morph);
    EXPECT_TRUE(params.get_param(6)->may_morph);

    // Padded with off up to the earlier length; a longer list replaces the flags as it is.
    ASSERT_GE(params.rand_sections.size(), 3u);
    // "1,0,1" sets the first three flags to on, off, on; the sections it does not mention end up
    // off, not at their earlier value.
    EXPECT_EQ(params.rand_sections[0], true);
    EXPECT_EQ(params.rand_sections[1], false);
    EXPECT_EQ(params.rand_sections[2], true);
    for (size_t i = 3; i < params.rand_sections.size(); ++i)
        EXPECT_FALSE(params.rand_sections[i]) << i;
    EXPECT_GE(params.morph_sections.size(), 21u);
    EXPECT_FALSE(params.morph_sections[0]);
    EXPECT_TRUE(params.morph_sections[20]);
}

TEST(AudioApp_Base, SavedPortChannelsAreRestored)
{
    Started s;
    write_settings({ { "midi_chs_0", "3;;16;x;" } });
    s.start();
    auto* port = s.app().get_derid_midi()->get_port(0);
    // Channels are stored from 1 and held from 0, so the field "3" becomes 2.
    EXPECT_EQ(port->get_channel(0), 2);
    // The edition plays one part: fields past the highest channel slot (0) change nothing.
    EXPECT_EQ(port->get_highest_part(), 0);
    // The third field of the setting is 16, yet this slot answers -1, since the part does not
    // exist.
    EXPECT_EQ(port->get_channel(2), -1);
}

TEST(AudioApp_Base, ForcedSetUpEmptiesTheVirtualMacroDestinations)
{
    Started s;
    s.start();
    auto& app = s.app();
    auto& macro = app.get_derid_midi()->vmacros.macros[2];
    auto* target = app.get_params()->get_param_("/voice/mod1");
    ASSERT_NE(target, nullptr);
    // Destination 1 gets a parameter and a range by hand. After the forced set-up only the pointer
    // is cleared; the range 3 to 90 stays with the macro.
    macro.dests[1] = { target, 3, 90, 100 };

    // The collection's parameters are made anew: the macro must not keep the old one.
    app.complete_synth_setup(true);
    EXPECT_EQ(macro.dests[1].param, nullptr);
    EXPECT_EQ(macro.dests[1].start, 3);
    EXPECT_EQ(macro.dests[1].end, 90);
    // Moving the macro with its destination emptied must still update the position and not follow
    // the cleared pointer.
    macro.set_pos(64, true);
    EXPECT_EQ(macro.pos, 64);

    // The same for a modulator slot, which would otherwise send for a parameter that is gone.
    auto& slot = *app.get_derid_midi()->get_vmod(0);
    slot.destination = app.get_params()->get_param_("/voice/mod1");
    slot.depth = 127;
    app.complete_synth_setup(true);
    EXPECT_EQ(slot.destination, nullptr);
    // There is nothing to compare here: the test passes if an LFO step on a slot without a
    // destination simply returns.
    slot.lfo_updated(10);
}

TEST(AudioApp_Base, ForcedSetUpRebuildsTheModelAndKeepsControlsBound)
{
    Started s;
    s.start();
    auto& app = s.app();
    auto* engine = app.get_derid_midi();
    // The engine has to be active with its MIDI input on, or the controllers sent at the end would
    // not arrive.
    engine->set_active(true);
    engine->set_midi_in(true);

    auto* before = app.get_params()->get_param_("/voice/mod1");
    ASSERT_NE(before, nullptr);
    juce::Component control;
    ASSERT_TRUE(engine->register_update(0, before->index, &control, -1, false));
    const auto list_size = app.get_params()->set_up_list_1.size();
    // The control port's map entries need a bound control.
    juce::Component semi_control;
    ASSERT_TRUE(engine->register_update(0, app.get_params()->get_param_("/osc1/semi")->index, &semi_control,
                                        -1, false));
    // A map entry is the callback id, a colon and the parameter's path. It is kept as text, so it
    // can be compared directly after the rebuild.
    const auto map_entry = juce::String(engine->get_callback_id(1, 7, -1, -1)) + ":/osc1/semi";
    engine->restore_controller_midi_map({ map_entry });
    ASSERT_EQ(engine->get_controller_midi_map(), map_entry);

    // Without force nothing is rebuilt.
    app.complete_synth_setup(false);
    // The same pointer proves that the unforced call left the collection alone. After the forced
    // call below, before must no longer be dereferenced.
    EXPECT_EQ(app.get_params()->get_param_("/voice/mod1"), before);

    app.complete_synth_setup(true);
    auto* after = app.get_params()->get_param_("/voice/mod1");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->control, &control);
    // The fixed total and the unchanged list size show that the rebuild replaces the old
    // parameters; adding to them would make both grow.
    EXPECT_EQ(app.get_params()->get_num_params(), 1397);
    EXPECT_EQ(app.get_params()->set_up_list_1.size(), list_size);
    EXPECT_EQ(engine->get_controller_midi_map(), map_entry); // the control port's map too

    // Incoming controllers reach the rebuilt parameter.
    send_nrpn(*engine, 113, 1, 0);
    // Two values far apart are sent and compared with each other, since a single one might happen
    // to equal what the parameter already held.
    const int low = after->val.load();
    send_nrpn(*engine, 113, 1, 2047);
    EXPECT_NE(after->val.load(), low);
    // The controls are locals and are destroyed before the application, so the parameters must let
    // go of them here or they would keep pointers to dead components.
    after->control = nullptr;
    app.get_params()->get_param_("/osc1/semi")->control = nullptr;
}

TEST(AudioApp_Base, PatchStoreInUseFallsBackToTheMainStore)
{
    Started s;
    s.start();
    auto& app = s.app();
    auto* favourites = app.get_favourites();
    app.set_presets_in_use(favourites);
    EXPECT_EQ(app.get_presets_in_use(), favourites);
    // The browser follows the store in use, so both getters change together. Setting nullptr does
    // not leave them without a store but selects the main one again.
    EXPECT_EQ(app.get_browser_presets(), favourites);
    app.set_presets_in_use(nullptr);
    EXPECT_EQ(app.get_presets_in_use(), app.get_presets());
    // This edition has none of these, and no main window is open, so callers have to be ready for
    // nullptr.
    EXPECT_EQ(app.get_multis(), nullptr);
    EXPECT_EQ(app.get_multi_browser_db(), nullptr);
    EXPECT_EQ(app.get_seq(), nullptr);
    EXPECT_EQ(app.get_main_gui_interface(), nullptr);
}

TEST(AudioApp_Base, FavouritesFileIsReadAtStartUp)
{
    Started s;
    s.start();
    {
        auto* favourites = s.app().get_favourites();
        favourites->get(3, false, false, false)->set_name("Lead Three", false);
        juce::XmlElement root("Favourites");
        favourites->store(root);
        // The file is written directly and the application closed afterwards, so the name can
        // reach the second start only through favourites.xml.
        ASSERT_TRUE(root.writeTo(juce::File(s.app().get_storage_root()).getChildFile("favourites.xml")));
    }
    s.processor.reset();

    s.start();
    auto* favourites = s.app().get_favourites();
    EXPECT_EQ(favourites->get(3, false, false, false)->get_name(false, true), "Lead Three");
    EXPECT_EQ(favourites->get(4, false, false, false)->get_name(false, true), "<Empty>");
    // The plugin favourites are a store of their own: slot 3 there stays empty although the file
    // names it.
    EXPECT_EQ(s.app().get_plugin_favourites()->get(3, false, false, false)->get_name(false, true), "<Empty>");
}

TEST(AudioApp_Base, OwnsOneUserLayoutOverItsOwnSettings)
{
    Started s;
    write_settings({ { "layout_names", "Drums,Keys" }, { "layout_1", "2,2,12:1:10:90,-1,-1,-1" } });
    s.start();
    auto& app = s.app();
    auto* layout = app.get_user_layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->app_state, app.get_app_state());
    // Empty until the page panel loads it.
    EXPECT_TRUE(layout->pages.isEmpty());

    // Made before the settings file was attached, it still reads that file's keys.
    layout->init(false, 12, 8);
    // There are six pages although the setting names only two. Page 1 comes from
    // "2,2,12:1:10:90,-1,-1,-1": the grid size first, then four cells, of which the first holds
    // parameter 12.
    ASSERT_EQ(layout->pages.size(), 6);
    EXPECT_EQ(layout->pages[0].name, "Drums");
    EXPECT_EQ(layout->pages[1].cols, 2);
    EXPECT_EQ(layout->pages[1].cells[0].param, 12);

    // A later start-up run leaves the loaded store in place, as the page panel refers to it.
    app.init(false);
    ASSERT_EQ(app.get_user_layout(), layout);
    EXPECT_EQ(app.get_user_layout()->pages.size(), 6);

    layout->save_page(2, 3, 2, {});
    // The page index forms the key, so page 2 lands in "layout_2". Without cells only the grid
    // size is written.
    EXPECT_EQ(app.get_main_properties()->getValue("layout_2"), "3,2");
}
