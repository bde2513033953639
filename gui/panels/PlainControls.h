#pragma once

// Parameter-bound controls built on JUCE's own widgets. The section factory creates every
// control in one function (`UIComponent_Section::make_control`), so the widget classes can
// take their place there.
#include "gui/panels/UIComponent_Base.h"
#include "midi/params/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
using Control_Interface = nep_midi::Parameter::Control_Interface;

/** The mapping part of a bindable control: its parameter and whether it may be mapped. */
class Plain_Control
{
public:
    virtual ~Plain_Control() = default;
    virtual void set_param(nep_midi::Parameter* p) { m_param = p; }
    nep_midi::Parameter* get_param() const { return m_param; }
    virtual int get_min() const { return -1; }
    virtual int get_max() const { return -1; }

    /** What the control offers on its option press; empty: nothing. */
    juce::String m_option_text;
    /** The panel that owns the control (not owned). */
    juce::Component* m_owner = nullptr;
    bool m_can_map = true;

protected:
    nep_midi::Parameter* m_param = nullptr;
};

/** A slider. With an attached combo every set notifies, so the combo follows. */
class Plain_Slider : public juce::Slider, public Plain_Control, public Control_Interface
{
public:
    Plain_Slider(const juce::String& name, bool bipolar);

    void ci_show_step_auto(bool show) override { m_show_step_auto = show; }
    void ci_set_value(int value, bool notify) override;
    void ci_update_xy(Control_Interface*, int) override {}
    bool ci_can_map() const override { return m_can_map; }
    void ci_repaint() override { repaint(); }
    void ci_set_mapping_target(nep_app::Mapping_Interface*, nep_app::Mapping_Interface::MappingMode,
                               bool) override
    {
        repaint();
    }
    void ci_set_double_click(bool enabled, double value) override
    {
        setDoubleClickReturnValue(enabled, value);
    }
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool) override {}
    juce::Component* ci_get_real_control() override { return nullptr; }

    int get_min() const override { return (int) getMinimum(); }
    int get_max() const override { return (int) getMaximum(); }

    juce::String getTextFromValue(double value) override;

    /** Attaches a combo of `items` that follows the slider and sets it. */
    void set_has_combo(const juce::StringArray& items);

    bool m_bipolar = false;
    bool m_show_step_auto = false;
    bool m_has_combo = false;
    juce::StringArray m_value_texts; // text i shown for value i
    int m_display_kind = 0;
    int m_display_a = -1;
    int m_display_b = -1;
    std::unique_ptr<juce::ComboBox> m_combo;

    void resized() override;
    void valueChanged() override;
};

/** A slider whose value is a note number. */
class Plain_Note_Slider : public Plain_Slider
{
public:
    Plain_Note_Slider(const juce::String& name, int setting);
    juce::String getTextFromValue(double value) override;
    int m_setting = 0;
};

/** A combo box whose item i stands for value i. */
class Plain_Combo : public juce::ComboBox, public Plain_Control, public Control_Interface
{
public:
    explicit Plain_Combo(const juce::String& name) : juce::ComboBox(name) {}

    void ci_show_step_auto(bool) override {}
    void ci_set_value(int value, bool notify) override;
    void ci_update_xy(Control_Interface*, int) override {}
    bool ci_can_map() const override { return m_can_map; }
    void ci_repaint() override { repaint(); }
    void ci_set_mapping_target(nep_app::Mapping_Interface*, nep_app::Mapping_Interface::MappingMode,
                               bool) override
    {
    }
    void ci_set_double_click(bool, double) override {}
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool) override {}
    juce::Component* ci_get_real_control() override { return nullptr; }

    int get_min() const override { return 0; }
    int get_max() const override { return getNumItems() - 1; }

    /** The caption height: the labelled control's caption size inside one, else 0. */
    int get_label_h() const;

    /** Height of the box that opens the pop-up; -1 the component height. */
    int m_box_height = -1;
};

/** A text button; as a toggle it shows text 0 when off and text 1 when on. */
class Plain_Button : public juce::TextButton, public Plain_Control, public Control_Interface
{
public:
    explicit Plain_Button(const juce::String& name) : juce::TextButton(name) {}

    void ci_show_step_auto(bool) override {}
    void ci_set_value(int value, bool notify) override;
    void ci_update_xy(Control_Interface*, int) override {}
    bool ci_can_map() const override { return m_can_map; }
    void ci_repaint() override { repaint(); }
    void ci_set_mapping_target(nep_app::Mapping_Interface*, nep_app::Mapping_Interface::MappingMode,
                               bool) override
    {
    }
    void ci_set_double_click(bool, double) override {}
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool) override {}
    juce::Component* ci_get_real_control() override { return nullptr; }

    void set_toggle(const juce::StringArray& texts);
    /** Own colour, on colour and on-text colour (the section and radio colouring). */
    void set_on_colour(juce::Colour colour);
    /** The four button colours with the off colour darkened by `factor`. */
    void set_colour(juce::Colour colour, float factor);

    /** Font size override; -1 the look-and-feel's. */
    int m_font_size = -1;
    juce::Colour m_own_colour{ 0 };
    juce::StringArray m_toggle_texts;

    void buttonStateChanged() override;
    void clicked() override;
};

/** An editable text. */
class Plain_Label : public juce::Label, public Plain_Control
{
public:
    explicit Plain_Label(const juce::String& name) : juce::Label(name, name) {}
};

/** A group of buttons of which one is on; a hidden slider holds the group's value. It binds
    itself and passes a click on as its own `control_moved`. */
class Plain_Radio : public UIComponent_Base,
                    public Plain_Control,
                    public Control_Interface,
                    public juce::Button::Listener
{
public:
    explicit Plain_Radio(const juce::String& name);
    ~Plain_Radio() override;

    void ci_show_step_auto(bool) override {}
    void ci_set_value(int value, bool notify) override;
    void ci_update_xy(Control_Interface*, int) override {}
    bool ci_can_map() const override { return m_value_slider.m_can_map; }
    void ci_repaint() override { repaint(); }
    void ci_set_mapping_target(nep_app::Mapping_Interface*, nep_app::Mapping_Interface::MappingMode,
                               bool) override
    {
    }
    void ci_set_double_click(bool, double) override {}
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool) override {}
    juce::Component* ci_get_real_control() override { return &m_value_slider; }

    void set_param(nep_midi::Parameter* p) override
    {
        m_param = p;
        m_index = p != nullptr ? p->index : -1;
    }

    /** Passes the change on to the owning panel. */
    bool control_changed(int a, int b) override;

    void add_button(const juce::String& text, int font_size);
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics&) override {}
    void resized() override;

    Plain_Slider m_value_slider{ "Radio_Hidden", false };
    juce::Label m_caption{ "Label" };
    juce::OwnedArray<Plain_Button> m_buttons;
    std::vector<std::vector<float>> m_rows;
    std::vector<float> m_row_sizes;
    bool m_vertical = false;
    bool m_has_caption = false;
    int m_caption_height = 14;
    int m_index = -1;
};
} // namespace nep_gui
