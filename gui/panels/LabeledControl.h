#pragma once

// A parameter widget with an optional caption. The labelled control is what the MIDI engine
// binds to the parameter (the model pushes into it); the panel's registry records its inner
// widget, whose change callbacks reach the panel directly.
#include "gui/panels/PanelRules.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/NoteSlider.h"

namespace nep_gui
{
using Control_Interface = nep_midi::Parameter::Control_Interface;

/** Message thread, except `ci_set_dirty`, which posts from other threads. */
class LabeledControl : public UIComponent_Base, public juce::Timer
{
public:
    using Pos = panel_rules::Caption_Pos;

    explicit LabeledControl(const juce::String& name);
    ~LabeledControl() override;

    virtual void set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                               int colour_index, const juce::String& short_text);
    virtual juce::Component* get_control() = 0;

    void set_label_visible(bool visible);
    /** A white frame flashes and fades out over one second. */
    void ping();
    void set_label_colour(juce::Colour colour);

    void timerCallback() override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    /** A click on a lit mapping square opens the menu of the slots mapped to the parameter. */
    void mouseDown(const juce::MouseEvent& e) override;
    /** Refreshes the mapping squares 150 ms later; with `notify_main_gui` the main window then
        refreshes its envelopes. */
    void do_mapping_status_update(bool notify_main_gui);
    static constexpr int mapping_refresh_ms = 150;
    void resized() override;
    void handleCommandMessage(int id) override;
    /** Sizes the caption's font so that its text fits the caption's place. */
    void fit_caption();

    /** The dirty mark; posted as a command message when called off the message thread. */
    void show_dirty(bool dirty);

    /** The smallest font a caption is shrunk to so that it fits its place. */
    static constexpr float min_caption_height = 9.0f;
    static constexpr int command_clean = 0;
    static constexpr int command_dirty = 1;
    static constexpr int ping_interval_ms = 100;

    juce::Label m_label{ "Label" };
    int m_label_width = 100;
    juce::var m_label_size{ 20 };
    int m_font_height = 15;
    int m_colour_index = 0;
    float m_ping_level = 0.0f;
    Pos m_pos = Pos::top;
    bool m_has_label = false;
    bool m_label_visible = false;
    bool m_show_frame = false;
    bool m_notify_main_gui = false;
    juce::Colour m_frame_colour{ 0xFFFFFFFF };
    juce::Justification m_justification{ 12 };
    juce::String m_short_text;
    bool m_vertical_caption = false;

    /** The bound control (null: none), whether its mapping squares are shown, and which of the
        two kinds exist. */
    struct Mapping_Corner
    {
        UIControl* part = nullptr;
        bool gate = false;
        bool has_macros = false;
        bool has_mods = false;
    };
    Mapping_Corner mapping_corner();

private:
    void apply_caption_colour();
    void paint_mapping_corner(juce::Graphics& g);
    void repaint_corner();
};

/** The control part shared by the kinds: the `Control_Interface` operations go to the inner
    widget. */
template <typename Inner> class Labeled_Kind : public LabeledControl, public Control_Interface
{
public:
    using LabeledControl::LabeledControl;

    juce::Component* get_control() override { return &inner(); }
    virtual Inner& inner() = 0;
    const Inner& inner() const { return const_cast<Labeled_Kind*>(this)->inner(); }

    nep_midi::Parameter* get_param() const { return inner().param; }
    void set_param(nep_midi::Parameter* p) { inner().set_param(p); }

    void ci_show_step_auto(bool show) override { inner().ci_show_step_auto(show); }
    void ci_set_value(int value, bool notify) override { inner().ci_set_value(value, notify); }
    /** The inner widget is the XY source. */
    void ci_update_xy(Control_Interface*, int value) override { inner().ci_update_xy(&inner(), value); }
    bool ci_can_map() const override { return inner().can_map; }
    void ci_repaint() override { repaint(); }
    void ci_set_mapping_target(nep_app::Mapping_Interface* target,
                               nep_app::Mapping_Interface::MappingMode mode, bool selected) override
    {
        inner().ci_set_mapping_target(target, mode, selected);
    }
    void ci_set_double_click(bool enabled, double value) override
    {
        inner().ci_set_double_click(enabled, value);
    }
    void ci_update_mapping_status() override
    {
        // A slider's change also reaches the main window, and shows at once.
        constexpr bool slider = std::is_same_v<Inner, MySlider>;
        do_mapping_status_update(slider);
        if (slider)
            repaint();
    }
    void ci_set_dirty(bool dirty) override { show_dirty(dirty); }
    juce::Component* ci_get_real_control() override { return &inner(); }

    int get_min() const { return inner().get_min(); }
    int get_max() const { return inner().get_max(); }
};

class LabelSlider : public Labeled_Kind<MySlider>
{
public:
    LabelSlider(const juce::String& name, bool bipolar,
                juce::Slider::TextEntryBoxPosition text_box = juce::Slider::TextBoxLeft);
    MySlider& inner() override { return m_slider; }
    void set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                       int colour_index, const juce::String& short_text) override;

    MySlider m_slider;
};

class LabelNoteSlider : public Labeled_Kind<NoteSlider>
{
public:
    LabelNoteSlider(const juce::String& name, int octave_offset);
    NoteSlider& inner() override { return m_note_slider; }
    void set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                       int colour_index, const juce::String& short_text) override;

    NoteSlider m_note_slider;
};

class LabelMultiCombo : public Labeled_Kind<MultiCombo>
{
public:
    explicit LabelMultiCombo(const juce::String& name);
    MultiCombo& inner() override { return m_combo; }

    MultiCombo m_combo;
};
class UIComponent_Section;

/** Captions for controls whose short names are destination-map keys ("mod_source"), not texts
    to read: each labelled control of `section` shows its parameter's label, or else the last
    element of the path with a capital first letter ("/mod_3/source" gives "Source"). */
void caption_by_label(UIComponent_Section& section);
} // namespace nep_gui
