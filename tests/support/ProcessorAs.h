#pragma once

#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace tonvane_test
{
/** Builds a processor as a host of the given wrapper type would (the type is read in the
    processor's construction), then puts the process-wide type back. Returns once a first
    start's slot files are written, as a start long ago would have left them. */
template <typename Processor, typename... Args>
std::unique_ptr<Processor> make_processor_as(juce::AudioProcessor::WrapperType type, Args&&... args)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    auto p = std::make_unique<Processor>(std::forward<Args>(args)...);
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    if constexpr (std::is_base_of_v<nep_audio_app::AudioProcessor_Base, Processor>)
        if (auto* app = p->get_app())
            app->wait_for_slot_files();
    return p;
}
} // namespace tonvane_test
