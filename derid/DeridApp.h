#pragma once

#include "app/AudioApp_Base.h"

namespace nep_tv::Derid
{
/** The edition's application object and composition root. */
class App : public nep_audio_app::AudioApp_Base
{
public:
    static constexpr const char* version_text = "2.1.1";

    App(nep_audio_app::AudioProcessor_Base* processor, const juce::String& version);
    ~App() override;

    void init_app(bool) override;
};
} // namespace nep_tv::Derid
