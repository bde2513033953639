// The main window applying its rules: placement and size per view, the selector row and its
// presses, part mode, the multi initialise question, shortcuts, zoom saving and the sub panel
// with its favourites.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using nep_gui::MainGUI_Base;
using Button = MainGUI_Base::Selector_Button;
namespace rules = nep_gui::main_rules;
using R = juce::Rectangle<int>;

namespace
{
// Starts the edition's app without a processor and builds its main window on it, after storing the
// settings the window is to start with. The tests then call the window directly or click its
// buttons. With the sub panel open the synth page is 1060 high, with it closed 880.
struct Derid_Rig
{
    explicit Derid_Rig(bool sub_panel_open = false)
    {
        auto& s = *app->get_app_state();
        // Stored before the window is built, so that its first layout already follows the setting.
        s.set_setting("show_sub_panel", sub_panel_open, false);
        s.set_setting("show_midi_monitor", true, false);
        window = std::make_unique<nep_tv::Derid::MainGUI>(app.get(), nep_tv::Derid::MainGUI::make_options());
        window->init(true);
        window->post_create();
    }
    // The window was given a plain pointer to the app, so it goes first. The messages still queued
    // then run while the app exists.
    ~Derid_Rig()
    {
        window.reset();
        tonvane_test::drain_messages();
    }

    nep_app::AppState& state() { return *app->get_app_state(); }
    // Reads the row in child order and passes over children that are not buttons, so a comparison
    // checks the order as well as the texts.
    juce::StringArray selector_texts()
    {
        juce::StringArray texts;
        for (auto* c : window->main_selector.getChildren())
            if (auto* b = dynamic_cast<juce::Button*>(c))
                texts.add(b->getButtonText());
        return texts;
    }
    // triggerClick only posts the click, so the queue has to be drained before a test can look at
    // the result.
    void press(juce::Button& b)
    {
        b.triggerClick();
        tonvane_test::drain_messages();
    }

    // Declared before the window so that it is also destroyed after it.
    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    std::unique_ptr<nep_tv::Derid::MainGUI> window;
};

/** A window that records what its hooks for later panels were asked. */
class Recording_Window : public MainGUI_Base
{
public:
    using MainGUI_Base::MainGUI_Base;
    // Replaces the base class's handling: the index is noted and nothing else happens.
    void rating_updated(int index) override { ratings.push_back(index); }
    void cancel_mapping() override { ++mapping_cancels; }

    std::vector<int> ratings;
    int mapping_cancels = 0;
};
} // namespace

TEST(MainWindowPlacement, ChildrenAndSizeFollowTheViewAndTheSubPanel)
{
    Derid_Rig r(true);
    auto& w = *r.window;
    // The heights add up as follows: the main view ends at 42 + 808 = 850, the sub panel runs from
    // 855 to 1055 after a gap of 5, and another 5 remain below it.
    EXPECT_EQ(w.getBounds(), R(0, 0, 1700, 1060));
    EXPECT_EQ(w.sub_panel.getBounds(), R(0, 855, 1700, 200));
    ASSERT_NE(w.layout_child(MainGUI_Base::Layout_Child::status_bar), nullptr);
    EXPECT_EQ(w.layout_child(MainGUI_Base::Layout_Child::status_bar)->getBounds(), R(0, 0, 1700, 20));
    // The status bar ends at 20 and a gap of 2 follows, so the row covers 22 to 42, where the main
    // view starts.
    EXPECT_EQ(w.main_selector.getBounds(), R(0, 22, 1700, 20)); // below the status bar
    EXPECT_EQ(w.get_main_view_bounds(), R(0, 42, 1700, 808));
    EXPECT_TRUE(w.sub_panel.isVisible());

    w.set_view_mode(rules::view_organiser);
    // The organiser takes the sub panel's space although the setting is still on: the panel's
    // height is 0 and the window is 1020 + 10 = 1030 high.
    EXPECT_EQ(w.get_main_panel_h(), 1020);
    EXPECT_EQ(w.get_sub_panel_h(), 0);
    EXPECT_EQ(w.getHeight(), 1030);
    EXPECT_FALSE(w.sub_panel.isVisible());

    w.set_view_mode(rules::view_keyboard);
    EXPECT_EQ(w.getHeight(), 880);
    ASSERT_NE(w.get_keyboard_component(), nullptr);
    EXPECT_TRUE(w.get_keyboard_component()->isVisible());
    // The keyboard starts right under the status bar, at 20, and so covers the place of the
    // selector row.
    EXPECT_EQ(w.get_keyboard_component()->getBounds(), R(0, 20, 1700, 830));

    // Going back leads to the view shown just before the keyboard, the organiser, and not to the
    // synth page the window started with.
    w.set_view_mode(rules::view_back);
    EXPECT_EQ(w.get_view_mode(), rules::view_organiser);
    w.set_view_mode(rules::view_synth);
    EXPECT_EQ(w.getHeight(), 1060);
    EXPECT_FALSE(w.get_keyboard_component()->isVisible());
}

TEST(MainWindowPlacement, MidiMonitorPageRunsFromTheMainViewToTheBottom)
{
    Derid_Rig r(true);
    auto& w = *r.window;
    w.show_midi_mon(true);
    EXPECT_EQ(w.get_view_mode(), rules::view_midi_monitor);
    // The monitor is one component with two possible parents. As a page it sits in the window; in
    // the sub panel's monitor mode it is moved into the panel.
    EXPECT_EQ(w.midi_monitor.getParentComponent(), &w);
    EXPECT_TRUE(w.midi_monitor.isVisible());
    // The top is where the main view begins, and the height is whatever the window has left below
    // it.
    EXPECT_EQ(w.midi_monitor.getBounds(), R(0, 42, 1700, w.getHeight() - 42));
    w.show_midi_mon(false);
    EXPECT_FALSE(w.midi_monitor.isVisible());
}

TEST(MainSelectorRow, TheEditionsButtonsInOrderWithTheSynthPageMarked)
{
    Derid_Rig r;
    EXPECT_EQ(r.selector_texts(), juce::StringArray({ "MIDI Mon", "Synth", "Macro", "Mod", "V-Macro" }));
    EXPECT_TRUE(r.window->selector_button(Button::synth).getToggleState());
    // PressAnswers puts its buttons into the same radio group by hand.
    EXPECT_EQ(r.window->selector_button(Button::synth).getRadioGroupId(), 3);

    // "Mod" shows the modulation page; the off-notice of "Synth" changes nothing.
    r.press(r.window->selector_button(Button::mod));
    EXPECT_EQ(r.window->get_view_mode(), rules::view_mod);
    EXPECT_FALSE(r.window->selector_button(Button::synth).getToggleState());
    r.press(r.window->selector_button(Button::synth));
    EXPECT_EQ(r.window->get_view_mode(), rules::view_synth);

    // "desktop_touch" brings the touch pages in.
    r.state().set_setting("desktop_touch", true, false);
    // Storing the setting is one step and telling the window another; the row is read after both.
    r.window->set_desktop_touch(true);
    EXPECT_EQ(r.selector_texts(),
              juce::StringArray({ "MIDI Mon", "Perform", "User", "Keys", "Synth", "Macro", "Mod", "V-Macro" }));
    r.press(r.window->selector_button(Button::keys));
    EXPECT_EQ(r.window->get_view_mode(), rules::view_keyboard);
    // The keyboard view is lower here than the 880 of the placement test, which ran with the sub
    // panel setting on and without the touch pages.
    EXPECT_EQ(r.window->getHeight(), 850);
}

// Calls selector_pressed directly on buttons whose state is set by hand, and checks both its
// answer and the view it leaves. The cases share one window, so their order matters: one that
// changes nothing must show the view of the case before it.
TEST(MainSelectorRow, PressAnswers)
{
    Derid_Rig r;
    Recording_Window w(r.app.get(), {}, "Test");
    w.init(true);
    // toggle is the button's state before the call, answer the value selector_pressed returns, and
    // view the page shown afterwards.
    struct Case
    {
        Button button;
        bool toggle;
        bool answer;
        int view;
    };
    // The second "Keys" case is the off-notice a radio button sends when another is chosen: it
    // answers false and the keyboard stays. "Tuning" changes the view yet answers false, and
    // "Multi" leaves the synth page of the case before it.
    const Case cases[] = {
        { Button::keys, true, true, rules::view_keyboard },  { Button::keys, false, false, rules::view_keyboard },
        { Button::macro, true, true, rules::view_macro },    { Button::v_macro, true, true, rules::view_vmacro },
        { Button::tuning, true, false, rules::view_tuning }, { Button::synth, true, true, rules::view_synth },
        { Button::multi, true, false, rules::view_synth },
    };
    for (auto& c : cases)
    {
        auto& b = w.selector_button(c.button);
        b.setClickingTogglesState(true);
        b.setRadioGroupId(3, juce::dontSendNotification);
        // Set without a notification, so that the call below is the only press the window sees.
        b.setToggleState(c.toggle, juce::dontSendNotification);
        EXPECT_EQ(w.selector_pressed(&b), c.answer) << b.getButtonText();
        EXPECT_EQ(w.get_view_mode(), c.view) << b.getButtonText();
    }
}

TEST(MainSelectorRow, SubModePressesEndMappingAndSwitchHideOff)
{
    Derid_Rig r;
    Recording_Window w(r.app.get(), {}, "Test");
    w.init(true);
    auto& hide = w.selector_button(Button::hide);
    // Switched on first, so that the sub mode press can be seen to switch it off.
    hide.setToggleState(true, juce::dontSendNotification);
    // Restarts the count, whatever the set-up may have added to it.
    w.mapping_cancels = 0;
    EXPECT_TRUE(w.selector_pressed(&w.selector_button(Button::rand)));
    EXPECT_EQ(w.get_sub_mode(), rules::sub_rand);
    EXPECT_FALSE(hide.getToggleState());
    EXPECT_EQ(w.mapping_cancels, 1);
    EXPECT_TRUE(w.selector_pressed(&hide));
    EXPECT_EQ(w.get_sub_mode(), rules::sub_hide);
    EXPECT_EQ(w.mapping_cancels, 1); // "Hide" leaves mapping alone
}

TEST(MainSelectorRow, XYPerfShowsBothPanelsAndShiftOnXYOrALongPressTogglesTheGlobalPads)
{
    Derid_Rig r;
    auto& w = *r.window;
    auto& sub = w.sub_panel;
    EXPECT_TRUE(w.selector_pressed(&w.selector_button(Button::xy_perf)));
    EXPECT_EQ(w.get_sub_mode(), rules::sub_xy_perf);
    EXPECT_EQ(sub.get_mode(), nep_gui::SubPanel::mode_xy_perf);
    // Both panels must be children of the sub panel and visible at once; the plain XY mode below
    // hides the perform controls again.
    for (auto* panel : { sub.xy_panel, sub.perform_controls })
    {
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParentComponent(), &sub);
        EXPECT_TRUE(panel->isVisible());
    }

    // Shift on "XY" (desktop) switches to the pads' global mappings and draws the button white.
    auto& xy = w.selector_button(Button::xy);
    // The modifier state is global in JUCE. It is set for this one press and cleared straight
    // after, or the plain press below and later tests would still see Shift held.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(w.selector_pressed(&xy));
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ(sub.get_mode(), nep_gui::SubPanel::mode_xy);
    EXPECT_FALSE(sub.perform_controls->isVisible());
    EXPECT_TRUE(w.xy_panel->is_global());
    // The white saved colour is the mark of the global mappings, and it must go when they are
    // switched off.
    EXPECT_EQ(xy.saved_colour, juce::Colours::white);
    // A plain press keeps the choice; a long press on "XY Perf" (or "XY") toggles it back.
    EXPECT_TRUE(w.selector_pressed(&xy));
    EXPECT_TRUE(w.xy_panel->is_global());
    EXPECT_TRUE(w.long_press_clicked(&w.selector_button(Button::xy_perf)));
    EXPECT_FALSE(w.xy_panel->is_global());
    EXPECT_NE(xy.saved_colour, juce::Colours::white);
    EXPECT_TRUE(w.long_press_clicked(&xy));
    EXPECT_TRUE(w.xy_panel->is_global());
}

TEST(MainSelectorRow, PagesWithBackReturnToTheViewBefore)
{
    Derid_Rig r;
    Recording_Window w(r.app.get(), {}, "Test");
    w.init(true);
    // Starts from a page other than the synth page, so that "Back" can be told from a return to
    // the default view.
    w.set_view_mode(rules::view_vmacro);
    w.show_user_layout(true);
    EXPECT_EQ(w.get_view_mode(), rules::view_user);
    juce::StringArray texts;
    for (auto* c : w.main_selector.getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(c))
            texts.add(b->getButtonText());
    // "Back", then the buttons of the page itself.
    EXPECT_EQ(texts, juce::StringArray({ "Back", "Edit", "Pages", "Snapshots" }));
    // "Back" is shown switched on while such a page is open, and pressing it is passed on as for
    // any toggled button.
    EXPECT_TRUE(w.selector_button(Button::back).getToggleState());
    EXPECT_TRUE(w.selector_pressed(&w.selector_button(Button::back)));
    EXPECT_EQ(w.get_view_mode(), rules::view_vmacro);

    // Back to the modulation page stays there while the selector is marked again.
    w.set_view_mode(rules::view_mod);
    w.show_perform_mode(true);
    EXPECT_EQ(w.get_view_mode(), rules::view_perform);
    // Marking the selector again could itself count as a press and change the page, so the view is
    // checked after the whole return.
    w.selector_pressed(&w.selector_button(Button::back));
    EXPECT_EQ(w.get_view_mode(), rules::view_mod);
}

//==============================================================================================
// Part mode.

namespace
{
// Options for a window with two parts. The names stand in instance order, and the initialise
// question uses them as its first buttons, so their number should match num_instances.
MainGUI_Base::Options two_parts()
{
    MainGUI_Base::Options o;
    o.num_instances = 2;
    o.part_names = { "Upper", "Lower" };
    o.offer_both = true;
    return o;
}
} // namespace

TEST(MainSelectorRow, MultiAndSingleAlternateAndMultiReturnsToTheSavedPart)
{
    Derid_Rig r;
    MainGUI_Base w(r.app.get(), two_parts(), "Test");
    w.init(true);
    auto& multi = w.selector_button(Button::multi);
    auto press = [&] {
        multi.triggerClick();
        tonvane_test::drain_messages();
    };
    // Counts the part buttons that are children of the row, so a button that exists without being
    // placed there is not counted.
    auto shown_parts = [&] {
        int n = 0;
        for (auto* b : w.get_part_buttons())
            n += b->getParentComponent() == &w.main_selector ? 1 : 0;
        return n;
    };
    EXPECT_EQ(multi.getButtonText(), "Multi");
    EXPECT_EQ(multi.getParentComponent(), &w.main_selector);
    EXPECT_EQ(shown_parts(), 0);

    press();
    EXPECT_TRUE(w.is_multi_mode());
    EXPECT_EQ(w.get_current_part(), 1); // the first time: part 1
    // The check is left out where the app has no multis.
    if (r.app->get_multis() != nullptr)
        EXPECT_EQ(r.app->get_presets_in_use(), r.app->get_multis());
    EXPECT_EQ(multi.getButtonText(), "Single");
    EXPECT_EQ(shown_parts(), 2);
    // The button acts as a switch of its own: its text changes to "Single" and its toggle state
    // stays off.
    EXPECT_FALSE(multi.getToggleState());
    EXPECT_EQ(w.selector_button(Button::both).getParentComponent(), &w.main_selector);

    press();
    EXPECT_FALSE(w.is_multi_mode());
    // Leaving keeps the part in the saved value while the current part falls back to 0, and the
    // part buttons are removed.
    EXPECT_EQ(w.get_saved_part(), 1);
    EXPECT_EQ(w.get_current_part(), 0);
    EXPECT_EQ(multi.getButtonText(), "Multi");
    EXPECT_EQ(w.get_part_buttons().size(), 0);
    EXPECT_EQ(r.state().get_option_button_val("select_control_all"), 0);
    EXPECT_EQ(r.app->get_presets_in_use(), r.app->get_presets());

    press();
    EXPECT_EQ(w.get_current_part(), 1);
    // Choosing part 0 and leaving: the next multi mode returns to part 0.
    w.get_part_buttons()[0]->triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(w.get_current_part(), 0);
    // The first press leaves multi mode and saves part 0, the second enters it again. A saved 0
    // counts as a choice and is not replaced by part 1, the part of the very first entry.
    press();
    press();
    EXPECT_EQ(w.get_current_part(), 0);
}

TEST(MainSelectorRow, MultiInitialiseQuestionAnswersThroughTheDialogs)
{
    Derid_Rig r;
    tonvane_test::ScriptedDialogs dialogs;
    MainGUI_Base w(r.app.get(), two_parts(), "Test");
    // Pairs of the button pressed and the answer expected. Buttons 0 and 1 give their part, button
    // 2, "All", gives -1, and a button index of -1 gives -1 as well.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, -1 }, { -1, -1 } };
    for (auto& [button, part] : cases)
    {
        // The reply has to be queued before the question is asked.
        dialogs.push_button(button);
        // 99 is no possible answer, so the wait below ends once the callback has run, even when it
        // delivers 0 or -1.
        int answer = 99;
        w.ask_multi_initialise([&answer](int a) { answer = a; });
        ASSERT_TRUE(tonvane_test::run_messages_until([&answer] { return answer != 99; }));
        EXPECT_EQ(answer, part) << button;
    }
    auto* q = dialogs.last();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->icon, nep_app::Dialogs::Icon::question);
    EXPECT_EQ(q->title, "Initialise");
    EXPECT_EQ(q->message, "Do you wish to initialise a part or all of the multi?");
    EXPECT_EQ(q->buttons, juce::StringArray({ "Upper", "Lower", "All" }));
}

//==============================================================================================
// Shortcuts and zoom.

TEST(MainWindowShortcuts, CommandDigitsRateAndPunctuationStepsPatches)
{
    Derid_Rig r;
    Recording_Window w(r.app.get(), {}, "Test");
    const auto cmd = juce::ModifierKeys::commandModifier;
    // A digit gives the index one below it, so 3 reports 2, while 0 reports 5. Without the command
    // key, or with 6, the key is not taken and nothing is recorded.
    EXPECT_TRUE(w.keyPressed(juce::KeyPress('3', cmd, 0)));
    EXPECT_TRUE(w.keyPressed(juce::KeyPress('0', cmd, 0)));
    EXPECT_FALSE(w.keyPressed(juce::KeyPress('3', 0, 0)));
    EXPECT_FALSE(w.keyPressed(juce::KeyPress('6', cmd, 0)));
    // The status bar's selector indices: "***" (rating 2), then "None".
    EXPECT_EQ(w.ratings, (std::vector<int>{ 2, 5 }));
    for (auto c : { '=', '+', '-', '_' })
        EXPECT_TRUE(w.keyPressed(juce::KeyPress(c, 0, 0)));
}

TEST(MainWindowZoom, ZoomFromTheSettingsIsSavedOnceAsZoom_)
{
    tonvane_test::TestHome::current()->reset();
    // Created before the app, so the waiting time for saving the zoom moves by advance alone and
    // not with the real clock.
    tonvane_test::ManualClock clock;
    auto app = tonvane_test::start_without_processor(true);
    // Uses the app's own start instead of the rig, so the window is the one the app made, and it
    // has to be visible before the test goes on.
    ASSERT_TRUE(app->post_create(nullptr, false));
    auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app->get_main_window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(tonvane_test::run_messages_until([window] { return window->isVisible(); }));
    auto* props = app->get_main_properties();
    ASSERT_NE(props, nullptr);
    // Removes a value the start may have stored, so that finding the key later proves a new save.
    props->removeValue("zoom_");

    // The settings page's slider at 1.25 on drag end.
    window->set_zoom(1.25f, true, false, false);
    EXPECT_EQ(window->getTransform(), juce::AffineTransform::scale(1.25f));
    // The save waits for the zoom to settle: after 250 nothing is stored yet, and after 250 + 50 =
    // 300 the next timer call writes it.
    clock.advance(250);
    window->timerCallback();
    EXPECT_FALSE(props->containsKey("zoom_"));
    clock.advance(50);
    window->timerCallback();
    EXPECT_DOUBLE_EQ(props->getDoubleValue("zoom_"), 1.25);
    // Looks in the file itself, because a value set in the properties could still be in memory
    // only.
    EXPECT_TRUE(props->getFile().loadFileAsString().contains("zoom_"));

    // A second status-bar move before the posted change runs posts nothing more.
    window->zoom_control_value = 0.75f;
    window->zoom_updated(0.75f);
    // The first call has a change waiting, so this one adds none. When the queue runs, 0.75 is
    // applied last, over the 1.0 set directly in between, and 0.8 never takes effect.
    window->zoom_updated(0.8f);
    window->set_zoom(1.0f, false, true, false);
    tonvane_test::drain_messages();
    EXPECT_FLOAT_EQ((float) window->get_zoom(), 0.75f);
    app.reset();
    // Messages left by the shutdown run before the home is reset, so that they cannot write into
    // the fresh one.
    tonvane_test::drain_messages();
    // The start-up stored its settings in the shared home: leave it fresh for the tests after.
    tonvane_test::TestHome::current()->reset();
}

//==============================================================================================
// The sub panel.

TEST(SubPanelModes, ModeButtonsSwitchTheContentAndOpenTheWindow)
{
    Derid_Rig r;
    auto& w = *r.window;
    auto& sub = w.sub_panel;
    // The synchronous notification runs the button's handler before the call returns, so no
    // messages need draining here.
    auto choose = [&](nep_gui::MyTextButton& b) { b.setToggleState(true, juce::sendNotificationSync); };
    EXPECT_EQ(sub.get_mode(), 0);
    EXPECT_TRUE(sub.hide_button.getToggleState());
    EXPECT_EQ(w.getHeight(), 880);

    choose(sub.midi_monitor_button);
    // Every choice sets the sub panel's mode number; "Hide" is mode 0, which closes the panel.
    EXPECT_EQ(sub.get_mode(), 12);
    EXPECT_TRUE(w.is_full());
    // The choice is written to the settings as well, and the fallback is the opposite of the
    // expected value, so a missing setting would fail.
    EXPECT_TRUE(r.state().get_setting_bool("show_sub_panel", false));
    EXPECT_EQ(w.getHeight(), 1060);
    EXPECT_EQ(w.midi_monitor.getParentComponent(), &sub);
    EXPECT_TRUE(w.midi_monitor.isVisible());
    // The monitor must lie wholly inside the panel and below its row of buttons, which stays in
    // reach to change the mode.
    EXPECT_TRUE(sub.getLocalBounds().contains(w.midi_monitor.getBounds()));
    EXPECT_GT(w.midi_monitor.getY(), sub.hide_button.getBottom());
    // Presets are on the status bar in the monitor mode and are not in the randomise and morph
    // mode below.
    EXPECT_FALSE(w.show_presets_on_status_bar() == false);

    choose(sub.rand_morph_button);
    EXPECT_EQ(sub.get_mode(), 7);
    EXPECT_FALSE(w.midi_monitor.isVisible());
    EXPECT_TRUE(sub.randomise_label.isVisible());
    EXPECT_TRUE(sub.morph_label.isVisible());
    EXPECT_LT(sub.randomise_label.getY(), sub.morph_label.getY());
    EXPECT_FALSE(w.show_presets_on_status_bar());

    choose(sub.settings_button);
    EXPECT_EQ(sub.get_mode(), 1);
    EXPECT_FALSE(sub.randomise_label.isVisible());

    choose(sub.hide_button);
    EXPECT_EQ(sub.get_mode(), 0);
    EXPECT_FALSE(w.is_full());
    EXPECT_FALSE(r.state().get_setting_bool("show_sub_panel", true));
    EXPECT_EQ(w.getHeight(), 880);

    // The row: seven buttons side by side, "Browse" only with the patch browser.
    const auto row = sub.row_buttons();
    EXPECT_EQ(row.size(), 7);
    // Neighbours may touch but not overlap: in JUCE the right edge is the first x past a
    // component, so equal values mean side by side.
    for (int i = 1; i < row.size(); ++i)
        EXPECT_LE(row[i - 1]->getRight(), row[i]->getX());
    sub.has_patch_browse = false;
    EXPECT_FALSE(sub.row_buttons().contains(&sub.browse_button));
}

TEST(SubPanelFavourites, StoreAndClearRewriteTheFileAndSelectLoadsTheSlot)
{
    Derid_Rig r;
    auto& sub = r.window->sub_panel;
    auto* favourites = r.app->get_favourites();
    ASSERT_NE(favourites, nullptr);
    const auto file = juce::File(r.app->get_storage_root()).getChildFile("favourites.xml");
    // Removed first, so that the file found after storing was written by store_favourite.
    file.deleteFile();

    // A parameter the favourite carries.
    auto* slot = favourites->get(3, false, true, false);
    ASSERT_NE(slot, nullptr);
    auto* params = r.app->get_midi_processor()->get_parameters();
    nep_midi::Parameter* p = nullptr;
    // Looks for a parameter in the part of the slot's category. A range of at least 2 leaves room
    // for two values above the minimum, as 1 and 2 in a range of 0 to 2, and text, patch names and
    // unmapped types are passed over.
    for (auto& owned : params->get_params())
        if (owned->part == slot->get_sysex_category() && owned->instance == 0 && owned->max - owned->min >= 2 &&
            owned->value_type != nep_midi::Value_Type::text && owned->value_type != nep_midi::Value_Type::patch_name &&
            !nep_midi::Value_Type::is_unmapped(owned->value_type))
        {
            p = owned.get();
            break;
        }
    ASSERT_NE(p, nullptr);
    p->set_val(p->min + 1, false);
    sub.store_favourite(3, false, nullptr);
    ASSERT_TRUE(file.existsAsFile());

    // Moves away from the stored value, so that selecting the slot has something to restore: with
    // a minimum of 0, 1 is stored, 2 is set and 1 comes back.
    p->set_val(p->min + 2, false);
    sub.favourite_selected(3, false);
    EXPECT_EQ(p->get_current_val(), p->min + 1);

    sub.clear_favourite(3, false);
    EXPECT_EQ(favourites->get(3, false, true, false)->get_name(false, true), "<Empty>");
    // XML escapes the angle brackets, so the name has to be looked for in its escaped form.
    EXPECT_TRUE(file.loadFileAsString().contains("&lt;Empty&gt;"));

    // A plug-in favourite is renamed but no file is written.
    file.deleteFile();
    // The second argument picks the plug-in favourites, a separate list from the one tested above.
    sub.clear_favourite(2, true);
    EXPECT_EQ(r.app->get_plugin_favourites()->get(2, false, true, false)->get_name(false, true), "<Empty>");
    EXPECT_FALSE(file.existsAsFile());
}

TEST(SubPanelModes, OneExclusionModeAtATimeAndTheModeLeftStoresItsExclusions)
{
    Derid_Rig r;
    auto& sub = r.window->sub_panel;
    auto& rand = r.window->rand_controls->exclude_button;
    auto& morph = r.window->morph_controls->exclude_button;
    auto* state = sub.get_app_state();
    ASSERT_NE(state, nullptr);
    auto click = [](juce::Button& b) {
        b.triggerClick();
        tonvane_test::drain_messages();
    };

    click(rand);
    EXPECT_TRUE(sub.is_rand_excluding());
    EXPECT_TRUE(state->rand_exclusion_mapping);
    // The exclusions are not stored while the mode is on; the setting appears once the mode is
    // left.
    EXPECT_FALSE(state->has_setting("rand_sections"));

    click(morph); // randomise exclusion ends quietly, its exclusions stored
    EXPECT_FALSE(rand.getToggleState());
    EXPECT_FALSE(sub.is_rand_excluding());
    EXPECT_TRUE(sub.is_morph_excluding());
    EXPECT_FALSE(state->rand_exclusion_mapping);
    EXPECT_TRUE(state->morph_exclusion_mapping);
    EXPECT_TRUE(state->has_setting("rand_sections"));

    // The same change in the other direction: entering randomise exclusion ends morph exclusion,
    // and both the button and the shared state follow.
    click(rand);
    EXPECT_FALSE(morph.getToggleState());
    EXPECT_FALSE(sub.is_morph_excluding());
    EXPECT_FALSE(state->morph_exclusion_mapping);
    EXPECT_TRUE(state->rand_exclusion_mapping);

    click(rand); // off through its own button
    EXPECT_FALSE(state->rand_exclusion_mapping);
    EXPECT_FALSE(sub.is_rand_excluding());

    sub.favourites_button.setToggleState(true, juce::sendNotificationSync);
    ASSERT_EQ(sub.get_mode(), 10);
    // Calls the handler directly, because a real click would also change the button's state.
    sub.buttonClicked(&sub.hide_button); // its state is off: not a choice
    EXPECT_EQ(sub.get_mode(), 10);
    sub.buttonClicked(&sub.favourites_button); // already on: laid out again, same mode
    EXPECT_EQ(sub.get_mode(), 10);
}

TEST(MainWindowLongPress, LogoShowsTheSettingsViewUntilReleasedButNotOnThePerformancePage)
{
    Derid_Rig r;
    auto& w = *r.window;
    // Starts from a page other than the synth page, so that the release can be seen to return to
    // the view before the press.
    w.set_view_mode(rules::view_vmacro);
    EXPECT_TRUE(w.long_press_clicked(&w.logo));
    EXPECT_EQ(w.get_view_mode(), rules::view_settings);
    w.long_press_released(&w.logo);
    EXPECT_EQ(w.get_view_mode(), rules::view_vmacro);

    w.set_view_mode(rules::view_perform);
    // On the performance page the press is refused, and the release that follows must not change
    // the view, as no settings view was opened to return from.
    EXPECT_FALSE(w.long_press_clicked(&w.logo));
    w.long_press_released(&w.logo);
    EXPECT_EQ(w.get_view_mode(), rules::view_perform);
    // A component without a long-press action gets false as its answer.
    EXPECT_FALSE(w.long_press_clicked(&w.sub_panel));
}

TEST(MainWindowPlacement, FullScreenResetsTheZoomAndLeavingRestoresTheExactBounds)
{
    Derid_Rig r;
    auto& w = *r.window;
    // The start-up bounds are a static member shared by the whole program, so they are kept here
    // and put back at the end.
    const auto saved_startup = nep_app::AppState::m_startup_bounds;
    nep_app::AppState::m_startup_bounds = { 0, 0, 1920, 1200 };
    // Acts as the outer window. Its position away from 0, 0 shows whether leaving full screen
    // restores the place as well as the size.
    juce::Component top;
    top.setBounds(37, 41, 1700, 880);
    top.addAndMakeVisible(w);
    w.set_zoom(1.25f, true, false, false);

    w.show_full_screen(true);
    EXPECT_TRUE(w.is_full_screen());
    EXPECT_FLOAT_EQ((float) w.get_zoom(), 1.0f);
    // Full screen takes its size from the start-up bounds: the whole width, and 1200 - 3 = 1197 in
    // height. The content fills the outer window exactly, which needs the zoom at 1.
    EXPECT_EQ(top.getBounds(), R(0, 0, 1920, 1197));
    EXPECT_EQ(w.getBounds(), R(0, 0, 1920, 1197));
    // Zoom changes that skip full screen are ignored there.
    w.set_zoom(1.4f, false, false, true);
    // Still 1.0, so the 1.4 was dropped and did not disturb the full-screen layout.
    EXPECT_FLOAT_EQ((float) w.get_zoom(), 1.0f);

    w.show_full_screen(false);
    EXPECT_EQ(top.getBounds(), R(37, 41, 1700, 880));
    EXPECT_EQ(w.getBounds(), R(0, 0, 1700, 880));
    // A parent does not own its children in JUCE; the window still belongs to the rig and is taken
    // out before the outer component goes.
    top.removeChildComponent(&w);
    nep_app::AppState::m_startup_bounds = saved_startup;
}
