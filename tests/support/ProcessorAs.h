#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

namespace tonvane_test
{
/** Builds a processor as a host of the given wrapper type would (the type is read in the
    processor's construction), then puts the process-wide type back. */
template <typename Processor, typename... Args>
std::unique_ptr<Processor> make_processor_as(juce::AudioProcessor::WrapperType type, Args&&... args)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    auto p = std::make_unique<Processor>(std::forward<Args>(args)...);
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return p;
}
} // namespace tonvane_test
