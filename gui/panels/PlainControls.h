#pragma once

// The plain text button of the section title strip, the selector row and the page buttons.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/QuietControlInterface.h"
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

/** A text button; as a toggle it shows text 0 when off and text 1 when on. */
class Plain_Button : public juce::TextButton, public Plain_Control, public Quiet_Control_Interface
{
public:
    explicit Plain_Button(const juce::String& name) : juce::TextButton(name) {}

    void ci_set_value(int value, bool notify) override;
    bool ci_can_map() const override { return m_can_map; }
    void ci_repaint() override { repaint(); }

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

} // namespace nep_gui
