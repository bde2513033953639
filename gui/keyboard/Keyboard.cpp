// The keyboard panel's construction: its children with their captions, ranges and lists, the
// restore of the stored choices, the chord slots, the press callbacks, and the operations that
// reconfigure controls after construction.
#include "gui/keyboard/Keyboard.h"

#include "app/AppState.h"
#include "gui/widgets/IdleTimers.h"
#include "gui/widgets/LookAndFeelKeys.h"

namespace nep_gui
{
namespace
{
using namespace keyboard_rules;

// The piano view.
constexpr int piano_scroll_button_width = 20;
constexpr int piano_lowest_key = 36;
constexpr int piano_polls_per_second = 20; // as JUCE's piano starts itself

// Text boxes of the arpeggiator's sliders.
constexpr int value_box_width = 30;
constexpr int value_box_height = 20;
constexpr int slider_label_size = 13;

/** One slider of the slider table. */
struct Slider_Row
{
    // Points to a member of the keyboard; the row does not own it.
    MySlider* slider;
    double min, max, initial;
    // True sends the starting value to the slider's listeners at once; false sets it silently.
    bool notify;
    bool value_box; // a read-only box at the right, else vertical with none
    juce::Slider::SliderStyle style;
};

juce::StringArray octave_items(int count)
{
    // Captions start at -2, so nine items run from "-2" to "6" and item index 2 is octave "0".
    juce::StringArray items;
    for (int i = 0; i < count; ++i)
        items.add(juce::String(i - 2));
    return items;
}

/** A grid's options: `columns` by `rows`, cells sized by the layout. */
SelectionComponent::Options grid_options(int columns, int rows)
{
    SelectionComponent::Options o;
    o.columns = columns;
    o.rows = rows;
    // Unlike the popups, embedded grids do not measure their items; callers may change the
    // returned copy, as the chord slots do with the font size.
    o.auto_width = false;
    o.item_width = 40;
    o.item_height = 25;
    o.h_margin = 1;
    o.v_margin = 1;
    return o;
}

SelectionComponent::Options popup_options(int columns, int rows)
{
    // Uses the custom scale editor's options, so popups in both places take the same form.
    return CustomScale::popup_options(columns, rows);
}
} // namespace

juce::String Keyboard::chord_index_key(int slot)
{
    // The parts of the key and their order must stay as they are, or choices stored earlier are no
    // longer found.
    return juce::String(chord_key) + juce::String(slot) + chord_index_suffix;
}

juce::String Keyboard::chord_inversion_key(int slot)
{
    // Shares prefix and slot number with the chord index key; the suffix alone keeps the two
    // entries apart.
    return juce::String(chord_key) + juce::String(slot) + chord_inversion_suffix;
}

Keyboard::Pad::Pad(Keyboard& o, int i) : MyTextButton("Pad" + juce::String(i), nullptr), owner(o), index(i)
{
    kind = kind_pad;
}

// Builds the panel in a fixed order: popup hosts and names, children and listeners, slider ranges,
// then the step and pad cells. After that the modes part: drum pads need just the repeat grid's
// listener, while the keyboard restores its settings and builds its chord slots.
Keyboard::Keyboard(Listener* l, Mode m, nep_app::AudioApp_Interface* app)
    : UIComponent_Base(app, m == Mode::drumpads ? drumpad_name : keyboard_name), custom_scale(app),
      listener(l), mode(m)
{
    setName(m == Mode::drumpads ? drumpad_name : keyboard_name);

    piano.setScrollButtonWidth(piano_scroll_button_width);
    piano.setLowestVisibleKey(piano_lowest_key);
    keyboard_state.addListener(this);

    options.channels = { 1 };
    options.channel_names = { "Synth 1" };
    options.channel_parts = { 0 };
    drumpad_options = {};

    // Must be set before `refresh_capabilities`, which chooses between the repeat grid and the
    // arpeggiator rates by it.
    drum_mode = m == Mode::drumpads;
    // Chosen before `fill_chord_grids` takes its captions from the list. A slot's chord index
    // addresses both these names and the interval table, so the two must keep the same order.
    g_chord_names = nep_app::AppState::touch_form() ? chord_names_two_lines() : chord_names_one_line();

    create_controls();
    add_children();
    set_up_sliders();
    create_cells();

    if (drum_mode)
        repeat_selector.listener = this;
    else
    {
        restore_keyboard_settings();
        channel_selector.colour_map_callback = [this](const juce::StringArray& items, int, int) {
            juce::Array<juce::Colour> colours;
            // With fewer channel states than cells the list stays empty, instead of reading past
            // the end of the states.
            if ((int) channel_states.size() < items.size())
                return colours;
            const auto p = palette();
            for (int j = 0; j < items.size(); ++j)
                colours.add(keyboard_rules::channel_colour(channel_states[(size_t) j].part,
                                                           channel_states[(size_t) j].colour, p));
            return colours;
        };
        set_num_octaves(9, 2);
        octave_selector.listener = this;
        // The slots come first, because the grid captions are read from their chord indices.
        build_chord_slots();
        fill_chord_grids();
        hold_button.press_callback = [this](bool down) { hold_pressed(down); };
        after_touch_button.press_callback = [this](bool down) { after_touch_pressed(down); };
        select_button.press_callback = [this](bool down) { select_mode = down; };
    }
    // Fills the lists that depend on the mode, selects the starting rate and ends with the first
    // layout.
    refresh_capabilities(true);
    // A new JUCE component starts invisible, so this call stops the timer the piano started for
    // itself until the panel is shown.
    visibilityChanged();
}

void Keyboard::visibilityChanged()
{
    // Notes that change meanwhile mark the piano; its first poll after showing redraws them.
    auto& poll = idle_timers::private_timer<juce::MidiKeyboardComponent>(piano);
    // `isVisible` gives the panel's own flag and ignores its parents. A running timer is left
    // alone, so repeated calls do not restart its interval.
    if (!isVisible())
        poll.stopTimer();
    else if (!poll.isTimerRunning())
        poll.startTimerHz(piano_polls_per_second);
}

Keyboard::~Keyboard()
{
    // The timer and the listener links are cut before the cells go, so no callback reaches a panel
    // that is partly taken down.
    stopTimer();
    keyboard_state.removeListener(this);
    custom_scale.remove_listener(this);
    // The popups' grids live in this panel; they go with their combos.
    pads.clear();
    pad_sliders.clear();
    rhythm_steps.clear();
}

//==============================================================================================
// Construction steps.

void Keyboard::create_controls()
{
    for (auto* c : { &root_selector, &scale_selector, &arp_type_selector, &arp_rate_selector,
                     &arp_reset_selector, &view_mode_selector, &arp_shift })
        host_popup(*c);

    channel_selector.setName("Channels");
    octave_selector.setName("Octave");
    chord_selector.setName("Chord");
    chord_config.setName("ChordConfig");
    chord_inversion.setName("ChordInv");
    repeat_selector.setName("Repeat");
    for (auto* g : { &channel_selector, &octave_selector, &chord_selector, &chord_config, &chord_inversion,
                     &repeat_selector })
        g->inactive = false; // embedded grids report their clicks
}

// The grid becomes a hidden child of this panel at once and stays there, whereas the custom scale
// editor moves its grids to the main window on opening.
void Keyboard::host_popup(MultiCombo& combo)
{
    combo.owner = this;
    combo.grid_host = this;
    addChildComponent(combo.grid_component());
}

void Keyboard::add_children()
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &piano, &key_width_slider, &velocity_slider, &mod_slider, &bend_slider, &after_touch_slider,
             &fixed_button, &view_mode_selector, &auto_button })
        addAndMakeVisible(c);
    // These are added without being made visible and stay hidden until code shows them, as
    // `after_touch_pressed` does with `send_off_button`.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &gate_slider,       &octaves_slider,     &tempo_slider,    &swing_slider,
             &hold_button,       &send_off_button,    &vel_sens_button, &latch_button,
             &conf_button,       &after_touch_button, &shift_up_button, &shift_down_button,
             &octave_up_button,  &octave_down_button, &select_button,   &arp_shift,
             &chords_button,     &arp_button,         &link_button,     &quant_button,
             &boundary_button,   &skip_rhythm_button, &root_selector,   &scale_selector,
             &custom_scale,      &channel_selector,   &octave_selector, &chord_selector,
             &chord_config,      &chord_inversion,    &repeat_selector, &arp_type_selector,
             &arp_rate_selector, &arp_reset_selector })
        addChildComponent(c);
    // Stays disabled until the scale selector stands on the custom entry;
    // `restore_keyboard_settings` makes that test for the stored scale.
    custom_scale.setEnabled(false);
    custom_scale.remove_listener(this);
    custom_scale.add_listener(this);
    boundary_button.setEnabled(false);

    for (auto* t :
         { &chords_button, &arp_button, &link_button, &quant_button, &boundary_button, &skip_rhythm_button })
    {
        t->setColour(juce::ToggleButton::textColourId, juce::Colours::white);
        t->addListener(this);
    }
    // Silent, because the listener is already attached. In keyboard mode this is a passing state:
    // the restore replaces it with the stored one, or with off when none is stored.
    chords_button.setToggleState(true, juce::dontSendNotification);
    auto_button.setToggleState(true, juce::dontSendNotification);

    for (auto* b : { &fixed_button, &send_off_button, &vel_sens_button, &latch_button, &conf_button,
                     &shift_up_button, &shift_down_button, &octave_up_button, &octave_down_button })
        b->addListener(this);
    // These keep their state between clicks; the shift and octave buttons are left out and act
    // once per click.
    for (auto* b : { &fixed_button, &auto_button, &vel_sens_button, &latch_button, &conf_button })
        b->setClickingTogglesState(true);
    // The short texts stand in when the caption does not fit.
    fixed_button.getProperties().set(laf_keys::short_text, "F");
    auto_button.getProperties().set(laf_keys::short_text, "A");

    // Listening starts before the lists are filled, so later setup has to select items without
    // notification.
    for (auto* c : { &root_selector, &scale_selector, &arp_type_selector, &arp_rate_selector,
                     &arp_reset_selector, &view_mode_selector })
        c->addListener(this);
}

void Keyboard::set_up_sliders()
{
    using Style = juce::Slider::SliderStyle;
    // Each row gives minimum, maximum and starting value; every slider moves in whole steps.
    const Slider_Row rows[] = {
        { &key_width_slider, 20, 100, 80, true, false, Style::LinearHorizontal },
        { &velocity_slider, 0, 127, 100, true, false, Style::LinearVertical },
        { &bend_slider, -8192, 8191, 0, false, false, Style::LinearVertical },
        { &mod_slider, -64, 63, 0, false, false, Style::LinearVertical },
        { &after_touch_slider, 0, 127, 0, false, false, Style::LinearVertical },
        { &gate_slider, 10, 150, 80, true, true, Style::LinearHorizontal },
        { &octaves_slider, 0, 8, 0, false, true, Style::LinearHorizontal },
        { &tempo_slider, 20, 240, 120, false, true, Style::LinearHorizontal },
        { &swing_slider, 50, 100, 50, false, true, Style::LinearHorizontal },
    };
    for (auto& r : rows)
    {
        auto& s = *r.slider;
        // Attached before the value is set, or the rows with `notify` would have nobody to tell.
        s.addListener(this);
        s.set_has_label(true, slider_label_size, s.getName());
        s.setSliderStyle(r.style);
        if (r.value_box)
            s.setTextBoxStyle(juce::Slider::TextBoxRight, true, value_box_width, value_box_height);
        else
            s.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        // The range must come before the value: in JUCE's default range of 0 to 10, a velocity of
        // 100 would be cut to 10.
        s.setRange(r.min, r.max, 1.0);
        s.setValue(r.initial, r.notify ? juce::sendNotificationSync : juce::dontSendNotification);
    }
}

void Keyboard::create_cells()
{
    for (int i = 0; i < num_rhythm_steps; ++i)
    {
        auto* step = rhythm_steps.add(new MyToggleButton("Step" + juce::String(i)));
        step->setButtonText({});
        // Every step starts switched on, so an untouched rhythm leaves no step out.
        step->setToggleState(true, juce::dontSendNotification);
        step->addListener(this);
        addChildComponent(step);
    }
    for (int i = 0; i < num_pads; ++i)
    {
        auto* pad = pads.add(new Pad(*this, i));
        pad->addListener(this);
        addChildComponent(pad);
        // Pad and slider are made in the same pass, so equal indices in the two arrays belong
        // together.
        auto* slider = pad_sliders.add(new MySlider("PadSlider" + juce::String(i)));
        slider->setSliderStyle(juce::Slider::LinearVertical);
        slider->setRange(0.0, 127.0, 1.0);
        slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        slider->addListener(this);
        addChildComponent(slider);
    }
}

void Keyboard::restore_keyboard_settings()
{
    // Lists are filled before anything is selected, since a selection by index needs its item to
    // exist.
    root_selector.init(4, 3, g_note_names, popup_options(4, 3));
    scale_selector.init(3, 7, scale_names(), popup_options(3, 7));
    view_mode_selector.init(1, num_view_modes, view_mode_names(), popup_options(1, num_view_modes));

    // The view follows its selector once the owner has added the channel states: the change
    // is applied after the constructor returns, also when the stored view is the one shown.
    const int view = clamp_view_mode(int_setting(view_mode_key, 0));
    view_mode_selector.setSelectedItemIndex(view, juce::dontSendNotification);
    // The panel may be destroyed before the queued call runs; the pointer is then null and nothing
    // happens.
    juce::Component::SafePointer<Keyboard> safe(this);
    juce::MessageManager::callAsync([safe] {
        if (safe != nullptr)
            safe->comboBoxChanged(&safe->view_mode_selector);
    });

    // A toggle notifies only when its state changes. "Chords" was switched on during construction,
    // so a stored true sends nothing, while false or no entry turns it off and tells the listener.
    vel_sens_button.setToggleState(bool_setting(vel_sens_key, false), juce::sendNotification);
    chords_button.setToggleState(bool_setting(chords_key, false), juce::sendNotification);
    // An edition without the "Arp" toggle could neither show nor leave a stored arpeggiator mode.
    auto* state = get_app_state();
    const bool arp_offered = state != nullptr && state->get_switch("has_arp");
    arp_button.setToggleState(arp_offered && bool_setting(arp_key, false), juce::sendNotification);
    // Root, scale and custom scale are read from the entries of channel index 0 and clamped, so a
    // stored number out of range still selects an item.
    const int scale = clamp_scale(int_setting(channel_key(scale_key, 0), 0));
    root_selector.setSelectedItemIndex(clamp_root(int_setting(channel_key(root_key, 0), 0)),
                                       juce::dontSendNotification);
    scale_selector.setSelectedItemIndex(scale, juce::dontSendNotification);
    // This first load creates the store if needed. The second call needs the real scale count for
    // its clamp, and its arguments are worked out before it runs.
    custom_scale.load(0, true);
    custom_scale.load(
        clamp_custom_scale(int_setting(channel_key(custom_scale_key, 0), 0), custom_scale.scale_count()),
        true);
    custom_scale.setEnabled(scale == scale_custom);
}

void Keyboard::build_chord_slots()
{
    for (int n = 0; n < num_chord_slots; ++n)
    {
        auto& chord = chords[(size_t) n];
        // Slot n holds chord n when nothing is stored. The clamp matters because the index goes
        // straight into the interval table.
        chord.index = clamp_chord_index(int_setting(chord_index_key(n), n));
        chord.inversion = clamp_inversion(int_setting(chord_inversion_key(n), 0));
        chord.intervals = g_chord_intervals[(size_t) chord.index];
        // The voiced notes are kept in the slot, so they must be worked out again whenever its
        // chord or inversion changes.
        chord.notes = voice_chord(chord.intervals, chord.inversion);
    }
}

void Keyboard::fill_chord_grids()
{
    juce::StringArray captions;
    for (auto& chord : chords)
        captions.add(g_chord_names[chord.index]);
    auto slot_options = grid_options(1, num_chord_slots);
    slot_options.font_size = 13;
    chord_selector.init(captions, slot_options);
    chord_config.init(g_chord_names, grid_options(6, 4));
    // Starts without items; the grid has room for four inversions in two rows of two.
    chord_inversion.init(juce::StringArray(), grid_options(2, 2));
    arp_type_selector.init(2, 8, arp_type_names(), popup_options(2, 8));
    arp_reset_selector.init(3, 3, arp_reset_names(), popup_options(3, 3));
    for (auto* g : { &chord_selector, &chord_config, &chord_inversion })
        g->listener = this;
    // A slot keeps its selection only while "Latch" is on.
    chord_selector.set_has_state(latch_button.getToggleState());
}

//==============================================================================================
// Reconfiguration.

void Keyboard::set_up_channel_selector()
{
    const auto names = shown_channel_names();
    // Without channels the grid still gets one column, never zero.
    auto o = grid_options(juce::jmax(1, names.size()), 1);
    // A long press opens the channel dialog, on every form.
    o.long_press_listener = &long_press_link;
    o.long_press_every_form = true;
    // The cells take their channels' colours; the selected one shows yellow over them.
    o.selected_colour_override = juce::Colours::yellow;
    // The options are copied into place by `init`, so they must be complete before this call.
    channel_selector.init(names, o);
    channel_selector.selected_colour = juce::Colours::yellow;
    channel_selector.listener = this;
    if (!names.isEmpty())
        channel_selector.set_selected_item_index(current_channel, false);
}

void Keyboard::refresh_capabilities(bool select_default_rate)
{
    arp_button.setEnabled(true);
    if (drum_mode)
    {
        repeat_selector.init(repeat_names(), grid_options(2, 7));
        // The rate keeps its selection only while the pad latches.
        repeat_selector.set_has_state(latch_button.getToggleState());
    }
    else
    {
        arp_rate_selector.init(2, 7, arp_rate_names(), popup_options(2, 7));
        // Silent, as the combo already has its listener. With `select_default_rate` false, this
        // method selects no rate itself.
        if (select_default_rate)
            arp_rate_selector.setSelectedItemIndex(default_arp_rate, juce::dontSendNotification);
    }
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &shift_up_button, &shift_down_button, &octave_up_button, &octave_down_button, &octaves_slider,
             &gate_slider, &swing_slider, &conf_button })
        c->setEnabled(true);
    resized();
}

void Keyboard::set_num_octaves(int count, int selected)
{
    // Without channel states nothing is filled and `octave_count` stays as it was, so a later call
    // with the same count can still do the work.
    if (channel_states.empty() || count == octave_count)
        return;
    octave_count = count;
    // -1 asks for the current channel's stored octave; without such a channel it goes on to
    // `clamp_octave` unchanged.
    if (selected == -1)
        if (auto* state = current_channel_state())
            selected = state->octave;
    const int columns = count == 4 ? 2 : 3;
    // Four octaves fill 2 by 2 cells, nine fill 3 by 3, and ten to twelve need 3 by 4.
    const int rows = count == 4 ? 2 : count < 10 ? 3 : 4;
    octave_selector.init(octave_items(count), grid_options(columns, rows));
    octave_selector.set_selected_item_index(clamp_octave(selected, count), true);
}

//==============================================================================================
// Press callbacks.

void Keyboard::hold_pressed(bool down)
{
    // Kept for the panel and, when there is one, for the current channel. Pressing does no more
    // than this; the clearing below belongs to the release.
    hold = down;
    auto* state = current_channel_state();
    if (state != nullptr)
        state->hold = down;
    if (down)
        return;
    if (arp_on && state != nullptr)
    {
        // Empty note lists tell the listener that the arpeggiator has nothing left to play on this
        // channel.
        if (listener != nullptr)
            listener->arp_notes(state->channel, {}, {}, 0);
        show_arp_pads({}, {});
        update_arp_running_state(false);
    }
    // In after-touch mode the pads keep their latch when hold is let go.
    if (!after_touch_mode)
        for (auto* pad : pads)
        {
            pad->latched = false;
            pad->latched_velocity = -1;
        }
}

void Keyboard::after_touch_pressed(bool down)
{
    if (down)
    {
        after_touch_mode = true;
        return;
    }
    // While hold is down, letting go leaves after-touch mode on. Releasing hold later does not end
    // it either; that takes another press and release of this button.
    if (hold)
        return;
    after_touch_mode = false;
    release_channel();
    after_touch_button.setVisible(false);
    send_off_button.setVisible(true);
}

//==============================================================================================
// Settings and state.

bool Keyboard::bool_setting(const juce::String& key, bool def)
{
    auto* s = get_app_state();
    // Without an application state every setting reads as its default, so the panel can be built
    // on its own.
    return s != nullptr ? s->get_setting_bool(key, def) : def;
}

int Keyboard::int_setting(const juce::String& key, int def)
{
    auto* s = get_app_state();
    return s != nullptr ? s->get_setting_int(key, def) : def;
}

void Keyboard::store_setting(const juce::String& key, const juce::var& value)
{
    // Without an application state the choice is dropped and lasts no longer than the panel.
    if (auto* s = get_app_state())
        s->set_setting(key, value, true);
}

const Keyboard::KeyboardChannelState* Keyboard::current_channel_state() const
{
    // Null when there are no channels or the index is out of range, which callers must test. The
    // pointer leads into `channel_states`, so do not keep it across a change of that list.
    return juce::isPositiveAndBelow(current_channel, (int) channel_states.size())
               ? &channel_states[(size_t) current_channel]
               : nullptr;
}

Keyboard::KeyboardChannelState* Keyboard::current_channel_state()
{
    // The same test for callers that write, such as `hold_pressed`.
    return juce::isPositiveAndBelow(current_channel, (int) channel_states.size())
               ? &channel_states[(size_t) current_channel]
               : nullptr;
}

juce::Array<juce::Colour> Keyboard::palette()
{
    auto* s = get_app_state();
    // Returns an own copy of the colours, empty without an application state; the channel colour
    // rule must accept that.
    return s != nullptr ? s->get_colours().list : juce::Array<juce::Colour>();
}
} // namespace nep_gui
