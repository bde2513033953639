#include "derid/DeridApp.h"

#include "derid/DeridAppState.h"

namespace nep_tv::Derid
{
App::App(nep_audio_app::AudioProcessor_Base* processor, const juce::String& v)
    : nep_audio_app::AudioApp_Base(processor, v, std::make_unique<AppState>(processor))
{
}

App::~App() = default;

void App::init_app(bool)
{
    version = get_app_version();
    complete_synth_setup(true);
}
} // namespace nep_tv::Derid
