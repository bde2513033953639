/*
 * Builds application objects for tests: the full edition's processor under a chosen wrapper type,
 * an application without a processor over a fixture's patches, and a processor around a minimal
 * application. Both small applications hand a test engine to their base and initialise it before
 * setting anything on it.
 */
#include "support/PlugStateFixtures.h"

#include "app/UserFolders.h"
#include "midi/engine/MIDIPort.h"

namespace tonvane_test
{
namespace
{
// The switches are set before the state is handed over, so they already hold when the
// AudioApp_Base constructor receives it.
std::unique_ptr<nep_app::AppState> small_state()
{
    auto state = std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid");
    state->set_switch("new_auto_save", true);
    state->set_switch("has_performance_mode", true);
    return state;
}
} // namespace

std::unique_ptr<nep_tv::Derid::AudioProcessor> make_derid_processor_as(juce::AudioProcessor::WrapperType type)
{
    return make_processor_as<nep_tv::Derid::AudioProcessor>(type);
}

Small_App::Small_App(Preset_Fixture& fixture, int banks, int per_bank, bool startup_complete)
    : AudioApp_Base(nullptr, "1.0", fixture.make_set(banks, per_bank), small_state())
{
    test_engine = new TestMIDIProcessor(this);
    set_midi_proc(test_engine);
    test_engine->init();
    if (startup_complete)
        test_engine->set_startup_complete();
    separate_patch_files = true;
    storage_root =
        nep_app::UserFolders::maker_folder().getChildFile(get_properties_file_name(false)).getFullPathName();
    // The storage options have to be in place before getUserSettings(), which opens the settings
    // file according to them.
    main_properties.setStorageParameters(
        properties_options(get_properties_file_name(false), properties_suffix));
    app_state->load_settings(main_properties.getUserSettings());
}

Small_App::~Small_App()
{
    // The patches of the set belong to the fixture's engine; the set goes first.
    presets_in_use = nullptr;
    // The base class destructor runs after this body and finds neither pointer leading to the set.
    presets.reset();
}

namespace
{
class Bare_App : public nep_audio_app::AudioApp_Base
{
public:
    Bare_App(nep_audio_app::AudioProcessor_Base* p, const juce::String& port_name, int channel)
        : AudioApp_Base(p, "1.0",
                        std::make_unique<nep_midi::Presets>("DeridPatches", "Patch", "Patches", 4, 1, 1, -1),
                        std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"))
    {
        auto* engine = new TestMIDIProcessor(this);
        set_midi_proc(engine);
        engine->init();
        engine->set_startup_complete();
        auto* port = engine->get_port(nep_midi::MIDIProcessor::synth_port);
        port->set_user_port(port_name);
        port->set_default_channel(channel);
    }
};
} // namespace

Bare_Processor::Bare_Processor(const juce::String& port_name, int channel)
{
    // The application receives this processor while its constructor is still running; the
    // AudioProcessor_Base part is complete by then.
    app = std::make_unique<Bare_App>(this, port_name, channel);
}
} // namespace tonvane_test
