#pragma once

// The performance mixer: a row of channels, each with a level slider, pan, reverb and delay
// controls, a mute button and optional custom knobs. Its controls are bound to no parameter;
// the mixer lays out and paints its widgets and mirrors Mute to a linked button. The edition's
// window builds one and the window's base owns it. Message thread only.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"

namespace nep_gui
{
class PerformanceMixer;

/** The description of a mixer, copied into it. */
struct PerformanceMixer_Options
{
    bool labelled = true; // Pan, Reverb and Delay show their labels (desktop and tablet)
    int custom_count = 0; // custom knobs per channel
    int level_min = 0, level_max = 127;
    juce::StringArray channel_names;
};

class PerformanceMixer_Channel : public UIComponent_Base, public juce::Button::Listener
{
public:
    static constexpr const char* component_name = "PerformanceMixer_Channel";

    PerformanceMixer_Channel(PerformanceMixer& owner, const PerformanceMixer_Options& options, int index);
    ~PerformanceMixer_Channel() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* b) override;
    /** A button whose toggle state mirrors Mute; null: none. */
    void set_linked_button(juce::Button* b);

    PerformanceMixer& owner;
    const PerformanceMixer_Options* options;
    const int index;
    MyLabel label{ "Label", nullptr };
    MySlider level{ "Level" };
    MySlider pan{ "Pan", true };
    MySlider reverb{ "Reverb" };
    MySlider delay{ "Delay" };
    MyTextButton mute{ "Mute", nullptr };
    juce::OwnedArray<MySlider> custom_knobs;

private:
    juce::Component::SafePointer<juce::Button> linked;
};

class PerformanceMixer : public UIComponent_Base
{
public:
    static constexpr const char* component_name = "PerformanceMixer";
    static constexpr juce::uint32 dark_fill = 0xff202020; // skin 3
    static constexpr int skin_dark = 3;

    PerformanceMixer(const PerformanceMixer_Options& options, int channels);

    void paint(juce::Graphics& g) override;
    void resized() override;

    PerformanceMixer_Options options;
    juce::OwnedArray<PerformanceMixer_Channel> channels;
};
} // namespace nep_gui
