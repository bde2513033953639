/*
 * Installs the process-wide state, then builds the application object and runs its start-up.
 */
#include "derid/DeridAudioProcessor.h"

#include "derid/DeridApp.h"
#include "derid/DeridAppState.h"

namespace nep_tv::Derid
{
AudioProcessor::AudioProcessor()
    : AudioProcessor([](AudioProcessor& p) { return std::make_unique<App>(&p, App::version_text); })
{
}

AudioProcessor::AudioProcessor(const std::function<std::unique_ptr<App>(AudioProcessor&)>& make_app)
{
    // The pointer is cleared before the delete, so code run by the old state's destructor finds no
    // instance instead of a half-destroyed one.
    if (auto* old = nep_app::AppState::m_p_instance)
    {
        nep_app::AppState::m_p_instance = nullptr;
        delete old;
    }
    nep_app::AppState::m_p_instance = new AppState(this);

    app = make_app(*this);
    init();
}
} // namespace nep_tv::Derid

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new nep_tv::Derid::AudioProcessor();
}
