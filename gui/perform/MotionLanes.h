#pragma once

// The motion-lane and step-sequencer pages in the shape the application's options give them:
// the motion bank (slider row, bank grids, parameter combos, bank data records) and the
// sequencer bank (lanes of text cells, note sliders or bars, track records, value labels and the
// "Len", "Gate", "Swing", "BPM" and "Res" controls). The pages' editing and data transfer live
// with the editors; this file builds their components once, from the options.
//
// Message thread only.
#include "app/AudioApp_Interface.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/perform/MultiSlider.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/NoteSlider.h"
#include "gui/widgets/SelectionComponent.h"

#include <vector>

namespace nep_gui
{
/** The motion options with the switches that shape the bank; the application's record gives
    the numbers, the switches are off unless set. */
struct Motion_Options : nep_app::AudioApp_Interface::Options::Motion
{
    using Base = nep_app::AudioApp_Interface::Options::Motion;
    Motion_Options() = default;
    Motion_Options(const Base& b) : Base(b) {}

    bool bank_enables = false;        // banks can be switched on and off ("EnableBanks")
    bool slot_step_enables = false;   // each bank has its own row of step switches
    bool global_step_enables = false; // one row of step switches for all banks ("EnableSteps")
    bool smooth_per_bank = false;     // each bank stores its own smoothing choice
};

/** The step-sequencer options with the switches that show its rows and controls. */
struct Seq_Options : nep_app::AudioApp_Interface::Options::SynthSeq
{
    using Base = nep_app::AudioApp_Interface::Options::SynthSeq;
    Seq_Options() = default;
    Seq_Options(const Base& b) : Base(b) {}

    bool has_step_enables = false;    // the "EnableSteps" row
    bool has_step_activation = false; // the "ActivateSteps" row
    bool has_bpm = false;
    bool has_swing = false;
    bool has_gate = false;
    bool has_res = false;
};

namespace lane_rules
{
constexpr int cell_width = 150;
constexpr int desktop_font_height = 14;
const juce::Colour off_cell{ 0xFFE0E0E0 };

/** The options a lane grid starts from: the defaults with cells 150 wide and, on the desktop
    form, a 14-pixel font; a multi-select grid toggles the clicked cell. */
SelectionComponent::Options grid_options(bool touch, bool multi_select);

/** A grid of `count` cells in one row on the touch forms, one column on the desktop. */
void place_cells(SelectionComponent::Options& o, int count, bool touch);

/** The sequencer's text-cell colours: light grey, a dark green (each channel x 2/3) and black. */
std::array<juce::Colour, 3> text_lane_colours();
} // namespace lane_rules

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

/** A caption and a slider, shown and hidden together. */
class Captioned_Slider : public juce::Component
{
public:
    explicit Captioned_Slider(const juce::String& name);
    void resized() override;
    juce::Label caption;
    juce::Slider slider;
};

/** The motion bank. */
class MultiSliderBank : public juce::Component,
                        public SelectionComponent::Listener,
                        public MultiSlider::Listener
{
public:
    /** One bank's data. */
    struct Data
    {
        int index = 0;
        bool on = true;
        bool smooth = true;
        int num_sliders = 0;
        int values_per_slider = 0;
        std::vector<int> values;
    };

    MultiSliderBank();
    ~MultiSliderBank() override;

    void set_params(const juce::StringArray& names);
    void update_bank_names();
    void resized() override;

    void selection_clicked(juce::Component*, int, const juce::String&, int) override {}
    void slider_updated(MultiSlider*, int, int) override {}
    void enabled_changed(MultiSlider*, bool, int, bool) override {}

    MultiSlider sliders{ nullptr };
    SelectionComponent second_enable_row; // the global step switches, kept hidden
    SelectionComponent banks, enable_banks, params, enable_steps;
    juce::TextButton smooth{ "Smooth" }, global{ "Global" };
    std::vector<Data> data;
    juce::StringArray bank_names;
    juce::OwnedArray<MultiCombo> param_combos;
    juce::StringArray param_list;
};

/** The step-sequencer bank. The two numbers are not used. */
class MultiStepBank : public juce::Component,
                      public SelectionComponent::Listener,
                      public MultiSlider::Listener,
                      public juce::Slider::Listener,
                      public juce::Label::Listener
{
public:
    /** One track's data. */
    struct Track
    {
        int index = 0;
        int value = 127;
        bool on = true;
        std::vector<int> values;
    };

    MultiStepBank(int, int);
    ~MultiStepBank() override;

    void resized() override;
    void selection_clicked(juce::Component*, int, const juce::String&, int) override {}
    void slider_updated(MultiSlider*, int, int) override {}
    void enabled_changed(MultiSlider*, bool, int, bool) override {}
    void sliderValueChanged(juce::Slider*) override {}
    void labelTextChanged(juce::Label*) override {}

    /** The control of that caption ("Len", "Gate", "Swing", "BPM"), null for others. */
    Captioned_Slider* control(const juce::String& name);

    juce::Component lane_container;
    SelectionComponent bank, enable_banks, enable_steps, activate_steps, params;
    Captioned_Slider len{ "Len" }, gate{ "Gate" }, swing{ "Swing" }, bpm{ "BPM" };
    MultiCombo res{ "Res" };
    Seq_Options options;
    int num_steps = 16;
    bool show_value_labels = true;
    juce::OwnedArray<juce::Component> lanes;
    juce::Array<NoteSlider*> step_sliders;
    juce::OwnedArray<NoteSliderLAF> note_lafs;
    juce::OwnedArray<MyLabel> value_labels;
    std::vector<Track> tracks;
    juce::StringArray track_names;
};

/** The motion page. */
class Motion : public UIComponent_Base
{
public:
    explicit Motion(nep_app::AudioApp_Interface* app);
    void resized() override;

    MultiSliderBank bank;
    Motion_Options options;
};

/** The step-sequencer page. */
class SynthSeq : public UIComponent_Base
{
public:
    explicit SynthSeq(nep_app::AudioApp_Interface* app);
    void resized() override;

    MultiStepBank bank{ 0, 0 };
    Seq_Options options;
};

/** Shapes the motion page from the options; nothing happens for 0 sliders. */
void set_up_motion(Motion& motion, const Motion_Options& o, bool touch);
/** Shapes the step-sequencer page from the options. */
void set_up_synth_seq(SynthSeq& seq, const Seq_Options& o, bool touch);
} // namespace nep_gui
