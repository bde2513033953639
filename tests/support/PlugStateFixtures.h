#pragma once

// Application objects for the plug-in state and auto-save tests.
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "derid/DeridAudioProcessor.h"
#include "support/ManualClock.h"
#include "support/PresetFixtures.h"
#include "support/ProcessorAs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <memory>

namespace tonvane_test
{
/** The edition's processor built as a host of the given wrapper type would build it (start-up
    included). */
std::unique_ptr<nep_tv::Derid::AudioProcessor>
make_derid_processor_as(juce::AudioProcessor::WrapperType type);

/** The edition started in an empty home as a host of the given wrapper type starts it, with
    scripted dialogs, a stepped clock and its slot folder. */
struct Edition_Start : Fresh_Home
{
    explicit Edition_Start(
        juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
        : processor(make_derid_processor_as(type))
    {
    }

    ScriptedDialogs dialogs;
    ManualClock clock;
    std::unique_ptr<nep_tv::Derid::AudioProcessor> processor;
    nep_audio_app::AudioApp_Base& app = *processor->get_app();
    const juce::File folder = juce::File(app.get_storage_root()).getChildFile("patches");
};

/** An application object without processor over a small patch set of the fixture's patches,
    with its own test engine (start-up complete unless told otherwise), its ".properties" file
    and its storage root "Osterlit/Tonvane-Derid" under HOME's documents. Switch "new_auto_save"
    on, "has_performance_mode" on. */
class Small_App : public nep_audio_app::AudioApp_Base
{
public:
    Small_App(Preset_Fixture& fixture, int banks, int per_bank, bool startup_complete = true);
    ~Small_App() override;

    TestMIDIProcessor& engine() { return *test_engine; }
    juce::File root() const { return juce::File(storage_root); }
    juce::File patch_folder() const { return root().getChildFile("patches"); }
    juce::File slot_file(int i) const
    {
        return patch_folder().getChildFile("Patch_" + juce::String(i) + ".xml");
    }

private:
    TestMIDIProcessor* test_engine;
};

/** A processor around an application object whose main set has no temporary patch (so the host
    state holds no "current_state"), with a test engine whose port 0 remembers `port_name` and
    channel `channel`. Build it with `make_processor_as` for a wrapper type. */
class Bare_Processor : public nep_audio_app::AudioProcessor_Base
{
public:
    Bare_Processor(const juce::String& port_name, int channel);
};
} // namespace tonvane_test
