#pragma once

#include <juce_core/juce_core.h>

namespace nep_app
{
/** One synth parameter as the GUI sees it. */
class Parameter_Interface
{
public:
    virtual ~Parameter_Interface() = default;

    /** The display name (the shortened path, such as "/osc1/type"). */
    virtual juce::String get_name() const = 0;

    /** The panel section: part x 100 + section; -1 for none. */
    virtual int get_ui_section() const = 0;

    /** True while the latest value came from the MIDI input and its hold-off has not passed. */
    virtual bool is_update_from_midi() const = 0;

    /** True when the latest value came from the plug-in host. */
    virtual bool is_update_from_host() const = 0;
};
} // namespace nep_app
