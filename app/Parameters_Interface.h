#pragma once

#include "app/Parameter_Interface.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nep_app
{
/** The parameter collection as the application and the GUI see it. It listens to the audio
    processor for host parameter changes. */
class Parameters_Interface : public juce::AudioProcessorListener
{
public:
    /** Recomputes whether any parameter differs from the loaded patch; with `notify` the
        collection's listeners hear of it. `changed` is the parameter that caused it, or null. */
    virtual bool update_dirty_state(bool notify, Parameter_Interface* changed) = 0;

    /** Re-marks every bound control as dirty or clean. */
    virtual void refresh_dirty() = 0;

    virtual bool is_dirty() const = 0;
    virtual void set_bank_num(int bank) = 0;
};
} // namespace nep_app
