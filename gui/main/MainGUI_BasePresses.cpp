// What the user's direct input to the main window does: selector presses, the "Extra" list,
// keyboard shortcuts, long presses and the window's own buttons. Each handler decides and
// dispatches to the view, sub-panel and selector operations.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/patches/Presets_UI.h"

namespace nep_gui
{
using namespace main_rules;

namespace
{

constexpr int synth_colour_w = 500, synth_colour_h = 350;
constexpr int part_colour_w = 600, part_colour_h = 400;
constexpr int phone_colour_w = 400, phone_colour_h = 250;
} // namespace

// Finds the button by comparing addresses and runs its action. Branches that end in refresh()
// update the visibility of the children and return true. Those that hand over to a show function
// or the patch panel return false without that update, as does a button that is not known here.
bool MainGUI_Base::selector_pressed(juce::Button* button)
{
    if (button == nullptr)
        return false;
    // A radio group's notice that another button was chosen: only the chosen one acts.
    if (button->getClickingTogglesState() && button->getRadioGroupId() != 0 && !button->getToggleState())
        return false;

    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();
    const bool toggle = button->getToggleState();
    auto is = [this, button](Selector_Button b) { return button == &selector_button(b); };
    auto refresh = [this] {
        set_child_visibility();
        return true;
    };
    // Switching a page button off leads back to the synth page. A mapping in progress is cancelled
    // either way.
    auto view_or_synth = [this, toggle](MainViewMode m) {
        set_view_mode(toggle ? m : view_synth);
        cancel_mapping();
    };

    if (is(Selector_Button::both))
    {
        // Stored before refresh(), so the visibility update already finds the new value.
        if (auto* s = state())
            s->set_option_button_val("select_control_all", toggle ? 1 : 0);
        return refresh();
    }
    if (is(Selector_Button::synth))
    {
        // With Shift the press opens the colour selector for part 0 and leaves the view alone.
        // Otherwise the view changes only if can_change_main_mode() allows it; if not, the
        // selector's state is set again.
        if (shift && colour_synth_button)
            open_part_colour(0, true);
        else if (can_change_main_mode(button))
        {
            set_view_mode(view_synth);
            cancel_mapping();
        }
        else
            set_current_selector_state();
        return refresh();
    }
    if (is(Selector_Button::perform))
        return show_perform_mode(toggle), false;
    if (is(Selector_Button::tuning))
        return show_tuning(toggle), false;
    if (is(Selector_Button::midi_mon))
        return show_midi_mon(toggle), false;
    if (is(Selector_Button::user))
        return show_user_layout(toggle), false;
    if (is(Selector_Button::audition))
    {
        if (auto* panel = get_patch_panel())
            panel->show_audition();
        return false;
    }
    if (is(Selector_Button::seq))
    {
        // As a full-screen page the sequencer opens on each press, whatever the toggle says. In
        // the other form the toggle shows or hides it.
        if (switch_on("seq_full_screen"))
            set_view_mode(view_pattern_seq_full);
        else
        {
            show_seq(toggle);
            cancel_mapping();
        }
        return refresh();
    }
    if (is(Selector_Button::p_seq))
        return show_pattern_seq(toggle), false;
    // These pages open without asking can_change_main_mode(), unlike the synth page and the two V
    // pages after them.
    const std::pair<Selector_Button, MainViewMode> page_buttons[] = {
        { Selector_Button::keys, view_keyboard },
        { Selector_Button::drumpad, view_drumpads },
        { Selector_Button::macro, view_macro },
        { Selector_Button::mod, view_mod },
    };
    for (auto& [b, m] : page_buttons)
        if (is(b))
        {
            view_or_synth(m);
            return refresh();
        }
    for (auto& [b, m] : { std::pair{ Selector_Button::v_macro, view_vmacro },
                          std::pair{ Selector_Button::v_mod, view_vmod } })
        if (is(b))
        {
            if (can_change_main_mode(button))
                view_or_synth(m);
            else
                set_current_selector_state();
            return refresh();
        }
    if (is(Selector_Button::sysex))
    {
        launch_sysex_tester();
        return refresh();
    }
    const std::pair<Selector_Button, SubMode> sub_buttons[] = {
        { Selector_Button::xy, sub_xy },
        { Selector_Button::perf, sub_perf },
        { Selector_Button::xy_perf, sub_xy_perf },
        { Selector_Button::rand, sub_rand },
        { Selector_Button::morph, sub_morph },
    };
    for (auto& [b, m] : sub_buttons)
        if (is(b))
        {
            sub_mode_press(m, button);
            return refresh();
        }
    if (is(Selector_Button::hide))
    {
        // Set before resized(), so that the touch layout is worked out with the panel already
        // gone.
        sub_panel_hidden = true;
        if (nep_app::AppState::touch_form())
            resized();
        set_sub_mode(sub_hide, false);
        return refresh();
    }
    if (is(Selector_Button::back))
    {
        back_pressed();
        return refresh();
    }
    // Reached when no fixed button matched. A button of another type casts to null, which gives -1
    // as long as part_buttons holds no null entry.
    const int part = part_buttons.indexOf(dynamic_cast<MyTextButton*>(button));
    if (part >= 0)
    {
        part_pressed(part);
        return refresh();
    }
    return false;
}

// Brings the sub panel back if it was hidden, then switches its mode. The flag is cleared before
// resized() for the same reason as it is set early in the Hide branch.
void MainGUI_Base::sub_mode_press(SubMode mode, juce::Button* button)
{
    const bool touch = nep_app::AppState::touch_form();
    sub_panel_hidden = false;
    if (touch)
        resized();
    // Shift counts only outside the touch form; long_press_clicked() offers the same switch
    // without a keyboard.
    if (button == &selector_button(Selector_Button::xy) && !touch &&
        juce::ModifierKeys::currentModifiers.isShiftDown())
        toggle_xy_global();
    set_sub_mode(mode, false);
    cancel_mapping();
    // Changed silently, so that this does not come back as a press of the Hide button.
    selector_button(Selector_Button::hide).setToggleState(false, juce::dontSendNotification);
}

void MainGUI_Base::toggle_xy_global()
{
    xy_global = !xy_global;
    auto& xy = selector_button(Selector_Button::xy);
    auto* s = state();
    // A fully transparent button colour could not be seen, so white takes its place.
    const auto plain = s != nullptr && s->get_colours().button.getAlpha() != 0 ? s->get_colours().button
                                                                               : juce::Colours::white;
    // White while the global mappings are in use: the edition's first part colour may equal the
    // plain button colour.
    xy.set_colour(xy_global ? juce::Colours::white : plain);
    if (xy_panel != nullptr)
        xy_panel->use_global(xy_global, true);
}

// Leaves a covering view for the one recorded in last_shown_view and applies the current sub mode
// again.
void MainGUI_Base::back_pressed()
{
    if (auto* expand = layout_child(Layout_Child::expand_button))
        expand->setEnabled(true);
    set_view_mode((MainViewMode) last_shown_view);
    set_sub_mode(sub_mode, nep_app::AppState::touch_form());
    cancel_mapping();
    // The selector is rebuilt before the toggles are set, so that their states are those of the
    // finished selector.
    rebuild_main_selector();
    for (auto b : { Selector_Button::perform, Selector_Button::user })
        selector_button(b).setToggleState(false, juce::dontSendNotification);
    set_current_selector_state();
    create_sub_panel(true);
}

void MainGUI_Base::part_pressed(int index)
{
    // Buttons count from 0, parts from options.first_part: with first_part 1, the third button
    // (index 2) is part 3.
    const int part = index + options.first_part;
    if (juce::ModifierKeys::currentModifiers.isShiftDown())
    {
        open_part_colour(part, false);
        return;
    }
    set_view_mode(view_synth);
    cancel_mapping();
    // synth_selected() decides whether the page is shown; the view has gone back to the synth page
    // by then in any case.
    if (synth_selected(part))
        show_synth(part, true, false);
}

// The phone size wins over both others: on a phone the selector is 400 by 250, whether a part or
// the synth button opened it.
void MainGUI_Base::open_part_colour(int part, bool synth_button)
{
    const bool phone = nep_app::AppState::m_phone;
    const int w = phone ? phone_colour_w : (synth_button ? synth_colour_w : part_colour_w);
    const int h = phone ? phone_colour_h : (synth_button ? synth_colour_h : part_colour_h);
    show_colour_selector(part_colour(part), part, { 0, 0, w, h }, {}, {});
}

// The item's text is the key, so the list's entries must match these strings exactly. An unknown
// text does nothing.
void MainGUI_Base::extra_item_chosen()
{
    const auto text = extra_combo.getText();
    if (text.isEmpty())
        return;
    auto press = [this](Selector_Button b) { selector_pressed(&selector_button(b)); };
    if (text == "Hide")
        press(Selector_Button::hide);
    else if (text == "Glob XY" || text == "XY")
    {
        press(Selector_Button::xy);
        // Set after the press, because a press with Shift held flips xy_global. The chosen text
        // has the last word.
        xy_global = text == "Glob XY";
        if (xy_panel != nullptr)
            xy_panel->use_global(xy_global, true);
    }
    else if (text == "Perf")
        press(Selector_Button::perf);
    else if (text == "Rand")
        press(Selector_Button::rand);
    else if (text == "Morph")
        press(Selector_Button::morph);
}

// Returning true marks the key as used; with false JUCE offers it to the parent components.
bool MainGUI_Base::keyPressed(const juce::KeyPress& key)
{
    const auto a = key_action(key);
    switch (a.kind)
    {
    case Key_Action::Kind::rating: {
        // The status bar's selector reports indices: "*****" first, "None" last.
        const int index = index_from_rating(a.value);
        // The first call writes the rating to the patch and the second moves the selector. Both
        // take the index, not the rating itself.
        rating_updated(index);
        show_rating(index);
        return true;
    }
    case Key_Action::Kind::next_patch:
        step_patch(true, a.bank);
        return true;
    case Key_Action::Kind::prev_patch:
        step_patch(false, a.bank);
        return true;
    case Key_Action::Kind::none:
        break;
    }
    return false;
}

void MainGUI_Base::step_patch(bool next, bool bank)
{
    auto* panel = get_patch_panel();
    if (panel == nullptr)
        return;
    if (next)
        panel->inc_preset(bank);
    else
        panel->dec_preset(bank);
}

void MainGUI_Base::show_rating(int index)
{
    if (status_bar != nullptr)
        select_item_by_index(status_bar->get_rating(), index);
}

bool MainGUI_Base::long_press_clicked(juce::Component* source)
{
    if (source == &logo && switch_on("has_setup"))
    {
        // In the perform view a long press on the logo is ignored. long_press_released() makes the
        // same test, so a press that opened nothing closes nothing.
        if (view_mode == view_perform)
            return false;
        // Opening rebuilds the selector before the view changes, while closing changes the view
        // first. window_button_clicked() keeps the same two orders.
        rebuild_main_selector();
        set_view_mode(view_settings);
        if (layout_child(Layout_Child::setup) != nullptr)
            show_setup(true);
        return true;
    }
    if (source == &selector_button(Selector_Button::synth))
        open_part_colour(0, true);
    if (source == &selector_button(Selector_Button::xy) ||
        source == &selector_button(Selector_Button::xy_perf))
    {
        toggle_xy_global();
        return true;
    }
    return false;
}

void MainGUI_Base::long_press_released(juce::Component* source)
{
    if (source == &logo && switch_on("has_setup") && view_mode != view_perform)
    {
        set_view_mode(view_back);
        rebuild_main_selector();
        if (layout_child(Layout_Child::setup) != nullptr)
            show_setup(false);
    }
}

void MainGUI_Base::window_button_clicked(juce::Button* button)
{
    const bool toggle = button->getToggleState();
    const bool touch = nep_app::AppState::touch_form();
    if (button == layout_child(Layout_Child::expand_button))
    {
        // The ipad_sim switch makes this button act as on a touch device, opening the setup in
        // place of the sub panel.
        auto* global = nep_app::AppState::m_p_instance;
        if (touch || (global != nullptr && global->get_switch("ipad_sim")))
            show_setup(toggle);
        else
            show_sub_panel(toggle);
    }
    else if (button == layout_child(Layout_Child::patches_button))
        show_patches(toggle);
    else if (button == &logo)
    {
        const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();
        // On touch devices a plain tap on the logo leaves the window: the app's menu comes up and
        // the window hides itself. With Shift the tap switches the setup.
        if (touch && !shift)
        {
            if (auto* app = get_app())
                app->show_tvcontrol_menu();
            setVisible(false);
        }
        else if (touch)
        {
            // Read once at the start, since the calls below may change setup_visible before the
            // last line needs the old value.
            const bool was_visible = setup_visible;
            if (was_visible)
            {
                set_view_mode(view_back);
                rebuild_main_selector();
            }
            else
            {
                rebuild_main_selector();
                set_view_mode(view_settings);
            }
            show_setup(!was_visible);
        }
        else if (nep_app::AppState::m_standalone)
        {
            show_full_screen(!full_screen);
            // Saved after the switch, so the setting holds the state that show_full_screen() left.
            if (auto* s = state())
                s->set_setting("full_screen", full_screen, true);
        }
    }
}
} // namespace nep_gui
