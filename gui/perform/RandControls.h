#pragma once

// The randomise panel of the sub panel, in its least form: the exclude button that switches the
// randomise-exclusion mode, and the listener that hears it. The mode, amounts and source
// controls join it later.
#include "app/Mapping_Interface.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyTextButton.h"

namespace nep_midi
{
class Parameters;
}

namespace nep_gui
{
class MainGUI_Base;

/** Switches the collection's exclusion mode of `mode` on or off and marks the window's section
    titles that can be clicked. Shared by the randomise and morph panels. */
void set_exclusion_mode(nep_midi::Parameters* params, MainGUI_Base* window, bool on,
                        nep_app::Mapping_Interface::MappingMode mode);

/** Message thread only. */
class RandControls : public UIComponent_Base, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void exclude_rand(bool on) = 0;
    };

    static constexpr const char* component_name = "RandControls";

    RandControls();
    ~RandControls() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** Randomises section `section` of `params` (or the parameters whose names contain
        `filter`) with the panel's settings, keeping an undo step; `all` lets every parameter
        change, else only the dials. Until the panel has settings of its own: the model's
        defaults (absolute, every section in the randomise set). */
    static void do_rand(nep_midi::Parameters& params, int section, const juce::String& filter, bool all,
                        bool notify);

    void buttonClicked(juce::Button* b) override;
    void paint(juce::Graphics&) override {}
    void resized() override;

    MyTextButton exclude_button{ "Exclude Rand", nullptr };

private:
    juce::ListenerList<Listener> listeners;
    // The panels alive; the sections' randomise hook is installed while there is one.
    static int live_panels;
};
} // namespace nep_gui
