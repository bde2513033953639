#pragma once

// The morph panel of the sub panel, in its least form: the exclude button that switches the
// morph-exclusion mode, and the listener that hears it. The morph bar and the patch selectors
// join it later.
#include "gui/perform/RandControls.h"

namespace nep_gui
{
/** Message thread only. */
class MorphControls : public UIComponent_Base, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void exclude_morph(bool on) = 0;
    };

    static constexpr const char* component_name = "MorphControls";

    MorphControls();
    ~MorphControls() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    void buttonClicked(juce::Button* b) override;
    void paint(juce::Graphics&) override {}
    void resized() override;

    juce::TextButton exclude_button{ "Exclude Morph" };

private:
    juce::ListenerList<Listener> listeners;
};
} // namespace nep_gui
