#pragma once

// The text button of every panel: bound toggle, modifier texts, option cycler, shared pulse,
// drag-and-drop, assignment mode, mapping menu and long press.
#include "gui/widgets/UIControl.h"
#include "gui/widgets/XYSource.h"

namespace nep_gui
{
class MyTextButton : public juce::TextButton, public UIControl, public Touch_Base, public XYSource_Interface
{
public:
    /** `kind` values. */
    static constexpr int kind_button = 0;
    static constexpr int kind_pad = 1; // a pad of the on-screen keyboard

    static constexpr int pulse_timer = 1;
    static constexpr int pulse_period_ms = 100;
    static constexpr float pulse_rise = 0.1f;
    static constexpr float pulse_fall = 0.35f;

    /** Command messages: white text, or half-transparent purple text. */
    static constexpr int command_text_white = 0;
    static constexpr int command_text_purple = 1;

    MyTextButton(const juce::String& name, Touch_Base::Listener* listener);
    MyTextButton(const juce::String& name, const juce::String& short_text, Touch_Base::Listener* listener);
    ~MyTextButton() override;

    /** Saved colour; on colour with its contrasting text; off colour = RGB x 5/9 with its
        contrasting text. */
    void set_colour(const juce::Colour& colour, bool = false, bool = false, float = 0.0f);

    /** Turns the button into an option cycler. */
    void set_options(const juce::StringArray& new_options, std::function<void(int)> callback,
                     bool use_saved_colour, std::function<bool(bool)> enable_test);

    /** A two-text toggle: the text follows the toggle state. */
    void set_toggle(bool toggles, const juce::StringArray& texts);

    void update_label(int index);

    void pulse(bool on, juce::Colour colour, float level, float = 0.0f);

    /** The text for the held keys (desktop form). */
    juce::String modifier_text(const juce::ModifierKeys& mods) const;

    /** The pulse alpha byte of `level` x `value`. */
    static juce::uint8 pulse_alpha(float level, float value);

    // Shared pulse state.
    static juce::Array<MyTextButton*> m_timer_callbacks;
    static bool m_master_timer;
    static float m_pulse_val;
    static bool m_pulse_inc;
    /** One step of the shared pulse (what the master's timer does every period). */
    static void pulse_step();

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void handleCommandMessage(int id) override;
    void buttonStateChanged() override {}
    void timerCallback(int id) override;
    void set_mapping_target_selected(bool selected) override;

    void ci_set_value(int value, bool notify) override;
    void ci_update_xy(nep_midi::Parameter::Control_Interface* control, int value) override
    {
        UIControl::ci_update_xy(control, value);
    }

    juce::String base_text;
    juce::String shift_text, command_text, shift_command_text;
    juce::String drag_description;
    int kind = kind_button;
    bool selector = false;
    int font_size = -1;
    int lr_indent = -1;
    int tb_indent = -1;
    juce::String momentary_option;
    bool press_consumed = false;
    /** The parameter of the control this button is one choice of (a radio group), or null. */
    nep_midi::Parameter* parent_param() const;
    bool panel_flag = false;
    bool joins_selector_group = true;
    bool skin_flags[2] = { false, false };
    juce::Colour pulse_colour = juce::Colours::white;
    float pulse_level = 0.8f;
    bool pulsing = false;
    juce::StringArray toggle_texts;
    int option_index = 0;
    std::function<void(int)> option_callback;
    std::function<void(bool)> press_callback;
    juce::Colour saved_colour = juce::Colours::transparentBlack;
    bool pulse_master = false;
    juce::Point<float> press_position;
    juce::String shift_option_text;

private:
    void show(const juce::String& t);
    void apply_pulse_colour();
};
} // namespace nep_gui
