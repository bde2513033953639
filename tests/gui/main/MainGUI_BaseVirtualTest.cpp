// The main window's virtual pages in the edition: the V-Macro page built when its view first
// shows it, name edits reaching the macros, a rebuild replacing the page, the V-Mod page
// left out, lane pages without lanes offering only Send; the pattern-loading indication and the
// performance state.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MainGUI_Base;
namespace rules = nep_gui::main_rules;

namespace
{
// An application and its main window for one test. The window is given a raw pointer to the
// application, so the application must be made first and go last.
struct Virtual_Window_Rig
{
    Virtual_Window_Rig()
    {
        // Stored before the window is constructed, so that the window starts with the setting
        // already in place.
        app->get_app_state()->set_setting("show_sub_panel", false, false);
        window = std::make_unique<nep_tv::Derid::MainGUI>(app.get(), nep_tv::Derid::MainGUI::make_options());
        window->init(true);
        window->post_create();
    }
    ~Virtual_Window_Rig()
    {
        // The window goes while the application it points to is still alive, and the messages it
        // left in the queue are then delivered before the application goes too.
        window.reset();
        tonvane_test::drain_messages();
    }

    // The member order matters: app is initialised before window and, destruction running
    // backwards, destroyed after it.
    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    std::unique_ptr<nep_tv::Derid::MainGUI> window;
};
} // namespace

TEST(MainWindowVirtualPages, TheVMacroPageShowsInItsView)
{
    Virtual_Window_Rig r;
    auto& w = *r.window;
    // Not built until its view shows it: the macros work without it.
    EXPECT_EQ(w.vmacros, nullptr);
    EXPECT_EQ(w.vmods, nullptr); // the edition leaves the V-Mod page off
    EXPECT_EQ(w.layout_child(MainGUI_Base::Layout_Child::vmods), nullptr);

    // Switching the view builds the page; the resized call after it runs the layout, which the
    // check for non-empty bounds relies on.
    w.set_view_mode(rules::view_vmacro);
    w.resized();
    ASSERT_NE(w.vmacros, nullptr);
    EXPECT_EQ(w.vmacros->macros.size(), 8);
    EXPECT_EQ(w.vmacros->getParentComponent(), &w);
    EXPECT_EQ(w.layout_child(MainGUI_Base::Layout_Child::vmacros), w.vmacros.get());
    EXPECT_TRUE(w.vmacros->isVisible());
    EXPECT_FALSE(w.vmacros->getBounds().isEmpty());
    w.set_view_mode(rules::view_synth);
    EXPECT_FALSE(w.vmacros->isVisible());
}

TEST(MainWindowVirtualPages, TypedNamesReachTheMacros)
{
    Virtual_Window_Rig r;
    // The array counts from 0 and the parameter paths from 1, so macros[2] is the one addressed as
    // /vm3.
    auto& macro = r.app->get_midi_processor()->vmacros.macros[2];
    auto& params = *r.app->get_params();
    auto* cutoff = params.get_param_("/filter1/cutoff");
    ASSERT_NE(cutoff, nullptr);
    auto* dest = params.get_param_("/vm3/desta/dest");
    ASSERT_NE(dest, nullptr);
    // A destination is stored as the parameter's index plus one: a parameter with index 10 is
    // written as 11. It is set before the page exists, so the label must pick up the derived name
    // when the page is built.
    dest->set_val(cutoff->index + 1, true);
    r.window->set_view_mode(rules::view_vmacro);
    ASSERT_NE(r.window->vmacros, nullptr);
    auto& label = r.window->vmacros->macros[2]->m_name_label;
    EXPECT_EQ(label.getText(), cutoff->display_name);

    // The synchronous notification reaches the label's listeners before setText returns, so the
    // macro can be checked at once without draining messages.
    label.setText("Sweep", juce::sendNotificationSync);
    EXPECT_EQ(macro.name, "Sweep");
    EXPECT_TRUE(macro.custom_name);
    EXPECT_EQ(label.getText(), "Sweep");
    // An empty name gives the derived one back.
    label.setText({}, juce::sendNotificationSync);
    EXPECT_FALSE(macro.custom_name);
    EXPECT_EQ(label.getText(), cutoff->display_name);
}

TEST(MainWindowVirtualPages, BuildingAgainReplacesThePage)
{
    Virtual_Window_Rig r;
    auto& w = *r.window;
    w.set_view_mode(rules::view_vmacro);
    // A SafePointer turns null when its component is deleted. That proves the old page was
    // destroyed and not merely detached, which a raw pointer could not show, as the new page might
    // even get the same address.
    juce::Component::SafePointer<nep_gui::VMacros> first(w.vmacros.get());
    ASSERT_NE(first, nullptr);
    w.create_vmacros();
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(w.vmacros, nullptr);
    EXPECT_EQ(w.vmacros->macros.size(), 8);
    // A leftover page would make the count two. Zero passes as well, so the test does not demand
    // that the new page is already a child of the window.
    int pages = 0;
    for (auto* c : w.getChildren())
        pages += c->getName() == "VMacros" ? 1 : 0;
    EXPECT_LE(pages, 1);
}

TEST(MainWindowVirtualPages, OptionsWithoutLanesLeaveTheLanePagesOnlySend)
{
    Virtual_Window_Rig r;
    auto& w = *r.window;
    // The expectations below hold only for options without lanes, so the test stops here if the
    // edition ever declares some.
    ASSERT_EQ(r.app->get_options().motion.num_sliders, 0);
    ASSERT_EQ(r.app->get_options().synth_seq.track_count, 0);
    ASSERT_NE(w.motion, nullptr);
    ASSERT_NE(w.synth_seq, nullptr);
    for (auto* buttons : { &w.motion->buttons, &w.synth_seq->buttons })
    {
        EXPECT_TRUE(buttons->send.isEnabled());
        for (auto* b : { &buttons->copy, &buttons->paste, &buttons->load, &buttons->save })
            EXPECT_FALSE(b->isEnabled()) << b->getButtonText();
    }
    EXPECT_TRUE(w.motion->bank.data.empty());
    EXPECT_TRUE(w.synth_seq->bank.banks.get_items().isEmpty());
    EXPECT_TRUE(w.synth_seq->bank.track_editor.lane_controls.isEmpty());
    // Nothing is compared in this loop: it passes by getting through the layout of each lane view
    // with empty pages.
    for (auto mode : { rules::view_motion, rules::view_step_seq, rules::view_motion_step_seq })
    {
        w.set_view_mode(mode);
        w.resized();
    }
    w.set_view_mode(rules::view_synth);
}

TEST(MainWindowVirtualPages, PatternLoadingAndPerformance)
{
    Virtual_Window_Rig r;
    auto& w = *r.window;
    w.set_loading_pattern(true);
    EXPECT_TRUE(w.is_pattern_indicator_on());
    EXPECT_TRUE(w.is_pattern_blinking());
    w.set_loading_pattern(false);
    EXPECT_TRUE(w.is_pattern_blinking()); // until the timer's next blink step

    auto* engine = r.app->get_midi_processor();
    // Cleared first, so that finding it set below can only come from what follows.
    engine->set_ui_needs_update(false);
    w.set_performance(true);
    EXPECT_TRUE(w.is_performance());
    EXPECT_TRUE(engine->get_ui_needs_update());
}
