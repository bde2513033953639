// The main selector: which buttons the row holds for the window's state, the "Multi" and
// "Motion" option buttons, and the "Extra" list of the touch forms.
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/PanelRules.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/Dialogs.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
using namespace main_rules;

namespace
{
constexpr int main_row_group = 3;
constexpr int second_row_group = 4;
// A juce radio group id for the third set of buttons, unlike the two numbers above, which are
// passed to Selector_Base::add with a row.
constexpr int third_group = 2;
constexpr const char* multi_initialise_title = "Initialise";
constexpr const char* multi_initialise_text = "Do you wish to initialise a part or all of the multi?";
} // namespace

// Fills the store that create_selector and part_mode_selected draw on. With fewer than two
// instances it stays empty, and create_selector then sets up no "Multi"/"Single" options.
void MainGUI_Base::build_part_buttons()
{
    part_button_store.clear();
    if (options.num_instances < 2)
        return;
    for (int i = 0; i < options.num_instances; ++i)
    {
        const auto name = options.get_part_name(i);
        part_button_store.add(new MyTextButton(name, nullptr));
        part_button_store.getLast()->setTooltip("SHIFT-click to change colour");
    }
}

// Copies the window's state into one plain value, so that selector_plan decides the row from its
// argument. The three parameters are the sizes of the caller's button arrays, not indices.
Selector_Input MainGUI_Base::selector_input(int first, int second, int third)
{
    auto* app = get_app();
    auto* s = state();
    // Without a state every switch asked for through this reads as off.
    auto on = [s](const char* name) { return s != nullptr && s->get_switch(name); };
    Selector_Input in;
    in.form = form();
    in.desktop_touch = (bool) setting("desktop_touch", false);
    in.ext_app = app != nullptr && app->is_ext_app();
    in.view_mode = view_mode;
    in.tablet_has_audition = on("tablet_has_audition");
    in.do_screenshots = on("do_screenshots");
    in.has_perf = on("has_perf");
    in.app_has_controls = on("app_has_controls");
    in.has_seq = has_seq;
    in.has_pattern_seq = on("has_pattern_seq");
    in.has_vmacro = on("has_vmacro");
    in.has_vmod = on("has_vmod");
    in.has_motion = on("has_motion");
    in.has_synth_seq = on("has_synth_seq");
    in.full_screen_motion_seq = on("full_screen_motion_seq");
    // This switch is read from the static AppState instance instead of state(), so it needs its
    // own null check.
    in.has_control_all =
        nep_app::AppState::m_p_instance != nullptr && nep_app::AppState::m_p_instance->get_switch("has_control_all");
    in.sysex_test = on("sysex_test");
    // Without an app these fields keep the values Selector_Input starts with.
    if (app != nullptr)
    {
        in.midi_monitor_offered = app->show_midi_monitor(options.offer_midi_monitor);
        // The options' first flag offers the tuning page.
        in.tuning_offered = app->get_options().motion_layout;
        in.motion_lanes = app->get_options().motion.num_sliders;
        in.seq_lanes = app->get_options().synth_seq.track_count;
    }
    in.has_keyboard = options.has_keyboard;
    in.has_drumpads = options.has_drumpads;
    in.offer_control_all = options.offer_control_all;
    in.offer_both = options.offer_both;
    in.offer_macro = options.offer_macro;
    in.offer_mod = options.offer_mod;
    in.part_store_size = part_button_store.size();
    in.part_buttons = part_buttons.size();
    in.multi_mode = multi_mode;
    in.single_synth = single_synth;
    in.colour_synth_button = colour_synth_button;
    in.first_extra = first;
    in.second_extra = second;
    in.third_extra = third;
    return in;
}

// Empties a selector for refilling. Listeners come off while the arrays still list the buttons,
// because window buttons such as "Synth" live on and are placed again by place_row. The flex boxes
// go last, since a juce::FlexItem holds only a pointer to the box nested in it.
void MainGUI_Base::clear_selector(Selector_Base& sel)
{
    sel.clear_flex();
    for (auto& b : sel.m_text_buttons)
        if (b != nullptr)
            b->removeListener(&sel);
    sel.m_text_buttons.clear();
    for (auto* b : sel.m_buttons)
        b->removeListener(&sel);
    sel.m_buttons.clear();
    sel.removeAllChildren();
    sel.m_flex_boxes.clear();
}

// No extra buttons are passed: the part buttons come from the members, either through
// create_selector or through the plan.
void MainGUI_Base::rebuild_main_selector()
{
    create_selector(main_selector, {}, {}, {}, true);
}

// Builds the row in a fixed order: start_selector clears and fills it, a page or end_selector
// completes it, then colours and sizes are applied to the buttons now in place. Without a main
// selector nothing is touched.
void MainGUI_Base::create_selector(Selector_Base& sel, juce::Array<MyTextButton*> first,
                                   juce::Array<MyTextButton*> second, juce::Array<MyTextButton*> third, bool clear)
{
    if (!switch_on("has_main_selector"))
        return;
    // A filled store means the window can change between multi and single. Otherwise the part
    // buttons are put at the front of `first` in their own order, ahead of what the caller passed.
    if (!part_button_store.isEmpty())
    {
        // The callback stays with the button, so it holds a SafePointer, which turns null if the
        // window is deleted first.
        juce::Component::SafePointer<MainGUI_Base> safe(this);
        selector_button(Selector_Button::multi)
            .set_options({ "Multi", "Single" },
                         [safe](int index) {
                             if (safe != nullptr)
                                 safe->part_mode_selected(index);
                         },
                         true, {});
    }
    else
        for (int i = 0; i < part_buttons.size(); ++i)
            first.insert(i, part_buttons[i]);

    start_selector(sel, first, second, third, clear);

    if (view_mode == view_perform || view_mode == view_user)
    {
        auto* page = layout_child(view_mode == view_perform ? Layout_Child::performance_view
                                                            : Layout_Child::user_component);
        // The page shown may add its own buttons. It becomes the listener only after
        // start_selector, which would otherwise set the main selector's listener back to the
        // window's link.
        if (auto* listener = dynamic_cast<Selector_Base::Listener*>(page))
        {
            listener->create_selector(sel, {}, {}, {}, true);
            sel.m_listener = listener;
        }
    }
    else if (view_mode != view_pattern_seq_full && view_mode != view_pattern_seq)
        end_selector(sel);

    colour_selector_buttons();
    sel.resized();
    resize_selector(selector_area);
    // Both browse buttons follow the same flag, so neither offers the browser while the other
    // refuses it.
    sub_panel.browse_button.setEnabled(browser_enabled.load());
    selector_button(Selector_Button::browse).setEnabled(browser_enabled.load());
}

void MainGUI_Base::start_selector(Selector_Base& sel, juce::Array<MyTextButton*>& first,
                                  juce::Array<MyTextButton*>& second, juce::Array<MyTextButton*>& third, bool clear)
{
    // The plan is made from the array sizes as they are now. The item indices it returns are used
    // directly by place_row, so the arrays must not shrink in between.
    const auto in = selector_input(first.size(), second.size(), third.size());
    const auto plan = selector_plan(in);
    // Slot 5 of the layout holds the button size. The selector is laid out again here only when
    // the plan changes it.
    if (sel.m_layout[5] != plan.button_size)
    {
        sel.m_layout[5] = plan.button_size;
        sel.resized();
    }
    if (clear)
        clear_selector(sel);
    // The second selector is emptied even when `clear` is false; end_selector gives it a row again
    // in the views that call it.
    clear_selector(second_selector);
    if (&sel == &main_selector)
        sel.m_listener = &selector_link;
    place_row(sel, plan, first, second, third);

    // Buttons of one juce radio group under the same parent switch each other off, so at most one
    // of these stays on.
    for (auto* b : third)
        b->setRadioGroupId(third_group);
    // A click leaves the toggle state of these two alone, so it has to be set in code.
    for (auto b : { Selector_Button::section, Selector_Button::all })
        selector_button(b).setClickingTogglesState(false);
    // The listener and the flag are written in both cases, so a long press allowed by an earlier
    // plan does not linger when the new one drops it.
    for (auto [b, on] : { std::pair{ Selector_Button::section, plan.section_long_press },
                          std::pair{ Selector_Button::synth, plan.synth_long_press } })
    {
        auto& button = selector_button(b);
        button.long_press_listener = on ? &long_press_link : nullptr;
        button.long_press_enabled = on;
    }
    // Group 0 means no radio group in juce: pressing these does not switch off the view button
    // that is on.
    for (auto b : { Selector_Button::map, Selector_Button::help })
        selector_button(b).setRadioGroupId(0);
    if (!switch_on("seq_full_screen"))
        selector_button(Selector_Button::seq).setRadioGroupId(0);

    // With no options in the plan, the "Motion" button keeps its present options and callbacks.
    if (plan.motion_options.isEmpty())
        return;
    juce::Component::SafePointer<MainGUI_Base> safe(this);
    selector_button(Selector_Button::motion)
        .set_options(
            plan.motion_options,
            [safe](int index) {
                if (safe != nullptr)
                    safe->motion_option_selected(index);
            },
            true,
            // Every click is a press: an option cycler does not toggle, so its toggle state
            // would never say so and the first press would do nothing.
            [safe](bool) { return safe != nullptr && safe->motion_clicked(true); });
}

// Turns the plan's items, in order, into one flex row. The source says where the button comes from
// and the index is a position within that array; an item whose button is null is skipped.
void MainGUI_Base::place_row(Selector_Base& sel, const Selector_Plan& plan, juce::Array<MyTextButton*>& first,
                             juce::Array<MyTextButton*>& second, juce::Array<MyTextButton*>& third)
{
    // The box is kept in m_flex_boxes because the row item made from it below only points to it.
    auto* row = sel.m_flex_boxes.add(new juce::FlexBox());
    for (auto& item : plan.items)
    {
        MyTextButton* b = nullptr;
        switch (item.source)
        {
        case Selector_Item::Source::button:
            b = &selector_button(item.button);
            break;
        case Selector_Item::Source::first:
            b = first[item.index];
            break;
        case Selector_Item::Source::part:
            b = part_buttons[item.index];
            break;
        case Selector_Item::Source::second:
            b = second[item.index];
            break;
        case Selector_Item::Source::third:
            b = third[item.index];
            break;
        }
        if (b == nullptr)
            continue;
        // Equal growth from a basis of 0 shares the width evenly, whatever the length of the
        // button texts.
        auto flex = juce::FlexItem(*b).withFlex(1.0f, 1.0f, 0.0f);
        flex.margin = juce::FlexItem::Margin(item.top, item.right, item.bottom, item.left);
        // A negative maximum height means no limit, so the item keeps the juce default.
        if (item.max_height >= 0.0f)
            flex.maxHeight = item.max_height;
        row->items.add(flex);
    }
    // A selector page overrides the growth the plan asks for.
    const float grow = selector_page ? 0.5f : plan.row_grow;
    auto row_item = juce::FlexItem(*row).withFlex(grow, 1.0f);
    row_item.margin = juce::FlexItem::Margin(0, plan.row_right_margin, 0, 0);
    sel.add(row_item, main_row_group, juce::Colours::transparentBlack);
}

// Works on the second selector alone, whichever selector is passed. An existing box is reused
// after its items are cleared, so repeated calls do not pile up rows.
void MainGUI_Base::end_selector(Selector_Base&)
{
    auto* row = second_selector.m_flex_boxes.isEmpty() ? second_selector.m_flex_boxes.add(new juce::FlexBox())
                                                       : second_selector.m_flex_boxes.getFirst();
    row->items.clear();
    auto item = juce::FlexItem(*row).withFlex(0.0f);
    item.margin = juce::FlexItem::Margin(10, 0, 0, 0);
    second_selector.add(item, second_row_group, juce::Colours::transparentBlack);
    if (second_selector.getNumChildComponents() > 0)
        second_selector.resized();
    // The "on" colour is set as well as the saved one, so the button shows the colour of part 0
    // while it is pressed in.
    if (colour_synth_button)
    {
        auto& synth = selector_button(Selector_Button::synth);
        const auto c = part_colour(0);
        synth.saved_colour = c;
        synth.setColour(juce::TextButton::buttonOnColourId, c);
    }
}

juce::Colour MainGUI_Base::part_colour(int part)
{
    auto* s = state();
    return s != nullptr ? panel_rules::palette_entry(s->get_colours().list, part) : juce::Colours::white;
}

void MainGUI_Base::lookAndFeelChanged()
{
    colour_selector_buttons();
}

// Puts the palette colours on the synth and part buttons and marks each with the own_colour
// property for the look-and-feel. Part button i takes entry first_part + i: with a first_part of
// 1, button 0 gets entry 1. It can be called again at any time, as lookAndFeelChanged does.
void MainGUI_Base::colour_selector_buttons()
{
    auto colour = [](MyTextButton& b, juce::Colour c) {
        b.set_colour(c);
        b.getProperties().set(laf_keys::own_colour, true);
    };
    if (single_synth && colour_synth_button)
        colour(selector_button(Selector_Button::synth), part_colour(0));
    for (int i = 0; i < part_buttons.size(); ++i)
        colour(*part_buttons[i], part_colour(options.first_part + i));
}

// Marks one button without triggering it. A view with a button of its own comes first, then
// "Synth" for a single synth, and last the button of the current part.
void MainGUI_Base::set_current_selector_state()
{
    const char* name = nullptr;
    switch (view_mode)
    {
    case view_keyboard:
        name = "Keys";
        break;
    case view_drumpads:
        name = "Drumpad";
        break;
    case view_vmacro:
        name = "V-Macro";
        break;
    case view_vmod:
        name = "V-Mod";
        break;
    case view_pattern_seq:
        name = "P-Seq";
        break;
    default:
        break;
    }
    // Marked quietly: a press of "Synth" would leave the view being marked (6, 7, ...).
    if (name != nullptr)
    {
        main_selector.select(name, false, false);
        return;
    }
    if (single_synth)
    {
        main_selector.select("Synth", false, false);
        return;
    }
    // Parts are counted from first_part: with a first_part of 1, part 3 is button 2. A part
    // without a button, such as -1, marks nothing.
    const int index = current_part - options.first_part;
    if (juce::isPositiveAndBelow(index, part_buttons.size()))
        part_buttons[index]->setToggleState(true, juce::dontSendNotification);
}

void MainGUI_Base::set_select_extra_items()
{
    juce::StringArray items;
    if (switch_on("has_xy"))
        items.addArray({ "Glob XY", "XY" });
    if (switch_on("has_perf"))
        items.add("Perf");
    if (switch_on("has_rand"))
        items.add("Rand");
    if (switch_on("has_morph"))
        items.add("Morph");
    // "Hide" is offered only when there is something to hide. It goes in front, so with "Perf"
    // alone the ids are 1 for "Hide" and 2 for "Perf"; juce keeps id 0 for no selection.
    if (!items.isEmpty())
        items.insert(0, "Hide");
    extra_combo.clear(juce::dontSendNotification);
    extra_combo.addItemList(items, 1);
}

//==============================================================================================
// Part mode and the "Motion" button.

void MainGUI_Base::part_mode_selected(int index)
{
    const bool multi = index == 1;
    auto& multi_button = selector_button(Selector_Button::multi);
    multi_button.setToggleState(false, juce::dontSendNotification);
    // Choosing the mode already in use sends nothing to the synth and rebuilds nothing; only the
    // status bar is laid out again.
    if (multi_mode == multi)
    {
        if (auto* bar = layout_child(Layout_Child::status_bar))
            bar->resized();
        return;
    }
    auto* engine = get_midi_proc();
    auto* params = get_parameters();
    auto* menu = params != nullptr ? params->get_param_("/synth/menu") : nullptr;
    // The synth is told first, while current_part still names the part being left; the branches
    // below overwrite it.
    if (menu != nullptr && engine != nullptr && juce::isPositiveAndBelow(menu->port, engine->get_num_ports()))
    {
        // Going to multi addresses part 0. Going to single addresses the current part, or the menu
        // parameter's own part when none is current (-1).
        const int part = multi ? 0 : (current_part == -1 ? menu->part : current_part);
        const int channel = engine->get_port(menu->port)->get_channel(part) + 1;
        engine->output_cc(menu->port, channel, menu->cc, multi ? 1 : 0, false, false);
    }
    multi_mode = multi;
    if (multi)
    {
        // Returns to the part in use when multi mode was last left, or to part 1 the first time.
        // Leaving on part 3 saves 3 and makes 0 current; coming back restores 3.
        current_part = saved_part == -1 ? 1 : saved_part;
        single_synth = false;
        // The check for duplicates keeps a button from appearing twice if it is already in the
        // row's list.
        for (auto* b : part_button_store)
            part_buttons.addIfNotAlreadyThere(b);
    }
    else
    {
        saved_part = current_part;
        current_part = 0;
        single_synth = true;
        // Only the row's list is emptied; part_button_store keeps the buttons for the next change
        // to multi.
        part_buttons.clear();
        selector_button(Selector_Button::both).setToggleState(false, juce::dontSendNotification);
        if (auto* s = state())
            s->set_option_button_val("select_control_all", 0);
    }
    // Has to follow the changes above, because selector_input reads multi_mode, single_synth and
    // the part button count.
    rebuild_main_selector();
    if (multi)
    {
        // The rebuilt row has no part marked, so the button of the restored part is selected here
        // without notification.
        const int i = current_part - options.first_part;
        if (juce::isPositiveAndBelow(i, part_button_store.size()))
            main_selector.select(part_button_store[i]->getButtonText(), false, false);
    }
    // The patch set in use: the multis in multi mode, the single patches otherwise.
    if (auto* base = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app()))
        base->set_presets_in_use(multi ? base->get_multis() : base->get_presets());
    show_synth(current_part, true, true);
    if (auto* bar = layout_child(Layout_Child::status_bar))
        bar->resized();
}

// Offers the first two parts and "All", and passes the answer on as the part number
// multi_initialise_part makes of it. The callback holds its own copy of `done`, which may be
// empty.
void MainGUI_Base::ask_multi_initialise(std::function<void(int)> done)
{
    nep_app::Dialogs::get().ask(
        nep_app::Dialogs::Icon::question, multi_initialise_title, multi_initialise_text,
        { options.get_part_name(0), options.get_part_name(1), "All" }, [done](int button) {
            if (done)
                done(multi_initialise_part(button));
        });
}

// The view is chosen by the option's text, not its position, so the options can differ from plan
// to plan.
void MainGUI_Base::motion_option_selected(int index)
{
    auto& motion = selector_button(Selector_Button::motion);
    const auto text = motion.options[index];
    set_view_mode((MainViewMode) motion_view_for(text));
}

// Returns true, changing nothing, if one of the three motion views is already open. Otherwise it
// opens the view named by the button's present text and returns false.
bool MainGUI_Base::motion_clicked(bool pressed)
{
    if (!pressed)
        return false;
    if (view_mode == view_motion || view_mode == view_step_seq || view_mode == view_motion_step_seq)
        return true;
    set_view_mode((MainViewMode) motion_view_for(selector_button(Selector_Button::motion).getButtonText()));
    return false;
}
} // namespace nep_gui
