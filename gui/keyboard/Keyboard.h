#pragma once

// The on-screen keyboard and the drum pads: one panel class built in one of two modes. The
// main window builds the panel, copies its options in and fills the channel and pad states
// from the settings; the panel restores its own choices (view, scale, root, chords) from the
// settings and writes them back when the user changes them. Everything the panel plays leaves
// through Keyboard::Listener, which the main window provides; the panel never sends MIDI
// itself. The tables and the pure rules (pad notes, colours, grid shapes) are in
// KeyboardRules.h.
#include "gui/keyboard/CustomScale.h"
#include "gui/keyboard/KeyboardRules.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/MyToggleButton.h"
#include "gui/widgets/SelectionComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <vector>

namespace nep_gui
{
/** Message thread only. */
class Keyboard : public UIComponent_Base,
                 public juce::MidiKeyboardState::Listener,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public SelectionComponent::Listener,
                 public juce::Timer,
                 public CustomScale::Listener
{
public:
    /** The panels' output, in this order. `channel` is a keyboard channel slot (0 to 15) for
        the note and controller operations, a drum pad's channel slot for `drum_on` and
        `drum_off` (-1: the drum MIDI channel), an arpeggiator channel 1 to 16 for the `arp_`
        operations and a drum pad's channel slot for the `repeat_` operations. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void note_on(int channel, int note, int velocity) = 0;
        virtual void note_off(int channel, int note) = 0;
        virtual void drum_on(int channel, int note, int velocity) = 0;
        virtual void drum_off(int channel, int note) = 0;
        /** `drum`: on the drum channel instead of the keyboard's. */
        virtual void cc(int controller, int value, bool drum) = 0;
        /** `value` is 14 bits, 8192 the centre. */
        virtual void pitch_bend(int channel, int value) = 0;
        virtual void mod_wheel(int channel, int value) = 0;
        virtual void after_touch(int channel, int value) = 0;
        virtual void poly_after_touch(int channel, int note, int value) = 0;
        virtual void arp_tempo(int bpm) = 0;
        /** `ticks`: 1 ms ticks until a running channel takes a deferred change. */
        virtual void arp_resync(int channel, int ticks) = 0;
        virtual void arp_notes(int channel, const juce::Array<int>& notes, const juce::Array<int>& velocities,
                               int delay) = 0;
        virtual void arp_type(int channel, int type) = 0;
        /** `rate` indexes the rate table; `deferred`: a running channel takes it at its next
            resync. */
        virtual void arp_rate(int channel, int rate, bool deferred) = 0;
        virtual void arp_gate(int channel, int gate) = 0;   // percent of a step
        virtual void arp_swing(int channel, int swing) = 0; // 50: none
        virtual void arp_vel(int channel, int velocity) = 0;
        virtual void arp_steps(int channel, int steps) = 0;
        virtual void arp_include_boundary_notes(int channel, bool on) = 0;
        virtual void arp_rhythm_skips_notes(int channel, bool on) = 0;
        virtual void arp_rhythm(int channel, const juce::Array<bool>& steps) = 0;
        /** The pattern restarts after `steps` steps; 0 never. */
        virtual void arp_reset(int channel, int steps) = 0;
        /** Shifts the channel's notes by `amount` steps of `scale` (12 or -12: an octave) from
            `root` (0 to 11); answers the shifted notes. */
        virtual juce::Array<int> arp_shift(int channel, int root, int amount,
                                           const std::vector<int>& scale) = 0;
        virtual void repeat_resync(int channel, int ticks) = 0;
        /** `note` -1 stops the pad's repeat; `velocity` -1 keeps the repeat's velocity. */
        virtual void repeat_note(int channel, int note, int velocity, int delay) = 0;
        virtual void repeat_rate(int channel, int rate, bool deferred) = 0;
        virtual void repeat_gate(int channel, int gate) = 0;
        virtual void repeat_swing(int channel, int swing) = 0;
        virtual void repeat_vel(int channel, int velocity) = 0;
        virtual void stop_arp() = 0;
    };

    /** Told when the running state of the arpeggiator or of note repeat is refreshed. */
    class ArpRepeatListener
    {
    public:
        virtual ~ArpRepeatListener() = default;
        /** `index`: the channel or pad; `running`: it runs; `any`: some channel or pad runs. */
        virtual void arp_repeat_running(int index, bool running, bool any) = 0;
    };

    /** Any value other than `drumpads` builds the keyboard. */
    enum class Mode
    {
        keyboard = 1,
        drumpads = 2
    };

    struct KeyboardOptions
    {
        std::vector<int> channels; // the channel each keyboard channel's notes carry
        juce::StringArray channel_names;
        std::vector<int> channel_parts;            // per channel: index into the colour palette
        std::vector<juce::uint32> channel_colours; // ARGB per channel when `channel_parts` is empty
        bool show_mod = true;
        bool show_bend = true;
        bool show_after_touch = false;
        /** With "Vel Sens" on, a pad press puts "After Touch" where "Send Off" was. */
        bool pad_after_touch = false;
    };

    struct DrumpadOptions
    {
        std::vector<int> pad_parts;
        std::vector<int> pad_channels;         // per pad; empty: every pad on the drum channel (-1)
        std::vector<int> pad_notes;            // per pad; its size is the number of pads
        juce::StringArray pad_names;           // the text each pad shows
        juce::StringArray group_names;         // each pad's plain name
        std::vector<int> pad_colour_indices;   // per pad: index into the colour palette
        std::vector<juce::uint32> pad_colours; // ARGB per pad when `pad_colour_indices` is empty
        /** The side panel also shows "Gate" (and "Swing"). */
        bool layout_flag = false;
    };

    struct KeyboardChannelState
    {
        int channel = 1; // first argument of every note, controller and arpeggiator call
        int part = -1;   // index into the colour palette; -1: `colour` is the channel's own
        juce::Colour colour = juce::Colours::white; // the channel's own colour
        juce::String name;
        int octave = 2;
        int root = 0;                            // 0 = C
        int scale = keyboard_rules::scale_major; // index into g_intervals
        int velocity = 100;
        bool fixed_velocity = false;
        std::array<bool, keyboard_rules::num_notes> note_on{};
        std::array<int, keyboard_rules::num_notes> note_chord = filled(-1); // chord slot played, -1: none
        /** Per key: the chord notes its press sent above it, released with the key. */
        std::array<std::vector<int>, keyboard_rules::num_notes> chord_sent{};
        int arp_type = 0;
        int arp_rate = keyboard_rules::default_arp_rate; // the item "ArpRate" shows at first
        int arp_velocity = 0;
        int arp_octaves = 0;
        int arp_gate = 80;  // percent
        int arp_swing = 50; // percent
        bool hold = false;
        bool link_quant = true;
        juce::Array<int> held_notes;
        juce::Array<int> held_velocities;
        std::array<bool, keyboard_rules::num_rhythm_steps> rhythm = all_steps_on();
        juce::Array<int> arp_sequence; // latched pads, kept while another channel is selected

    private:
        static std::array<int, keyboard_rules::num_notes> filled(int v)
        {
            std::array<int, keyboard_rules::num_notes> a{};
            a.fill(v);
            return a;
        }
        static std::array<bool, keyboard_rules::num_rhythm_steps> all_steps_on()
        {
            std::array<bool, keyboard_rules::num_rhythm_steps> a{};
            a.fill(true);
            return a;
        }
    };

    struct DrumpadState
    {
        juce::String name;
        int part = -1;
        int channel = -1; // for drum_on and drum_off; -1: the drum MIDI channel
        int note = 0;
        int repeat_velocity = 100;
        int repeat_gate = 80;  // percent
        int repeat_swing = 50; // percent
        bool fixed_velocity = false;
        int repeat_rate_index = 0; // "Repeat" item: 0 off, k rate k - 1
        bool repeating = false;
        bool latch = false;
        bool link_quant = true;
    };

    /** One of the eight chord slots. */
    struct Chord
    {
        int index = 0;     // chord type, into g_chord_intervals
        int inversion = 0; // 0 root position, 1 to 3
        std::vector<int> intervals;
        std::vector<int> notes; // the intervals as played
    };

    /** A cell of the pad grid. */
    class Pad : public MyTextButton
    {
    public:
        Pad(Keyboard& owner, int index);

        Keyboard& owner;
        const int index;
        int channel = -1; // drum pads: the pad's channel, -1 for the drum channel
        int note = keyboard_rules::no_note;
        juce::Colour colour;
        int sent_note = keyboard_rules::no_note;
        bool latched = false;
        int latched_velocity = -1;

        // Each runs the button's own handler first, then plays.
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;

    private:
        /** The position value of `e` in this pad (-1 for a pad of no height). */
        int position_value(const juce::MouseEvent& e) const;
    };

    static constexpr const char* keyboard_name = "Keyboard";
    static constexpr const char* drumpad_name = "Drumpad";

    // Settings keys; `<n>` is a channel, pad or chord-slot number from 0.
    static constexpr const char* view_mode_key = "keyboard_view_mode";
    static constexpr const char* vel_sens_key = "keyboard_vel_sens";
    static constexpr const char* chords_key = "keyboard_chords";
    static constexpr const char* arp_key = "keyboard_arp";
    static constexpr const char* root_key = "keyboard_root_";
    static constexpr const char* scale_key = "keyboard_scale_";
    static constexpr const char* custom_scale_key = "keyboard_custom_scale_";
    static constexpr const char* octave_key = "keyboard_oct_";
    static constexpr const char* chord_key = "chord_";
    static constexpr const char* chord_index_suffix = "_index";
    static constexpr const char* chord_inversion_suffix = "_inversion";
    static constexpr const char* channel_names_key = "keyboard_channel_names";
    static constexpr const char* channel_colours_key = "keyboard_channel_cols";
    static constexpr const char* keyboard_link_key = "keyboard_link_active";
    static constexpr const char* keyboard_quant_key = "keyboard_link_quant_";
    static constexpr const char* drumpad_link_key = "drumpad_link_active";
    static constexpr const char* drumpad_quant_key = "drumpad_link_quant_";

    // The channel dialog.
    static constexpr const char* channel_dialog_title = "Configure channel";
    static constexpr const char* channel_dialog_message = "Please enter channel name";
    static juce::String channel_key(const char* prefix, int n)
    {
        return juce::String(prefix) + juce::String(n);
    }
    static juce::String chord_index_key(int slot);
    static juce::String chord_inversion_key(int slot);

    // Sizes of the layout.
    static constexpr int side_panel_width = 180;
    static constexpr int drum_side_panel_width = 250;
    static constexpr int chord_column_width = 70;

    Keyboard(Listener* listener, Mode mode, nep_app::AudioApp_Interface* app = nullptr);
    ~Keyboard() override;

    /** The note name, a line break and the octave: 60 gives "C\n3". */
    static juce::String get_note_name(int note) { return keyboard_rules::note_name(note); }

    Mode get_mode() const { return mode; }
    bool is_drum() const { return drum_mode; }
    Listener* get_listener() const { return listener; }

    /** Shows the channel states' names in the "Channels" selector, one column each; the owner
        calls it once it has added the states. */
    void set_up_channel_selector();
    /** Fills the rate lists and enables the controls. */
    void refresh_capabilities(bool select_default_rate);
    /** Rebuilds the "Octave" grid with `count` items from -2 and selects `selected` (-1: the
        channel's octave). Does nothing without channel states or when `count` is the
        current count. */
    void set_num_octaves(int count, int selected);
    /** Recomputes what every pad plays and shows; `relayout` lays the panel out after. */
    void populate_cells(bool relayout);

    /** The scale list of the current channel (the custom scale for "Custom"). */
    std::vector<int> current_scale_intervals() const;
    int current_scale() const;
    int current_root() const;
    int current_octave() const;
    keyboard_rules::Pad_Layout get_pad_layout() const { return pad_layout; }
    bool pads_are_shown() const { return pads_shown; }
    bool chords_are_on() const { return chords_on; }
    bool arp_is_on() const { return arp_on; }
    int get_octave_count() const { return octave_count; }
    int get_visible_columns() const { return visible_columns; }
    keyboard_rules::Grid_Shape get_drum_shape() const { return drum_shape; }
    const std::array<int, keyboard_rules::num_pads>& get_cell_notes() const { return cell_notes; }
    int get_current_channel() const { return current_channel; }
    int get_current_chord() const { return current_chord; }
    int get_last_pad() const { return last_pad; }
    bool is_holding() const { return hold; }

    // Output.
    /** The single exits of keyboard notes: the note, and the current chord slot's notes above
        it (remembered per key, so that the release sends the same notes). */
    void send_note_on(int note, int velocity);
    void send_note_off(int note);
    /** Hands the latched pads' notes (and their velocities) to the arpeggiator;
        `velocities_only` keeps the channel's held notes. */
    void generate_arp(bool velocities_only, bool = false);
    /** Shows a note set of the arpeggiator on the pads. */
    void show_arp_pads(const juce::Array<int>& notes, const juce::Array<int>& velocities);
    /** Show which channel's arpeggiator, or which pad's repeat, runs. */
    void update_arp_running_state(bool = false);
    void update_repeat_running_state(bool = false);
    /** Gives the channel selector the channels' names; `store` also writes them. */
    void update_channel_names(bool store);
    /** The names the channel selector shows: a channel named with empty text shows the name the
        options give it, which is also the name it reads back at the next start. */
    juce::StringArray shown_channel_names() const;
    /** Opens the channel dialog for the current channel. */
    bool long_press_clicked(juce::Component* control) override;

    // Callbacks.
    void resized() override;
    /** JUCE's piano polls its key state 20 times a second: only while this panel is shown. */
    void visibilityChanged() override;
    void handleCommandMessage(int id) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void handleNoteOn(juce::MidiKeyboardState*, int midi_channel, int note, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState*, int midi_channel, int note, float velocity) override;
    void buttonClicked(juce::Button* button) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void timerCallback() override;
    void selection_clicked(juce::Component* selector, int index, const juce::String& text,
                           int modifiers) override;
    void selection_released(juce::Component* selector, int index, const juce::String& text) override;
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    void custom_scale_changed(int index) override;
    void custom_scale_editing(bool editing) override;
    void custom_scale_update(int index, const std::vector<int>& values) override;
    void custom_scale_removed(int index) override;

    // The records the owner fills right after construction.
    KeyboardOptions options;
    DrumpadOptions drumpad_options;
    std::vector<KeyboardChannelState> channel_states;
    std::vector<DrumpadState> drumpad_states;
    std::array<Chord, keyboard_rules::num_chord_slots> chords;
    juce::Array<ArpRepeatListener*> arp_repeat_listeners;

    // Children.
    juce::MidiKeyboardState keyboard_state;
    juce::MidiKeyboardComponent piano{ keyboard_state, juce::MidiKeyboardComponent::horizontalKeyboard };

    MySlider key_width_slider{ "KeyWidth" };
    MySlider velocity_slider{ "Vel" };
    MySlider bend_slider{ "Bend" };
    MySlider mod_slider{ "Mod" };
    MySlider after_touch_slider{ "AT" };
    MySlider gate_slider{ "Gate" };
    MySlider octaves_slider{ "Octaves" };
    MySlider tempo_slider{ "Tempo" };
    MySlider swing_slider{ "Swing" };

    MyTextButton fixed_button{ "Fixed", "F", nullptr };
    MyTextButton hold_button{ "Hold", nullptr };
    MyTextButton send_off_button{ "Send Off", nullptr };
    MyTextButton vel_sens_button{ "Vel Sens", nullptr };
    MyTextButton auto_button{ "Auto", "A", nullptr };
    MyTextButton latch_button{ "Latch", nullptr };
    MyTextButton conf_button{ "Conf", nullptr };
    MyTextButton after_touch_button{ "After Touch", nullptr };
    MyTextButton shift_up_button{ "+", nullptr };
    MyTextButton shift_down_button{ "-", nullptr };
    MyTextButton octave_up_button{ "+12", nullptr };
    MyTextButton octave_down_button{ "-12", nullptr };
    MyTextButton select_button{ "Select", nullptr };

    MultiCombo arp_shift{ "ArpShift" };

    MyToggleButton chords_button{ "Chords" };
    MyToggleButton arp_button{ "Arp" };
    MyToggleButton link_button{ "Link" };
    MyToggleButton quant_button{ "Quant" };
    MyToggleButton boundary_button{ "Include Boundary Notes" };
    MyToggleButton skip_rhythm_button{ "Skip Rhythm Notes" };

    MultiCombo root_selector{ "Root" };
    MultiCombo scale_selector{ "Scale" };
    CustomScale custom_scale;

    SelectionComponent channel_selector;
    SelectionComponent octave_selector;
    SelectionComponent chord_selector;
    SelectionComponent chord_config;
    SelectionComponent chord_inversion;
    SelectionComponent repeat_selector;

    MultiCombo arp_type_selector{ "ArpType" };
    MultiCombo arp_rate_selector{ "ArpRate" };
    MultiCombo arp_reset_selector{ "ArpReset" };
    MultiCombo view_mode_selector{ "ViewMode" };

    juce::OwnedArray<MyToggleButton> rhythm_steps;
    juce::OwnedArray<Pad> pads;
    juce::OwnedArray<MySlider> pad_sliders;

private:
    void create_controls();
    void add_children();
    void set_up_sliders();
    void create_cells();
    void restore_keyboard_settings();
    void build_chord_slots();
    void fill_chord_grids();
    void host_popup(MultiCombo& combo);

    // Press callbacks of "Hold" and "After Touch".
    void hold_pressed(bool down);
    void after_touch_pressed(bool down);

    // The pads, pressed, dragged and released (`p` a position value, -1 for none).
    void pad_pressed(Pad& pad, int p);
    void drum_pad_pressed(Pad& pad, int velocity);
    void load_pad_controls(const DrumpadState& s);
    void pad_dragged(Pad& pad, int p);
    void pad_released(Pad& pad);
    /** The velocity a keyboard pad press plays, the burst's while one runs. */
    int burst_velocity_for(int velocity);
    /** Turns on (or off) every pad that plays `note`. */
    void light_pads(int note, bool on);
    /** Note-offs for every sounding note of the channel; every pad off. */
    void release_channel();
    DrumpadState* pad_state(int pad);
    int slider_velocity() const { return (int) velocity_slider.getValue(); }

    // Selectors that change what a press plays.
    void channel_chosen(int index);
    void chord_slot_clicked(int slot);
    void chord_slot_released(int index);
    void chord_inversion_chosen(int index);
    void chord_type_chosen(int index);
    void repeat_chosen(int index);
    void place_chord_config(int slot);

    // Buttons, sliders and combos of the arpeggiator, note repeat and performance controls.
    void fixed_clicked();
    void latch_clicked();
    void shift_clicked(int amount);
    void link_clicked();
    void quant_clicked();
    void rhythm_step_clicked();
    void velocity_moved(int v);
    void gate_moved(int v);
    void swing_moved(int v);
    void arp_type_changed(int index);
    void arp_rate_changed(int index);
    void arp_reset_changed();

    // The channel dialog's answers.
    void channel_renamed(const juce::String& name);
    void choose_channel_colour();

    // Handlers of the controls that change what the panel shows.
    void view_mode_changed(int index);
    void root_changed(int index);
    void scale_changed(int index);
    void octave_chosen(int index);
    void vel_sens_clicked();
    void chords_clicked();
    void arp_clicked();

    // populate_cells, step by step.
    juce::Colour channel_colour() const;
    keyboard_rules::Pad_Input pad_input() const;
    void populate_keyboard_cells(const keyboard_rules::Pad_Input& in);
    void populate_drum_cells();
    void show_cell(Pad& pad, const keyboard_rules::Cell_Look& look);

    // resized, step by step.
    void set_visibility();
    void set_slider_styles();
    void lay_out();
    void place_pad_sliders();

    // Settings.
    bool bool_setting(const juce::String& key, bool def);
    int int_setting(const juce::String& key, int def);
    void store_setting(const juce::String& key, const juce::var& value);
    const KeyboardChannelState* current_channel_state() const;
    KeyboardChannelState* current_channel_state();
    juce::Array<juce::Colour> palette();

    /** Hands the channel selector's long presses to the panel. */
    struct Long_Press_Link : Touch_Base::Listener
    {
        explicit Long_Press_Link(Keyboard& k) : keyboard(k) {}
        void long_press_clicked(juce::Component* c) override { keyboard.long_press_clicked(c); }
        void long_press_released(juce::Component*) override {}
        void option_button_clicked(juce::Component*, const juce::String&) override {}
        Keyboard& keyboard;
    };
    Long_Press_Link long_press_link{ *this };

    Listener* listener;
    Mode mode;

    // Panel values.
    int current_channel = 0;
    int last_pad = 0;
    int burst_velocity = -1;
    bool burst = false;
    int burst_serial = 0; // the running burst; the end of an older one does nothing
    int visible_columns = keyboard_rules::grid_columns;
    bool chords_on = true;
    bool pads_shown = true;
    bool drum_mode = false;
    keyboard_rules::Pad_Layout pad_layout = keyboard_rules::layout_iso;
    bool arp_on = false;
    bool hold = false;
    bool after_touch_mode = false;
    bool select_mode = false;
    int current_chord = -1;
    int octave_count = -1;
    int arp_shift_steps = -1;
    keyboard_rules::Grid_Shape drum_shape;
    std::array<int, keyboard_rules::num_pads> cell_notes = [] {
        std::array<int, keyboard_rules::num_pads> a{};
        a.fill(keyboard_rules::no_note);
        return a;
    }();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Keyboard)
};
} // namespace nep_gui
