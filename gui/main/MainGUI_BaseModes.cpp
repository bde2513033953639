// The main window's view and sub-panel modes and the pages shown over the window.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
using namespace main_rules;

// Shared by all windows of the process. show_patches sets it to true whether it opens or closes
// the patch view.
bool MainGUI_Base::presets_use_tablet_browser = false;

void MainGUI_Base::set_view_mode(MainViewMode mode)
{
    // The rule function works out the new and the previous view from the present state. Both are
    // stored before anything below runs, since layout and visibility depend on them. The sub mode
    // goes in but is not taken back here.
    const auto s = with_view_mode({ view_mode, prev_view_mode, sub_mode }, mode);
    view_mode = (MainViewMode) s.view_mode;
    prev_view_mode = (MainViewMode) s.prev_view_mode;

    if (auto* page = layout_child(Layout_Child::synth_page))
        page->setVisible(synth_page_view(view_mode));
    // A touch form keeps its size. Elsewhere a view may need another window size; in full screen
    // the size is fixed, so the content is only laid out again.
    if (!form().touch())
    {
        if (full_screen)
            resized();
        else
            update_window_size();
    }
    if (performance_view != nullptr)
        performance_view->set_page(view_mode == view_perform);
    else if (auto* perform = layout_child(Layout_Child::performance_view))
    {
        perform->setVisible(view_mode == view_perform);
        // Making a component visible does not lay it out, so this is asked for when the page is
        // shown.
        if (view_mode == view_perform)
            perform->resized();
    }
    set_child_visibility();
    // The sequencer views get their bounds last, after the size and the visible children are
    // settled.
    if (view_mode == view_motion || view_mode == view_step_seq || view_mode == view_motion_step_seq)
        set_motion_seq_bounds(view_mode, false);
}

void MainGUI_Base::set_sub_mode(SubMode mode, bool force)
{
    // The rule function decides everything at once: the new mode, whether a running section
    // selection ends, whether browsers show and whether a new layout is needed. This method only
    // carries that out.
    const auto change = with_sub_mode({ view_mode, prev_view_mode, sub_mode }, mode, force);
    if (change.end_exclusion)
        if (auto* params = get_parameters())
            params->map_control(nullptr, false, nep_app::Mapping_Interface::mapping_randomise);
    // Stored before the callbacks and the layout, which would otherwise work with the old mode.
    sub_mode = (SubMode) change.state.sub_mode;
    if (sub_panel.browser_showing)
        sub_panel.browser_showing(change.browsers_showing);
    if (change.relayout)
        perform_layout(-1);
    // The XY pads, the Perform panel or both show in the sub panel.
    if (sub_mode == sub_xy || sub_mode == sub_perf || sub_mode == sub_xy_perf)
        sub_panel.show_tool_mode(sub_mode);
    // Comes after the layout, so that the panel's content is built for its new place.
    create_sub_panel(force);
}

void MainGUI_Base::show_synth(int part, bool set_current, bool force)
{
    // Showing the current part again does nothing unless forced, which is needed when the pages
    // themselves have changed.
    if (!force && part == current_part)
        return;
    auto* params = collection();
    // Pages before this index are not parts, so part numbers count from here. For page 2 the match
    // prefix is 3 if the first part is 0 and 2 if it is 1. A single page with first part 0 gets no
    // prefix.
    const int first = options.first_part;
    for (int i = 0; i < synth_mains.size(); ++i)
    {
        auto* page = synth_mains[i];
        if (page == nullptr)
            continue;
        // Hides every page but the chosen one. A part outside the list hides them all.
        page->setVisible(i == part);
        if (i != part)
            continue;
        // With several parts the collection matches the shown part's parameter paths.
        if (params != nullptr && ((first == 0 && synth_mains.size() >= 2) || (first != 0 && part >= first)))
            params->set_match_prefix(part + 1 - first);
        // Runs after the prefix is set, so the dirty state is worked out for the part now shown.
        if (params != nullptr)
            params->update_dirty_state(true, nullptr);
        page->selected();
    }
    // Without set_current the page is shown but get_synth_main goes on returning the earlier
    // part's page.
    if (set_current)
        current_part = part;
    if (multi_mode && part >= first)
        update_part(part - first);
}

//==============================================================================================
// Full pages with "Back".

void MainGUI_Base::show_perform_mode(bool on)
{
    // Must be noted before set_view_mode changes view_mode, or the way back would lead to the same
    // page.
    last_shown_view = view_mode;
    if (auto* expand = layout_child(Layout_Child::expand_button))
        expand->setEnabled(false);
    set_view_mode(on ? view_perform : view_synth);
    cancel_mapping();
    rebuild_main_selector();
    // The button is switched after the rebuild, which would otherwise undo it, and silently, so
    // that it does not trigger the way back.
    selector_button(Selector_Button::back).setToggleState(true, juce::dontSendNotification);
}

void MainGUI_Base::show_user_layout(bool on)
{
    // Takes the same steps in the same order as show_perform_mode; only the view differs.
    last_shown_view = view_mode;
    if (auto* expand = layout_child(Layout_Child::expand_button))
        expand->setEnabled(false);
    set_view_mode(on ? view_user : view_synth);
    cancel_mapping();
    rebuild_main_selector();
    selector_button(Selector_Button::back).setToggleState(true, juce::dontSendNotification);
}

void MainGUI_Base::show_pattern_seq(bool on)
{
    last_shown_view = view_mode;
    if (auto* expand = layout_child(Layout_Child::expand_button))
        expand->setEnabled(false);
    set_view_mode(on ? view_pattern_seq : view_synth);
    cancel_mapping();
    rebuild_main_selector();
    selector_button(Selector_Button::back).setToggleState(true, juce::dontSendNotification);
}

void MainGUI_Base::show_tuning(bool on)
{
    // Unlike the pages above, this one leaves the expand button enabled and does not touch the
    // back button.
    last_shown_view = view_mode;
    set_view_mode(on ? view_tuning : view_synth);
    cancel_mapping();
    rebuild_main_selector();
}

void MainGUI_Base::show_midi_mon(bool on)
{
    // The monitor becomes a child of the window only when first asked for. It is added hidden and
    // made visible by the next step.
    if (midi_monitor.getParentComponent() != this)
        addChildComponent(midi_monitor);
    midi_monitor.setVisible(true);
    last_shown_view = view_mode;
    set_view_mode(on ? view_midi_monitor : view_synth);
    const auto& v = main_view_bounds;
    if (phone_layout)
        midi_monitor.setBounds(v);
    else
    {
        // Away from the phone layout the monitor reaches from the top of the main view to the
        // window's bottom edge. A view starting at 100 in a window 600 high gives it 500. If the
        // window is only 80 high, the top is drawn back to 80 and the height is 0, not negative.
        const int y = std::min(v.getY(), getHeight());
        midi_monitor.setBounds(v.getX(), y, v.getWidth(), std::max(getHeight() - y, 0));
    }
    midi_monitor.refresh(get_midi_proc());
    cancel_mapping();
    rebuild_main_selector();
}

//==============================================================================================
// Strips and pages over the window.

void MainGUI_Base::show_seq(bool on)
{
    if (seq_visible == on)
        return;
    if (on)
        if (auto* expand = dynamic_cast<juce::Button*>(layout_child(Layout_Child::expand_button)))
        {
            // Opening the sequencer strip ends the expanded state. The flag and the button are
            // changed together, and the button silently, so that its handler does not start a
            // second layout.
            full = false;
            expand->setToggleState(false, juce::dontSendNotification);
        }
    seq_visible = on;
    perform_layout(-1);
}

void MainGUI_Base::show_organise(bool on)
{
    set_view_mode(on ? view_organiser : view_synth);
}

void MainGUI_Base::show_patches(bool on)
{
    patch_view = on;
    presets_use_tablet_browser = true;
    auto* presets = layout_child(Layout_Child::presets_ui);
    if (auto* panel = dynamic_cast<UIComponent_Base*>(presets))
    {
        // The panel's flex layout must be set up before it is laid out.
        panel->setup_flex(true);
        panel->perform_layout(-1);
    }
    auto* patches = layout_child(Layout_Child::patches_button);
    if (on)
    {
        if (presets != nullptr)
        {
            // The browser becomes a direct child and covers the whole window. The patches button
            // and later the logo are therefore brought to the front, or they would be hidden
            // beneath it.
            addAndMakeVisible(presets);
            presets->setBounds(getLocalBounds());
        }
        if (patches != nullptr)
            patches->toFront(false);
    }
    else if (auto* bar = layout_child(Layout_Child::status_bar))
        bar->resized();
    else
        resized();
    // Runs after patch_view is set and the browser is placed. Both selectors are then switched by
    // the same flag, since they must not show over the browser.
    set_child_visibility();
    logo.toFront(false);
    cancel_mapping();
    main_selector.setVisible(!patch_view);
    if (!on && nep_app::AppState::m_phone)
        create_sub_panel(false);
    second_selector.setVisible(!patch_view);
    if (auto* b = dynamic_cast<juce::Button*>(patches))
        b->setToggleState(on, juce::dontSendNotification);
}

void MainGUI_Base::show_tablet_patch_view(bool on)
{
    patch_view = on;
    perform_layout(-1);
    logo.toFront(false);
    cancel_mapping();
}

void MainGUI_Base::show_setup(bool on)
{
    setup_visible = on;
    auto* touch_setup = layout_child(Layout_Child::touch_setup);
    auto* patches = layout_child(Layout_Child::patches_button);
    // On touch forms the settings slide in beside the left part of the window, and the selectors
    // are only hidden. This branch returns early, so the selector is not rebuilt there.
    if (form().touch())
    {
        if (touch_setup != nullptr)
        {
            touch_setup->setVisible(on);
            touch_setup->setBounds(get_main_view_left_pos(true), 0, getWidth(), getHeight());
        }
        if (auto* expand = layout_child(Layout_Child::expand_button))
            expand->setVisible(false);
        if (patches != nullptr)
            patches->setVisible(!on);
        main_selector.setVisible(!on);
        second_selector.setVisible(!on);
        cancel_mapping();
        return;
    }
    if (touch_setup != nullptr)
        touch_setup->setVisible(on);
    // The sequencer strip has precedence: while it is visible the settings page stays hidden.
    if (auto* page = layout_child(Layout_Child::setup))
        page->setVisible(on && !seq_visible);
    if (patches != nullptr)
        patches->setEnabled(!on);
    if (!on)
    {
        // Closing refills the selector and gives it back the window's own listener, which opening
        // had replaced.
        rebuild_main_selector();
        main_selector.m_listener = &selector_link;
    }
    else
    {
        // While the settings are open the selector is emptied, so the window's views cannot be
        // chosen from it.
        clear_selector(main_selector);
        create_selector(main_selector, {}, {}, {}, true);
        main_selector.resized();
        // A touch settings page would take the selector over; without one it has no listener.
        main_selector.m_listener = dynamic_cast<Selector_Base::Listener*>(touch_setup);
    }
    create_flex(true);
    perform_layout(-1);
    cancel_mapping();
}

void MainGUI_Base::show_sub_panel(bool on)
{
    if (auto* s = state())
        s->set_setting("show_sub_panel", on, true);
    full = on;
    rebuild_main_selector();
    set_child_visibility();
    if (full_screen)
        resized();
    else
        perform_layout(-1);
}

void MainGUI_Base::show_full_screen(bool on)
{
    auto* app = get_app();
    // A plugin's editor is the outermost component the application may size, so it is preferred;
    // without one the top level component is used.
    juce::Component* top = app != nullptr ? app->getActiveEditor() : nullptr;
    if (top == nullptr)
        top = getTopLevelComponent();
    full_screen = on;
    create_sub_panel(true);
    set_child_visibility();
    // If the window is itself the outermost component there is nothing around it to resize, so
    // only the flag, the sub panel and the visibility change.
    if (top == nullptr || top == this)
        return;
    auto* placed = placed_window();
    if (on)
    {
        // Saved before the zoom and the size change, because leaving full screen reads these
        // bounds.
        saved_window_bounds = placed != nullptr ? placed->getBounds() : top->getBounds();
        if (zoom != 1.0f)
            set_zoom(1.0f, true, false, false);
        if (placed != nullptr)
        {
            // The content is laid out at the size the window gets.
            const auto fit = screen_fit(*placed, {});
            set_window_size(fit.size.x, fit.size.y);
            resized();
            return;
        }
        auto b = nep_app::AppState::m_startup_bounds;
        const int w = std::max(b.getWidth(), 0);
        // Three pixels are taken from the height, never going below 0: 1080 gives 1077, and 3 or
        // less gives 0.
        const int h = b.getHeight() - 3 < 1 ? 0 : b.getHeight() - 3;
        top->setBounds(b.getX(), b.getY(), w, h);
        setBounds(0, 0, w, h);
    }
    else if (placed != nullptr)
    {
        // Only the position is restored. The size is worked out afresh, since the view may have
        // changed during full screen.
        placed->setTopLeftPosition(saved_window_bounds.getPosition());
        update_window_size();
    }
    else
    {
        top->setBounds(saved_window_bounds);
        const auto size = get_window_size();
        setBounds(0, 0, size[0], size[1]);
    }
}

void MainGUI_Base::set_view(bool)
{
    // The argument is ignored; the layout follows the modes already stored.
    perform_layout(-1);
}

void MainGUI_Base::phone_mode_changed()
{
    resized();
    set_child_visibility();
    // JUCE calls resized() only on a component whose size has changed, so children that keep their
    // size are told here.
    for (auto* child : getChildren())
        child->resized();
    // A tablet used as a phone does not count as a phone here, so its logo is enlarged 1.6 times.
    // The phone case sets an identity transform, which removes an earlier enlargement.
    const bool phone = nep_app::AppState::m_phone && !nep_app::AppState::m_tablet_as_phone;
    logo.setTransform(phone ? juce::AffineTransform() : juce::AffineTransform::scale(1.6f));
}

bool MainGUI_Base::show_presets_on_status_bar() const
{
    // The namespace must be written out: the method has the same name and would hide the rule
    // function.
    return main_rules::show_presets_on_status_bar(sub_panel.get_mode());
}
} // namespace nep_gui
