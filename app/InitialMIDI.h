#pragma once

#include <juce_core/juce_core.h>

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_audio_app
{
/** What the initial port opening needs to know of the edition and the settings. */
struct InitialMIDIConfig
{
    juce::StringArray default_names; // the edition's device names, in order of preference
    juce::String input_suffix, output_suffix;
    bool connect_midi_to_max = false; // talk to an external patching host instead of the synth
    bool control_input = false;       // port 2 offers every device except the synth
    bool verbose = false;             // "log_port_scan", or a beta build
};

/** Finds the synth and opens it on port 0: the remembered device first, then the default names.
    True when port 0 opened, or when the remembered device is absent (nothing is opened then).
    The output gets five attempts, one second (of the clock seam) apart. Message thread. */
bool open_initial_midi(nep_midi::MIDIProcessor& processor, const InitialMIDIConfig& config);
} // namespace nep_audio_app
