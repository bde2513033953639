#pragma once

// The base of the performance panels (custom controls, XY pads): each maps parameters of the
// engine's collection. The performance views grow these classes. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_midi
{
class MIDIProcessor;
class Parameter;
class Parameters;
} // namespace nep_midi

namespace nep_gui
{
class MainGUI_Base;

class Perform_Panel : public juce::Component
{
public:
    using juce::Component::Component;

    /** Takes the engine's parameter collection; a null engine keeps the one set. */
    void init(MainGUI_Base* window, nep_midi::MIDIProcessor* engine);
    /** The collection whose parameters the panel maps. */
    void set_parameters(nep_midi::Parameters* params) { parameters = params; }

protected:
    nep_midi::Parameters* parameters = nullptr; // not owned
};
} // namespace nep_gui
