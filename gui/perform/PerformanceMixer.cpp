/*
 * Builds a row of mixer channels, each with a vertical level bar beside a column of rotary knobs
 * and a mute button. The mixer passes its options to the channels, which keep a pointer to them,
 * so the options must outlive the channels. A channel's mute button can be linked to a button
 * elsewhere, and the two then follow each other. Both layouts are rebuilt from flex boxes on each
 * resize.
 */
#include "gui/perform/PerformanceMixer.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
namespace
{
constexpr int label_font = 20;
constexpr float margin_wide = 5.0f, margin_phone = 2.0f;
} // namespace

PerformanceMixer_Channel::PerformanceMixer_Channel(PerformanceMixer& mixer, const PerformanceMixer_Options& o,
                                                   int i)
    : UIComponent_Base(nullptr, component_name), owner(mixer), options(&o), index(i)
{
    // There may be fewer names than channels, and the remaining channels get an empty label.
    label.setText(i < o.channel_names.size() ? o.channel_names[i] : juce::String(),
                  juce::dontSendNotification);
    label.setFont(juce::Font((float) label_font));
    label.setJustificationType(juce::Justification::centred);
    level.setRange(o.level_min, o.level_max, 1.0);
    level.setSliderStyle(juce::Slider::LinearBarVertical);
    level.setTextBoxStyle(juce::Slider::NoTextBox, true, 80, 20);
    const bool labels = o.labelled && !nep_app::AppState::m_phone;
    for (auto* s : { &pan, &reverb, &delay })
    {
        s->setSliderStyle(juce::Slider::RotaryVerticalDrag);
        s->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        if (labels)
            s->set_has_label(true, -1, s->getName());
    }
    // The button flips its own state before its listeners are called, so buttonClicked reads the
    // new state.
    mute.setClickingTogglesState(true);
    mute.addListener(this);
    for (int k = 0; k < o.custom_count; ++k)
    {
        auto* knob = custom_knobs.add(new MySlider("custom_" + juce::String(k)));
        knob->setSliderStyle(juce::Slider::RotaryVerticalDrag);
        knob->setEnabled(false);
    }
    for (juce::Component* c :
         { (juce::Component*) &label, (juce::Component*) &level, (juce::Component*) &pan,
           (juce::Component*) &reverb, (juce::Component*) &delay, (juce::Component*) &mute })
        addAndMakeVisible(c);
    for (auto* k : custom_knobs)
        addAndMakeVisible(k);
}

PerformanceMixer_Channel::~PerformanceMixer_Channel()
{
    mute.removeListener(this);
    // A linked button can outlive this channel and would otherwise go on calling a deleted
    // listener.
    set_linked_button(nullptr);
}

void PerformanceMixer_Channel::set_linked_button(juce::Button* b)
{
    // The old button is released first, so linking the same one twice still leaves a single
    // registration. Null only unlinks. The states are not matched here, only at the next click.
    if (linked != nullptr)
        linked->removeListener(this);
    linked = b;
    if (b != nullptr)
        b->addListener(this);
}

void PerformanceMixer_Channel::buttonClicked(juce::Button* b)
{
    if (b == &mute)
    {
        // The synchronous notification runs the linked button's own listeners, this channel among
        // them. That nested call only sets mute to the state it already has, silently, so the
        // exchange ends there.
        if (linked != nullptr)
            linked->setToggleState(mute.getToggleState(), juce::sendNotificationSync);
    }
    else if (b == linked.getComponent())
        mute.setToggleState(b->getToggleState(), juce::dontSendNotification);
}

void PerformanceMixer_Channel::resized()
{
    const bool touch = nep_app::AppState::touch_form();
    auto area = getLocalBounds();
    // The label row is as high as the performance page's top inset, which stays 0.
    if (label.isVisible())
        label.setBounds(area.removeFromTop(0));
    juce::FlexBox row;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    const float gap = touch ? 1.0f : 3.0f;
    // Only visible parts become flex items, so the others share the height of a hidden one.
    for (juce::Component* c : { (juce::Component*) &pan, (juce::Component*) &reverb,
                                (juce::Component*) &delay, (juce::Component*) &mute })
        if (c->isVisible())
            column.items.add(juce::FlexItem(*c).withFlex(1.0f).withMargin({ gap, 0, 0, 0 }));
    for (auto* k : custom_knobs)
        if (k->isVisible())
            column.items.add(juce::FlexItem(*k).withFlex(1.0f).withMargin({ gap, 0, 0, 0 }));
    if (level.isVisible())
        row.items.add(juce::FlexItem(level).withFlex(touch ? 0.4f : 0.5f).withMargin({ 0, gap, 0, 0 }));
    // The flex item keeps a pointer to column, which therefore has to stay alive until
    // performLayout has run.
    row.items.add(juce::FlexItem(column).withFlex(touch ? 0.6f : 0.5f));
    row.performLayout(area.toFloat());
}

PerformanceMixer::PerformanceMixer(const PerformanceMixer_Options& o, int count)
    : UIComponent_Base(nullptr, component_name), options(o)
{
    for (int i = 0; i < count; ++i)
        addAndMakeVisible(channels.add(new PerformanceMixer_Channel(*this, options, i)));
}

void PerformanceMixer::paint(juce::Graphics& g)
{
    auto* engine = get_midi_proc();
    const bool dark = engine != nullptr && engine->get_settings().skin == skin_dark;
    // Outside the dark skin, or without an engine, the fill is fully transparent and whatever lies
    // behind shows through.
    g.fillAll(dark ? juce::Colour(dark_fill) : juce::Colours::transparentBlack);
}

void PerformanceMixer::resized()
{
    juce::FlexBox row;
    const float margin = nep_app::AppState::m_phone ? margin_phone : margin_wide;
    // Channels share the width equally, and the last one has a right margin too. Four channels in
    // 420 pixels with a margin of 5 are 100 wide each.
    for (auto* c : channels)
        row.items.add(juce::FlexItem(*c).withFlex(1.0f).withMargin({ 0, margin, 0, 0 }));
    row.performLayout(getLocalBounds().toFloat());
}
} // namespace nep_gui
