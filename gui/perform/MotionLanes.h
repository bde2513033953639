#pragma once

// The motion-lane page ("Motion") and the step-sequencer page ("SynthSeq").
//
// Motion: for each motion slot a row of step values aimed at one target parameter, drawn on a
// bar row, with per-step enable flags (the slot editor `MultiSliderBank`); the page adds the
// Send, Copy, Paste, Load and Save buttons. Values are in the bar row's reported units for the
// slot's target (parameter value - minimum + MIDI minimum).
//
// Step sequencer: a sequence of tracks of steps (`nep_midi::SynthSeqData`), one track at a
// time in the track editor (`MultiStep`, one row per lane of the options), the track grid and
// the sequence-wide controls in the sequence editor (`MultiStepBank`), and the same five
// buttons on the page.
//
// The main window shapes both pages from the application's options (`set_up_motion`,
// `set_up_synth_seq`), moves their data in and out of the current patch and re-sends the patch
// for Send. Neither page plays anything. Every edit turns the page's Send button dark red and
// marks the patch edited.
//
// Files: MotionLanes.cpp (shared rules, page buttons, set-up), MotionLanesSliderBank.cpp,
// MotionLanesMotion.cpp, MotionLanesStep.cpp (track and sequence editors),
// MotionLanesSynthSeq.cpp.
//
// Message thread only.
#include "app/AudioApp_Interface.h"
#include "app/Preset_Interface.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/perform/MultiSlider.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/NoteSlider.h"
#include "gui/widgets/SelectionComponent.h"
#include "midi/patches/SynthSeqData.h"

#include <vector>

namespace nep_midi
{
class Preset;
}

namespace nep_gui
{
using Motion_Options = nep_app::AudioApp_Interface::Options::Motion;
using Seq_Options = nep_app::AudioApp_Interface::Options::SynthSeq;
using LaneData = Seq_Options::LaneData;

namespace lane_rules
{
constexpr int cell_width = 150;
constexpr int desktop_font_height = 14;
constexpr int gap = 5;
const juce::Colour off_cell{ 0xFFE0E0E0 };
/** The Send button while the page holds changes the synth has not had, and otherwise. */
const juce::Colour unsent_colour = juce::Colours::darkred;
const juce::Colour sent_colour = juce::Colours::darkgrey;

/** The options a lane grid starts from: the defaults with cells 150 wide, not measured, and,
    on the desktop form, a 14-pixel font; a multi-select grid toggles the clicked cell. */
SelectionComponent::Options grid_options(bool touch, bool multi_select);

/** A grid of `count` cells in one row on the touch forms, one column on the desktop. */
void place_cells(SelectionComponent::Options& o, int count, bool touch);

/** `count` cells of `text`. */
juce::StringArray repeated(const juce::String& text, int count);
/** A grid of one row of `count` toggle cells showing `text`. */
void init_toggle_row(SelectionComponent& grid, const juce::String& text, int count, bool touch);

/** The sequencer's text-cell colours: light grey, a dark green (each channel x 2/3) and black. */
std::array<juce::Colour, 3> text_lane_colours();

/** A target's range in the bar row's terms. */
struct Target_Range
{
    int minimum = 0;
    int maximum = 127;
    int midi_minimum = 0; // the reported value of `minimum`
};

/** A slot value (reported units of `from`) in reported units of `to`: the position within the
    old range carried to the new one, truncated; a value outside the old range, or any value
    when the old range is empty, becomes the new MIDI minimum. */
int retarget(int value, const Target_Range& from, const Target_Range& to);

/** A range is shown bipolar (bars from the middle) when it reaches below 0 and up to 1. */
bool is_bipolar(int minimum, int maximum);

/** The parameter grid's cells: 4 x 6 per page on the desktop, 3 columns and count / 3 rows on
    the touch forms. */
void place_param_cells(SelectionComponent::Options& o, int count, bool touch);

/** Opens a target grid beside the grid of slots or tracks: to its right with a 5-pixel gap on
    the desktop, below it at x 0 on the touch forms, sized for the room left in `editor` and moved
    back by its own size (not below 0) where it would not fit; in front, showing `selected`. */
void open_target_grid(SelectionComponent& targets, const juce::Component& slots,
                      const juce::Component& editor, bool touch, int selected);

/** The proposed name of a motion or sequence file: patch number (index + 1), "-", the name and
    `suffix`, made a legal file name. */
juce::String proposed_file_name(int index, const juce::String& name, const juce::String& suffix);
} // namespace lane_rules

/** Hands a grid cell's long press to its editor. */
struct Long_Press_Link : Touch_Base::Listener
{
    explicit Long_Press_Link(std::function<void()> on_press) : pressed(std::move(on_press)) {}
    void long_press_clicked(juce::Component*) override { pressed(); }
    void long_press_released(juce::Component*) override {}
    void option_button_clicked(juce::Component*, const juce::String&) override {}
    std::function<void()> pressed;
};

/** The five buttons of a page, laid out in one box with the page's editor. */
class Page_Buttons
{
public:
    static constexpr int desktop_width = 75;
    static constexpr int touch_height = 25;

    explicit Page_Buttons(juce::Component& page, juce::Button::Listener* listener);
    /** Desktop: a column of buttons left of `editor`; touch forms: a row above it. */
    void lay_out(juce::Rectangle<int> area, juce::Component& editor, bool touch);
    /** Copy, Paste (once something was copied), Load and Save need data of this kind. */
    void enable(bool has_data);
    void show_sent(bool sent);
    bool is_unsent() const;

    juce::TextButton send{ "Send" }, copy{ "Copy" }, paste{ "Paste" }, load{ "Load" }, save{ "Save" };
    bool has_data = true;
    bool copied = false;
};

/** A row of note sliders, one per step. */
class StepContainer : public juce::Component
{
public:
    explicit StepContainer(const juce::String& name) { setName(name); }
    void resized() override;
};

/** The look of one note slider; knows the slider and its step. */
class NoteSliderLAF : public juce::LookAndFeel_V4
{
public:
    NoteSliderLAF(NoteSlider& s, int step) : slider(s), step_index(step) {}
    NoteSlider& slider;
    int step_index = 0;
};

/** A caption and a slider with its value box (to the right on the desktop, below on the touch
    forms). */
class Captioned_Slider : public juce::Component
{
public:
    static constexpr int box_width = 32;
    static constexpr int box_height = 25;

    Captioned_Slider(const juce::String& name, int caption_width);
    void set_form(bool touch);
    void resized() override;
    juce::Label caption;
    juce::Slider slider;
    int caption_width = 50;
};

//==============================================================================================
// Motion.

/** The slot editor ("MultiSliderBank"). */
class MultiSliderBank : public UIComponent_Base,
                        public juce::Button::Listener,
                        public SelectionComponent::Listener,
                        public MultiSlider::Listener
{
public:
    /** One selectable target. */
    struct Parameter
    {
        juce::String name;
        int minimum = 0;
        int maximum = 127;
        int midi_minimum = 0; // -1 for a parameter without a MIDI range
    };

    /** One motion slot. */
    struct Data
    {
        int index = 0;
        int parameter = 0; // into the parameter list
        bool on = true;
        bool smooth = true;
        int num_steps = 0;
        int sub_steps = 0;
        std::vector<int> values; // step s, sub-step k at s x sub_steps + k
        std::vector<bool> flags; // per step; empty until first set

        /** Replaces the values; empty `new_flags` gives one true flag per step. */
        void set_vals(const std::vector<int>& new_values, const std::vector<bool>& new_flags);
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameter_changed(int parameter_index) = 0;
        virtual void smooth_state_changed(bool on) = 0;
        virtual void enable_state_changed(int slot) = 0;
    };

    MultiSliderBank(nep_app::AudioApp_Interface* app, std::vector<bool>* shared_step_flags);
    ~MultiSliderBank() override;

    /** Shapes the editor: slots, steps, sub-steps, switches, grids by form. */
    void set_up(const Motion_Options& o, bool touch_form);

    void set_params(const juce::Array<Parameter>& list);
    void update_bank_names();
    void update_multi_slider();
    void show_params(bool show);
    /** Makes `slot` current (Shift also opens the parameter grid). */
    void select_slot(int slot, bool shift);
    /** The target's range; 0..127 (MIDI minimum 0) outside the list. */
    lane_rules::Target_Range range_of(int parameter) const;
    /** Shows the shared flags (global mode) or the bar row's own in the enable row. */
    void show_enable_row();
    Data* current_slot();

    void selection_clicked(juce::Component* grid, int index, const juce::String&, int modifiers) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    void slider_updated(MultiSlider* row, int bar, int value) override;
    void enabled_changed(MultiSlider* row, bool global, int index, bool on) override;
    void buttonClicked(juce::Button* b) override;
    bool long_press_clicked(juce::Component*) override;
    void resized() override;

    MultiSlider sliders;
    std::vector<Data> data;
    std::vector<Data> clipboard;
    SelectionComponent banks, enable_banks, params, enable_steps;
    juce::TextButton smooth{ "Smooth" }, global{ "Global" };
    juce::Array<Parameter> param_list;
    int current = 0;
    bool slot_enabling = false;
    bool smoothing = false;
    bool global_step_enabling = false;
    bool step_enabling = false;
    std::vector<bool>* shared_step_flags = nullptr;
    juce::ListenerList<Listener> listeners;
    Motion_Options options;
    bool touch = false;
    /** A long press on a slot cell opens the targets. */
    Long_Press_Link long_press{ [this] { show_params(true); } };

private:
    void choose_param(int index);
    void set_smooth(bool on);
    void mark_edited();
    int bars_for(const Data& slot) const;
};

/** The motion page ("Motion"). */
class Motion : public UIComponent_Base,
               public juce::Button::Listener,
               public MultiSlider::Listener,
               public MultiSliderBank::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void send_motion() = 0;
        /** A motion file was read into `patch`: copy its motion data into the page. */
        virtual void load_motion(const nep_app::Preset_Interface& patch) = 0;
        /** Copy the page's motion data into `patch`. */
        virtual void save_motion(nep_app::Preset_Interface& patch) = 0;
    };

    explicit Motion(nep_app::AudioApp_Interface* app);
    ~Motion() override;

    /** Builds the parameter list from the options' paths. */
    void ui_post_create() override;
    void buttonClicked(juce::Button* b) override;
    void resized() override;

    /** The Send button turns dark red and the patch counts as edited. */
    void mark_edited();
    /** Send is dark grey again (sent, or the patch's data loaded). */
    void show_sent() { buttons.show_sent(true); }

    void slider_updated(MultiSlider*, int, int) override { mark_edited(); }
    void enabled_changed(MultiSlider*, bool, int, bool) override { mark_edited(); }
    void parameter_changed(int) override { mark_edited(); }
    void smooth_state_changed(bool) override { mark_edited(); }
    void enable_state_changed(int) override { mark_edited(); }

    std::vector<bool> shared_step_flags; // the set edited in global mode
    MultiSliderBank bank;
    Motion_Options options;
    Page_Buttons buttons{ *this, this };
    juce::ListenerList<Listener> listeners;
    bool touch = false;

private:
    void load();
    void save();
};

//==============================================================================================
// Step sequencer.

class MultiStepBank;

/** The track editor ("MultiStep"): one control per lane, stacked. */
class MultiStep : public UIComponent_Base,
                  public juce::Button::Listener,
                  public juce::ComboBox::Listener,
                  public juce::Label::Listener,
                  public SelectionComponent::Listener,
                  public MultiSlider::Listener
{
public:
    using Track = nep_midi::SynthSeqData::Track;
    using Hook = Seq_Options::Lane::Hook;

    static constexpr int toggle_row_height = 25;
    static constexpr int desktop_note_row_height = 40;
    static constexpr int touch_note_row_height = 60;
    static constexpr int value_label_height = 20;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void step_updated(int step, LaneData field, int value) = 0;
    };

    MultiStep(nep_app::AudioApp_Interface* app, MultiStepBank& owner);
    ~MultiStep() override;

    /** One control per lane of the options (kinds 0, 2 and 3; others get none) with
        `options.num_steps` steps, and one value label per step. */
    void set_up(const Seq_Options& o, bool touch_form);
    /** Shows `track` in every lane. */
    void update_ui(Track* new_track);
    /** Writes `value` (replaced by the hook when it says so) into the track's step field and
        tells the listeners; the hook is given the control of `lane` (an index into the options'
        lanes), which shows a replaced value. A step beyond the track's steps is ignored. */
    void set_data_val(int step, LaneData field, int value, const Hook& hook, int lane = -1);
    /** The lane (an index into the options' lanes) of a control; -1 for none. */
    int lane_of(const juce::Component* control) const;

    void slider_updated(MultiSlider* row, int step, int value) override;
    void enabled_changed(MultiSlider*, bool, int, bool) override {}
    void selection_clicked(juce::Component* grid, int index, const juce::String&, int) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    void sliderValueChanged(juce::Slider* slider) override;
    void labelTextChanged(juce::Label* label) override;
    void buttonClicked(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    bool clear_val() const { return false; }
    void update_slider(int, int) {}
    void resized() override;

    MultiStepBank& owner;
    Track* track = nullptr;
    juce::OwnedArray<juce::Component> lane_controls;
    juce::Array<int> lane_indices; // the options' lane of each control
    juce::Array<NoteSlider*> step_sliders;
    juce::OwnedArray<NoteSliderLAF> note_lafs;
    juce::OwnedArray<MyLabel> value_labels;
    Seq_Options options;
    bool touch = false;
    juce::ListenerList<Listener> listeners;

private:
    /** Shows a replaced value in the lane control of `lane`. */
    void show_step(int lane, int step, int value);
    static int field_of(const nep_midi::SynthSeqData::Track::Step& step, LaneData field);
    static void write_field(nep_midi::SynthSeqData::Track::Step& step, LaneData field, int value);
};

/** The sequence editor ("MultiStepBank"). */
class MultiStepBank : public UIComponent_Base,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public SelectionComponent::Listener,
                      public MultiStep::Listener
{
public:
    /** Which sequence-wide value changed. */
    enum class ParamType
    {
        length = 0,
        gate = 1,
        tempo = 2,
        swing = 3,
        resolution = 4
    };

    static constexpr int control_height = 40;
    static constexpr int control_margin = 2;
    static constexpr int step_grid_height = 25;
    static constexpr int touch_row_height = 30;
    static constexpr int column_width = 100;
    static constexpr int enable_column_width = 40;

    /** One track target. Nothing in this program fills the target list. */
    struct Parameter
    {
        juce::String name;
        int minimum = 0;
        int maximum = 127;
    };

    /** One cell of the track grid. The editor reads and writes only the target and the flags. */
    struct Data
    {
        int index = 0;
        int target = 0;
        int low = 0;
        int high = 127;
        bool on = true;
        bool smooth = false;
        std::vector<int> values;
        std::vector<bool> flags;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void step_updated(int step, LaneData field, int value) = 0;
        virtual void param_updated(ParamType which, int value) = 0;
        virtual void global_enable_updated(int step, bool on) = 0;
        virtual void global_activate_updated(int step, bool on) = 0;
    };

    /** The two numbers are not used. */
    MultiStepBank(nep_app::AudioApp_Interface* app, int, int);
    ~MultiStepBank() override;

    /** Shapes the editor from the options: track records and grids, lanes, controls. */
    void set_up(const Seq_Options& o, bool touch_form);
    /** Shows `new_data`: the current track in the track editor, the grids and the controls,
        without notification. */
    void set_data(nep_midi::SynthSeqData* new_data);
    void show_params(bool show);
    /** The track grid's texts and the enable grid's states from the track records. */
    void update_track_cells();

    void step_updated(int step, LaneData field, int value) override;
    void selection_clicked(juce::Component* grid, int index, const juce::String&, int) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void buttonClicked(juce::Button*) override {}
    bool long_press_clicked(juce::Component*) override;
    void resized() override;

    /** The control of a caption ("Len", "Gate", "Swing", "BPM"), null for others. */
    Captioned_Slider* control(const juce::String& name);

    MultiStep track_editor;
    nep_midi::SynthSeqData* data = nullptr;
    std::vector<Data> tracks;
    SelectionComponent banks, enable_banks, enable_steps, activate_steps, params;
    Captioned_Slider len{ "Len", 40 }, gate{ "Gate", 50 }, swing{ "Swing", 50 }, bpm{ "BPM", 50 };
    MultiCombo res{ "Res" };
    juce::Array<Parameter> targets;
    int current = 0;
    bool show_on_flags = false;
    bool show_smooth_flags = false;
    Seq_Options options;
    bool touch = false;
    juce::ListenerList<Listener> listeners;
    /** A long press on a track cell opens the targets. */
    Long_Press_Link long_press{ [this] { show_params(true); } };

private:
    void enable_cell_clicked(int index);
    void choose_target(int index);
    void lay_out_desktop();
    void lay_out_touch();
};

/** The step-sequencer page ("SynthSeq"). */
class SynthSeq : public UIComponent_Base, public juce::Button::Listener, public MultiStepBank::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void send_synth_seq() = 0;
        virtual void load_synth_seq(const nep_app::Preset_Interface& patch) = 0;
        virtual void save_synth_seq(nep_app::Preset_Interface& patch) = 0;
    };

    explicit SynthSeq(nep_app::AudioApp_Interface* app);
    ~SynthSeq() override;

    void buttonClicked(juce::Button* b) override;
    void resized() override;

    void mark_edited();
    void show_sent() { buttons.show_sent(true); }

    void step_updated(int, LaneData, int) override { mark_edited(); }
    void param_updated(MultiStepBank::ParamType, int) override { mark_edited(); }
    void global_enable_updated(int, bool) override { mark_edited(); }
    void global_activate_updated(int, bool) override { mark_edited(); }

    nep_midi::SynthSeqData seq;       // the edited sequence
    nep_midi::SynthSeqData clipboard; // what Copy took
    MultiStepBank bank{ m_app, 0, 0 };
    Seq_Options options;
    Page_Buttons buttons{ *this, this };
    juce::ListenerList<Listener> listeners;
    bool touch = false;

private:
    void load();
    void save();
};

/** Shapes the motion page from the options; with no slots or no steps only the buttons work:
    Send, while Copy, Paste, Load and Save stay disabled. */
void set_up_motion(Motion& motion, const Motion_Options& o, bool touch);
/** Shapes the step-sequencer page from the options, the track count capped at the sequence's
    tracks; with no tracks Copy, Paste, Load and Save stay disabled. */
void set_up_synth_seq(SynthSeq& seq, const Seq_Options& o, bool touch);

namespace lane_files
{
/** The patch set's temporary patch 0 for motion and sequence files, or null. */
nep_midi::Preset* temp_patch(nep_app::AudioApp_Interface* app);
/** The proposed file name after the current patch ("1-Init_motion"). */
juce::String proposed_name(nep_app::AudioApp_Interface* app, const juce::String& suffix);
/** Marks the patch edited through the parameter collection. */
void mark_patch_edited(nep_app::AudioApp_Interface* app);
} // namespace lane_files
} // namespace nep_gui
