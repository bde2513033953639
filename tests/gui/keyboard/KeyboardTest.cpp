// The keyboard panel on its own and in a main window that asks for drum pads: stored choices
// read back within their tables, the octave grid, and the drum grid of the sixteen-pad fixture.
#include "gui/keyboard/Keyboard.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/main/MainWindowRules.h"
#include "gui/widgets/IdleTimers.h"
#include "support/DeridAppStart.h"
#include "support/DrumpadFixture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::Keyboard;
namespace rules = nep_gui::keyboard_rules;

namespace
{
/** A keyboard panel filled as the main window fills it, on the process-wide settings. */
struct Panel_Rig
{
    explicit Panel_Rig(std::initializer_list<std::pair<const char*, juce::var>> settings = {})
    {
        for (auto& [key, value] : settings)
            global.state.set_setting(key, value, false);
        panel = std::make_unique<Keyboard>(nullptr, Keyboard::Mode::keyboard);
        Keyboard::KeyboardChannelState c;
        c.channel = 1;
        c.part = 0;
        c.name = "Synth 1";
        c.octave = juce::jmax(0, global.state.get_setting_int("keyboard_oct_0", 0));
        panel->channel_states.push_back(c);
        panel->set_up_channel_selector();
        panel->setSize(1200, 700);
        tonvane_test::drain_messages(); // the view is applied after construction
    }

    nep_app::AppState& state() { return global.state; }

    tonvane_test::Global_Derid_State global;
    std::unique_ptr<Keyboard> panel;
};

juce::StringArray grid_texts(const nep_gui::SelectionComponent& grid)
{
    return grid.get_items();
}
} // namespace

TEST(KeyboardPanel, StoredChoicesOutsideTheirTablesReadAsTheNearestEntry)
{
    Panel_Rig r({ { "keyboard_view_mode", 7 },
                  { "keyboard_scale_0", 25 },
                  { "keyboard_root_0", -3 },
                  { "keyboard_oct_0", 50 },
                  { "keyboard_custom_scale_0", 99 },
                  { "chord_2_index", 40 },
                  { "chord_3_inversion", 9 } });
    auto& k = *r.panel;
    EXPECT_EQ(k.view_mode_selector.getSelectedItemIndex(), rules::view_root);
    EXPECT_TRUE(k.pads_are_shown());
    EXPECT_EQ(k.get_pad_layout(), rules::layout_root);
    EXPECT_EQ(k.scale_selector.getSelectedItemIndex(), rules::scale_custom);
    EXPECT_TRUE(k.custom_scale.isEnabled());
    EXPECT_EQ(k.custom_scale.get_current(), 0); // the only scale
    EXPECT_EQ(k.custom_scale.scale_selector.getText(), "Custom 1");
    EXPECT_EQ(k.root_selector.getSelectedItemIndex(), 0);
    EXPECT_EQ(k.chords[2].index, 18);
    EXPECT_EQ(k.chords[3].inversion, 3);
    EXPECT_EQ(k.chords[3].notes, (std::vector<int>{ 12, 15, 18 })); // "Dim" raised whole
    EXPECT_EQ(k.chord_selector.get_items()[2], "Dom 7 Sus4");
    // Four octave choices in "Root": the stored 50 is the highest.
    EXPECT_EQ(k.get_octave_count(), 4);
    EXPECT_EQ(k.octave_selector.get_selected_index(), 3);
    EXPECT_EQ(r.state().get_setting_int("keyboard_oct_0", -1), 3);
}

TEST(KeyboardPanel, ThePianoPollsItsKeysOnlyWhileThePanelIsShown)
{
    Panel_Rig r;
    auto& poll = nep_gui::idle_timers::private_timer<juce::MidiKeyboardComponent>(r.panel->piano);
    EXPECT_FALSE(poll.isTimerRunning()); // built hidden, as the window builds it
    r.panel->setVisible(true);
    EXPECT_TRUE(poll.isTimerRunning());
    r.panel->setVisible(false);
    EXPECT_FALSE(poll.isTimerRunning());
}

TEST(KeyboardPanel, OctaveGridFollowsTheLayout)
{
    Panel_Rig r({ { "keyboard_view_mode", 1 } });
    auto& k = *r.panel;
    ASSERT_EQ(k.get_octave_count(), 9); // "Iso"
    EXPECT_EQ(grid_texts(k.octave_selector),
              juce::StringArray({ "-2", "-1", "0", "1", "2", "3", "4", "5", "6" }));

    k.octave_selector.set_selected_item_index(6, true);
    EXPECT_EQ(r.state().get_setting_int("keyboard_oct_0", -1), 6);
    k.set_num_octaves(9, 1); // the same count: nothing changes
    EXPECT_EQ(k.octave_selector.get_selected_index(), 6);

    // "Root": four choices in 2 by 2, the octave kept within them.
    k.view_mode_selector.setSelectedItemIndex(rules::view_root, juce::sendNotificationSync);
    EXPECT_EQ(grid_texts(k.octave_selector), juce::StringArray({ "-2", "-1", "0", "1" }));
    EXPECT_EQ(k.octave_selector.get_cell_count(), 4);
    EXPECT_EQ(k.octave_selector.get_selected_index(), 3);

    // "Piano" with "Vel Sens": ten choices in 3 by 4.
    k.view_mode_selector.setSelectedItemIndex(rules::view_piano, juce::sendNotificationSync);
    k.vel_sens_button.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(k.get_octave_count(), 10);
    EXPECT_EQ(k.octave_selector.get_cell_count(), 12);
    EXPECT_TRUE(r.state().get_setting_bool("keyboard_vel_sens", false));
}

TEST(KeyboardPanel, WithoutChannelStatesTheOctaveGridStaysEmpty)
{
    tonvane_test::Global_Derid_State global;
    Keyboard k(nullptr, Keyboard::Mode::keyboard);
    k.setSize(800, 500);
    tonvane_test::drain_messages();
    EXPECT_EQ(k.get_octave_count(), -1);
    EXPECT_TRUE(k.octave_selector.get_items().isEmpty());
    // A first start: the piano view, chords off, root C, scale "Chromatic", the editor off.
    EXPECT_FALSE(k.pads_are_shown());
    EXPECT_FALSE(k.chords_are_on());
    EXPECT_EQ(k.scale_selector.getSelectedItemIndex(), 0);
    EXPECT_FALSE(k.custom_scale.isEnabled());
}

TEST(KeyboardPanel, DrumPadsOfTheFixtureInTheWindow)
{
    auto app = tonvane_test::start_without_processor(true);
    app->get_app_state()->set_setting("show_sub_panel", false, false);
    nep_gui::MainGUI_Base::Options o;
    o.has_drumpads = true;
    o.drumpad_options = tonvane_test::sixteen_drum_pads();
    nep_gui::MainGUI_Base window(app.get(), o, "Test");
    window.set_view_mode(nep_gui::main_rules::view_drumpads);
    auto& pads = *window.get_drumpad_component();
    ASSERT_TRUE(pads.isVisible());
    tonvane_test::drain_messages();

    ASSERT_EQ(pads.drumpad_states.size(), 16u);
    EXPECT_EQ(pads.drumpad_states[3].channel, -1);
    EXPECT_EQ(pads.drumpad_states[3].name, ""); // no channel list: no names in the states
    EXPECT_EQ(pads.get_drum_shape(), (rules::Grid_Shape{ 4, 4 }));
    for (int i = 0; i < rules::num_pads; ++i)
        EXPECT_EQ(pads.pads[i]->isVisible(), i < 16) << i;
    auto& kick = *pads.pads[0];
    EXPECT_EQ(kick.getButtonText(), "Kick");
    EXPECT_EQ(kick.note, 36);
    EXPECT_EQ(kick.channel, -1);
    EXPECT_EQ(kick.findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xffd04040));
    EXPECT_EQ(kick.findColour(juce::TextButton::buttonColourId), juce::Colour(0xff732323)); // x 5/9
    EXPECT_EQ(pads.pads[15]->getButtonText(), "Perc");
    EXPECT_EQ(pads.pads[15]->note, 51);
    // A 4 by 4 grid: the last pad sits under the fourth, the same size as the first.
    EXPECT_EQ(pads.pads[15]->getX(), pads.pads[3]->getX());
    EXPECT_NEAR(pads.pads[15]->getWidth(), pads.pads[0]->getWidth(), 1);
    EXPECT_GT(pads.pads[15]->getY(), pads.pads[3]->getY());
    // The drum panel plays with none of the keyboard's choices.
    EXPECT_FALSE(pads.root_selector.isVisible());
    EXPECT_FALSE(pads.view_mode_selector.isVisible());
    EXPECT_TRUE(pads.repeat_selector.isVisible());
    EXPECT_EQ(pads.repeat_selector.get_items().size(), 14);
    EXPECT_FALSE(app->get_app_state()->has_setting("keyboard_view_mode"));

    // Five pads fit no shape of the table: the grid keeps its shape, the cells past the
    // options play nothing.
    pads.drumpad_options.pad_notes.resize(5);
    pads.populate_cells(true);
    EXPECT_EQ(pads.get_drum_shape(), (rules::Grid_Shape{ 4, 4 }));
    EXPECT_EQ(pads.pads[4]->note, 40);
    EXPECT_EQ(pads.pads[5]->note, rules::no_note);
    EXPECT_EQ(pads.pads[5]->getButtonText(), "Hat O"); // the name list is longer
    EXPECT_EQ(pads.pads[5]->findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xffd08040));
}
