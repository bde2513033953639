#include "gui/panels/LabeledControl.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"

namespace nep_gui
{
LabeledControl::LabeledControl(const juce::String& name) : UIComponent_Base(nullptr, name)
{
    m_label.setName(name);
    addChildComponent(m_label);
}

LabeledControl::~LabeledControl()
{
    stopTimer();
}

void LabeledControl::set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                                   int colour_index, const juce::String& short_text)
{
    m_pos = pos;
    m_label_width = label_width;
    m_colour_index = colour_index;
    m_has_label = m_label_visible = has_label;
    m_label.setVisible(has_label);
    if (pos == Pos::left_vertical)
        m_vertical_caption = true;

    if (has_label)
    {
        if (font_height != -1)
        {
            m_font_height = font_height;
            if (label_size == -1)
                label_size = font_height;
        }
        if (label_size != -1)
            m_label_size = label_size;
        m_label.setJustificationType(m_justification);
        if (colour_index == -1)
            m_label.setColour(juce::Label::textColourId, juce::Colours::white);
        else
            apply_caption_colour();
        m_label.setText(getName(), juce::dontSendNotification);
        m_label.setFont(juce::Font(panel_rules::limited_font_height((float) m_font_height)));
        m_label.setInterceptsMouseClicks(false, false);
        if (short_text.isNotEmpty())
            m_short_text = short_text;
    }
    resized();
}

void LabeledControl::apply_caption_colour()
{
    if (m_colour_index == -1)
        return;
    if (auto* app = get_app())
        if (auto* state = app->get_app_state())
            m_label.setColour(juce::Label::textColourId,
                              panel_rules::palette_entry(state->get_colours().list, m_colour_index));
}

void LabeledControl::set_label_visible(bool visible)
{
    m_label_visible = visible;
    m_label.setVisible(visible);
    resized();
}

void LabeledControl::ping()
{
    m_ping_level = 1.0f;
    repaint();
    startTimer(ping_interval_ms);
}

void LabeledControl::set_label_colour(juce::Colour colour)
{
    m_label.setColour(juce::Label::textColourId, colour);
    m_frame_colour = colour;
}

void LabeledControl::timerCallback()
{
    bool ended = false;
    m_ping_level = panel_rules::next_ping_level(m_ping_level, ended);
    if (ended)
        stopTimer();
    repaint();
}

void LabeledControl::lookAndFeelChanged()
{
    apply_caption_colour();
}

void LabeledControl::paint(juce::Graphics& g)
{
    if (m_show_frame)
    {
        auto colour = m_frame_colour;
        if (!isEnabled())
            colour = colour.withAlpha((juce::uint8) juce::roundToInt(colour.getAlpha() / 2.0f));
        g.setColour(colour);
        g.drawRect(getLocalBounds().toFloat(), 1.0f);
    }
}

void LabeledControl::paintOverChildren(juce::Graphics& g)
{
    if (m_ping_level <= 0.0f)
        return;
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) panel_rules::ping_alpha(m_ping_level)));
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

void LabeledControl::resized()
{
    const auto layout = panel_rules::caption_layout(m_pos, m_has_label && m_label_visible, getWidth(),
                                                    getHeight(), m_label_width, (int) m_label_size);
    if (m_has_label && m_label_visible)
        m_label.setBounds(layout.caption);
    if (auto* control = get_control())
        control->setBounds(layout.control);
}

void LabeledControl::handleCommandMessage(int id)
{
    m_label.setColour(juce::Label::backgroundColourId,
                      id != command_clean ? juce::Colour(0x80800080) : juce::Colour(0x00000000));
}

void LabeledControl::show_dirty(bool dirty)
{
    const int command = dirty ? command_dirty : command_clean;
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleCommandMessage(command);
    else
        postCommandMessage(command);
}

// The kinds ----------------------------------------------------------------------------------------

LabelSlider::LabelSlider(const juce::String& name, bool bipolar) : Labeled_Kind(name), m_slider(name, bipolar)
{
    addAndMakeVisible(m_slider);
}

void LabelSlider::set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                                int colour_index, const juce::String& short_text)
{
    LabeledControl::set_has_label(has_label, pos, label_width, label_size, font_height, colour_index,
                                  short_text);
    if (m_slider.getSliderStyle() == juce::Slider::LinearBarVertical)
        m_vertical_caption = true;
}

LabelNoteSlider::LabelNoteSlider(const juce::String& name, int octave_offset)
    : Labeled_Kind(name), m_note_slider(name, octave_offset)
{
    addAndMakeVisible(m_note_slider);
}

void LabelNoteSlider::set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                                    int colour_index, const juce::String& short_text)
{
    LabeledControl::set_has_label(has_label, pos, label_width, label_size, font_height, colour_index,
                                  short_text);
    if (m_note_slider.getSliderStyle() == juce::Slider::LinearBarVertical)
        m_vertical_caption = true;
}

LabelMultiCombo::LabelMultiCombo(const juce::String& name) : Labeled_Kind(name), m_combo(name)
{
    addAndMakeVisible(m_combo);
}
} // namespace nep_gui
