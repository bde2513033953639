// The settings page as the user meets it: its switches shown and acting at once, every setting
// changed surviving a restart, and what a first start draws.
#include "app/AppState.h"
#include "derid/gui/DeridLFOWaveDisplay.h"
#include "gui/panels/UserLayoutPage.h"
#include "gui/perform/EnvelopeDisplay.h"
#include "gui/setup/Setup.h"
#include "gui/widgets/WidgetView.h"
#include "midi/params/Parameter.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;

// Goes through the button as a user would and returns only when the page is showing, so callers
// can click its controls straight away. The tests call it again after a restart instead of keeping
// the old reference.
nep_gui::Setup& open_settings(Program& program)
{
    program.click(program.window().sub_panel.settings_button);
    auto* page = program.window().get_setup_page();
    tonvane_test::require(program.wait_until([page] { return page->isShowing(); }), "the settings page shows");
    return *page;
}

/** A showing LFO display whose wave moves. */
nep_gui::LFOWaveDisplay* moving_lfo_display(Program& program)
{
    // Gives null when no display fits, for instance when each visible LFO has a rate of 0. The
    // caller has to check for that.
    return program.find<nep_gui::LFOWaveDisplay>(
        [](nep_gui::LFOWaveDisplay& d) { return d.isShowing() && d.is_registered() && d.rate > 0.0; });
}
} // namespace

TEST(SettingsPage, ShowsEverySwitchOfTheEdition)
{
    Program program;
    auto& page = open_settings(program);
    ASSERT_TRUE(page.isShowing());
    juce::ToggleButton* shown[] = {
        &page.show_env_toggle,        &page.show_env_controls_toggle, &page.animate_lfo_toggle,
        &page.show_mapped_toggle,     &page.show_dirty_toggle,        &page.midi_monitor_toggle,
        &page.perform_toggle,         &page.track_pc_toggle,          &page.track_pc_refresh_toggle,
        &page.sync_editor_toggle,     &page.midi_thru_toggle,         &page.midi_in_toggle,
        &page.midi_sets_dirty_toggle, &page.show_vals_toggle,         &page.show_val_toggle,
        &page.show_vals_above_toggle, &page.show_all_midi_toggle,
    };
    for (auto* b : shown)
    {
        EXPECT_TRUE(b->isShowing()) << b->getButtonText();
        // A component can be showing and still have no size, so its bounds are checked as well.
        EXPECT_FALSE(b->getBounds().isEmpty()) << b->getButtonText();
    }
    EXPECT_EQ(page.track_pc_refresh_toggle.getButtonText(), "Refresh after PC");
    EXPECT_EQ(page.midi_sets_dirty_toggle.getButtonText(), "MIDI Dirty");
    // Switches of features this edition does not have stay away.
    for (auto* b : { &page.combine_macros_toggle, &page.auto_upload_toggle, &page.auto_send_toggle,
                     &page.fine_control_toggle })
        EXPECT_FALSE(b->isShowing()) << b->getButtonText();
    // The list type is spelled out because the controls are of different classes, and the compiler
    // cannot deduce one common pointer type from them.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &page.double_click_combo, &page.skin_combo, &page.remote_mode_combo, &page.zoom_slider,
             &page.synth_port_combo, page.part_channel_combos[0] })
        EXPECT_TRUE(c->isShowing()) << c->getName();
}

TEST(SettingsPage, AnimateLFOMovesTheDisplaysOnTheTickerAtOnce)
{
    Program program;
    auto& page = open_settings(program);
    auto* display = moving_lfo_display(program);
    // Without a moving LFO there is nothing to observe, so the test is skipped instead of failing
    // over the contents of a patch.
    if (display == nullptr)
        GTEST_SKIP() << "no LFO of the start-up patch moves";
    ASSERT_FALSE(page.animate_lfo_toggle.getToggleState());

    program.clock().tick(200);
    // Repaints may arrive as posted messages. Without delivering them first, an empty area could
    // just mean that they had not been handled yet.
    tonvane_test::drain_messages(); // what the ticks posted
    EXPECT_TRUE(display->last_dirty.isEmpty()) << "a still display repaints nothing";

    program.click(page.animate_lfo_toggle);
    EXPECT_TRUE(program.state().get_setting_bool("animate_lfo", false));
    EXPECT_TRUE(nep_gui::LFOAnimation::m_enabled);
    program.clock().tick(200);
    // The same 200 ticks as before must now lead to a repaint, so the switch is the only
    // difference between the two halves.
    ASSERT_TRUE(program.wait_until([display] { return !display->last_dirty.isEmpty(); }));

    program.restart();
    EXPECT_TRUE(nep_gui::LFOAnimation::m_enabled);
    EXPECT_TRUE(open_settings(program).animate_lfo_toggle.getToggleState());
    // Switches the animation off again through the page of the restarted program. The flag belongs
    // to no single display, so this also leaves it off for whatever runs next in the same process.
    program.click(program.window().get_setup_page()->animate_lfo_toggle);
    EXPECT_FALSE(nep_gui::LFOAnimation::m_enabled);
}

TEST(SettingsPage, PerformActsAtOnceAndReachesTheUserLayoutPage)
{
    Program program;
    auto& page = open_settings(program);
    // The text must be absent at first, or finding it after the click would say nothing about the
    // switch.
    EXPECT_EQ(program.find_text("User"), nullptr);
    program.click(page.perform_toggle);
    EXPECT_TRUE(program.state().get_setting_bool("desktop_touch", false));
    auto* user = program.find_text("User");
    ASSERT_NE(user, nullptr) << "the selector row offers the user layout page at once";
    program.click(*user);
    auto* layout = program.window().get_user_component();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isShowing());
}

// Everything is changed through the page, the program is restarted, and the controls of the new
// page are compared with what was noted before. Only plain values are carried across the restart,
// not pointers to the old controls.
TEST(SettingsPage, EverySettingChangedSurvivesARestartAndShowsAsStored)
{
    Program program;
    auto& page = open_settings(program);

    // Switches: each clicked once, from whatever it showed.
    juce::ToggleButton* switches[] = { &page.show_vals_toggle,        &page.track_pc_toggle,
                                       &page.sync_editor_toggle,      &page.midi_thru_toggle,
                                       &page.show_env_toggle,         &page.show_dirty_toggle,
                                       &page.track_pc_refresh_toggle, &page.show_vals_above_toggle,
                                       &page.midi_sets_dirty_toggle };
    // Keyed by button text, which lets the new page's buttons find their expected state. It works
    // as long as no two of these switches share a text.
    std::map<juce::String, bool> wanted;
    for (auto* b : switches)
    {
        const bool before = b->getToggleState();
        program.click(*b);
        // Whatever the switch started from, the click has to flip it. What gets stored is
        // therefore the opposite of the starting state, not a value that would be there anyway.
        EXPECT_NE(b->getToggleState(), before) << b->getButtonText();
        wanted[b->getButtonText()] = b->getToggleState();
    }
    // Selectors: a choice other than the one shown.
    struct Choice
    {
        nep_gui::MultiCombo* box;
        int index;
    };
    const Choice choices[] = { { &page.double_click_combo, 2 },
                               { &page.remote_mode_combo, 1 },
                               { &page.skin_combo, 2 },
                               { page.part_channel_combos[0], 4 } };
    for (auto& c : choices)
    {
        ASSERT_TRUE(program.pick(*c.box, c.index)) << c.box->getName();
        EXPECT_EQ(c.box->getSelectedItemIndex(), c.index) << c.box->getName();
    }
    // Copied as a plain number, so it can be compared with the skin in use after the restart.
    const auto skin_id = nep_app::AppState::m_current_skin.id;

    program.restart();
    auto& again = open_settings(program);
    juce::ToggleButton* restored[] = { &again.show_vals_toggle,        &again.track_pc_toggle,
                                       &again.sync_editor_toggle,      &again.midi_thru_toggle,
                                       &again.show_env_toggle,         &again.show_dirty_toggle,
                                       &again.track_pc_refresh_toggle, &again.show_vals_above_toggle,
                                       &again.midi_sets_dirty_toggle };
    for (auto* b : restored)
        EXPECT_EQ(b->getToggleState(), wanted[b->getButtonText()]) << b->getButtonText();
    EXPECT_EQ(again.double_click_combo.getSelectedItemIndex(), 2);
    EXPECT_EQ(again.remote_mode_combo.getSelectedItemIndex(), 1);
    EXPECT_EQ(again.skin_combo.getSelectedItemIndex(), 2);
    EXPECT_EQ(again.part_channel_combos[0]->getSelectedItemIndex(), 4);
    EXPECT_EQ(nep_app::AppState::m_current_skin.id, skin_id);
    // The setting has to reach the engine too, and not just the switch on the page.
    EXPECT_EQ(program.engine().is_show_vals(), wanted["Show vals"]);
    // The knobs show their values as stored.
    auto* cutoff = program.parameter("/filter1/cutoff");
    // The slider is looked up in two ways: first as the real control behind the parameter's
    // interface, then, if that gives no slider, as the control registered for the path.
    auto* face = cutoff != nullptr ? nep_gui::control_interface(*cutoff) : nullptr;
    auto* knob = face != nullptr ? dynamic_cast<juce::Slider*>(face->ci_get_real_control()) : nullptr;
    if (knob == nullptr)
        knob = dynamic_cast<juce::Slider*>(program.control_of("/filter1/cutoff"));
    ASSERT_NE(knob, nullptr);
    // A slider without a text box shows no value, so having one must match the stored switch in
    // either state.
    EXPECT_EQ(knob->getTextBoxPosition() != juce::Slider::NoTextBox, wanted["Show vals"]);
}

TEST(SettingsPage, AFirstStartDrawsTheDefaultSkinWithEnvelopeGraphsAsEveryLaterStart)
{
    // The stored home is emptied before the program is built, since settings left there would be
    // read during its start.
    tonvane_test::TestHome::current()->reset();
    Program::Options options;
    options.first_start = true;
    Program program(options);
    // The same checks serve both starts, and the label passed in tells which one failed. The
    // settings page is opened last, after the graphs have been looked for.
    auto check = [&program](const char* when) {
        EXPECT_EQ(nep_app::AppState::m_current_skin.id, 4) << when;
        auto graphs = program.find_all<nep_gui::EnvelopeDisplay>(
            [](nep_gui::EnvelopeDisplay& d) { return d.isShowing() && !d.getBounds().isEmpty(); });
        EXPECT_FALSE(graphs.empty()) << when;
        EXPECT_TRUE(program.state().get_setting_bool("show_env", false)) << when;
        EXPECT_EQ(open_settings(program).skin_combo.getSelectedItemIndex(), 4) << when;
    };
    check("first start");
    program.restart();
    check("second start");
}

TEST(SettingsPage, ASkinPickedOrStoredShowsAsAFullLookAndFeelPassWouldDrawIt)
{
    // The start replays the stored skin without a second pass over every component, and a pick
    // by hand still makes one: each time the window already shows what such a pass draws.
    auto same_pixels = [](const juce::Image& a, const juce::Image& b) {
        // Sizes are compared first, so that the loops below read the same positions in both
        // images. The comparison is exact, with no tolerance for a colour that is nearly right.
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    auto shows_a_full_pass = [&](Program& program, const char* when) {
        // Work still pending is finished before the first picture is taken. Otherwise a late
        // repaint could look like a difference made by the full pass.
        program.settle();
        auto& window = program.window();
        const auto shown = program.snapshot(window);
        // Has to come between the two pictures: the first shows the window as the program left it,
        // the second after every component was told to take on its look again.
        window.sendLookAndFeelChange();
        EXPECT_TRUE(same_pixels(shown, program.snapshot(window))) << when;
    };

    Program program;
    auto& page = open_settings(program);
    const auto skin_before = nep_app::AppState::m_current_skin.id;
    // Always picks a skin other than the one shown: with item 4 showing it takes 2, and with item
    // 2 showing it takes 1.
    const int other = page.skin_combo.getSelectedItemIndex() == 2 ? 1 : 2;
    ASSERT_TRUE(program.pick(page.skin_combo, other));
    ASSERT_NE(nep_app::AppState::m_current_skin.id, skin_before);
    shows_a_full_pass(program, "picked");

    // After the restart the skin comes from the settings and not from a pick, which is the second
    // of the two ways being compared.
    program.restart();
    EXPECT_EQ(open_settings(program).skin_combo.getSelectedItemIndex(), other);
    shows_a_full_pass(program, "stored");
}
