#pragma once

#include "app/AudioProcessor_Base.h"

namespace nep_tv::Derid
{
/** The edition's audio processor: installs the process-wide state and builds the
    application object. */
class AudioProcessor : public nep_audio_app::AudioProcessor_Base
{
public:
    AudioProcessor();
};
} // namespace nep_tv::Derid
