#pragma once

#include "app/AudioProcessor_Base.h"

#include <functional>
#include <memory>

namespace nep_tv::Derid
{
class App;

/** The edition's audio processor: installs the process-wide state and builds the
    application object. */
class AudioProcessor : public nep_audio_app::AudioProcessor_Base
{
public:
    AudioProcessor();

protected:
    /** For an edition built on this one: `make_app` builds its application object, after the
        process-wide state is installed and before the start-up runs. */
    explicit AudioProcessor(const std::function<std::unique_ptr<App>(AudioProcessor&)>& make_app);
};
} // namespace nep_tv::Derid
