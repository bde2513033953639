#include "midi/files/PresetLoaderTask.h"

#include "app/Preset_Interface.h"

namespace nep_midi
{
PresetLoaderTask::PresetLoaderTask(nep_app::Presets_Interface* s, std::function<void()> f)
    : juce::Thread("Load Presets"), set(s), completion(std::move(f))
{
}

PresetLoaderTask::~PresetLoaderTask()
{
    stopThread(1000);
    completion = nullptr;
}

void PresetLoaderTask::run()
{
    if (set != nullptr)
        for (int i = 0; i < set->size(); ++i)
        {
            if (threadShouldExit())
                return;
            set->get(i, false, true, true);
        }
    if (!threadShouldExit() && completion)
        completion();
}
} // namespace nep_midi
