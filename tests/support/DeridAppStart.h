#pragma once

// Starting the whole Vurarazevi application object in a test, with HOME in the test's folder.
#include "derid/DeridApp.h"
#include "derid/DeridAppState.h"
#include "derid/DeridAudioProcessor.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace nep_midi
{
class MIDIProcessor;
}

namespace tonvane_test
{
/** The edition's processor as the standalone holder builds it (start-up included). Here and in
    `start_without_processor` the first start's one-time notices count as shown already; a test
    of a notice clears its setting. Both return once a first start's slot files are written, as
    a start long ago would have left them. */
std::unique_ptr<nep_tv::Derid::AudioProcessor> start_standalone();

/** The processor's application object. */
nep_tv::Derid::App& app_of(nep_tv::Derid::AudioProcessor& processor);

/** Writes settings into the ".properties" file that the next start reads. */
void write_settings(std::initializer_list<std::pair<const char*, juce::var>> values);
void write_settings(const std::vector<std::pair<juce::String, juce::var>>& values);

/** The messages of the log file, without their time stamps. */
juce::StringArray log_messages();

/** A process-wide edition state for an application object started without a processor;
    restores the previous one when it goes. */
struct Global_Derid_State
{
    Global_Derid_State();
    ~Global_Derid_State();
    nep_tv::Derid::AppState state{ nullptr };
    nep_app::AppState* previous;
};

/** An application object without a processor, started; `os2` is its firmware switch and
    `switches_on` further switches of its own state that are turned on. */
std::unique_ptr<nep_tv::Derid::App>
start_without_processor(bool os2, std::initializer_list<const char*> switches_on = {});

/** A 14-bit NRPN on channel 1 as the synth sends it, through the engine's host input path. */
void send_nrpn(nep_midi::MIDIProcessor& engine, int msb, int lsb, int value);
} // namespace tonvane_test
