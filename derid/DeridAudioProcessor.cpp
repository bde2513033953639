#include "derid/DeridAudioProcessor.h"

#include "derid/DeridApp.h"
#include "derid/DeridAppState.h"

namespace nep_tv::Derid
{
AudioProcessor::AudioProcessor()
{
    if (auto* old = nep_app::AppState::m_p_instance)
    {
        nep_app::AppState::m_p_instance = nullptr;
        delete old;
    }
    nep_app::AppState::m_p_instance = new AppState(this);

    app = std::make_unique<App>(this, App::version_text);
    init();
}
} // namespace nep_tv::Derid

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new nep_tv::Derid::AudioProcessor();
}
