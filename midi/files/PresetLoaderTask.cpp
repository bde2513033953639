#include "midi/files/PresetLoaderTask.h"

#include "app/Preset_Interface.h"
#include "midi/files/KeptAsideNotice.h"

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
    // Damaged files of the whole pass are told in one message, when the pass ends.
    Kept_Aside_Notice::hold(Kept_Aside_Notice::Kind::patches);
    if (set != nullptr)
        for (int i = 0; i < set->size() && !threadShouldExit(); ++i)
            set->get(i, false, true, true);
    Kept_Aside_Notice::release(Kept_Aside_Notice::Kind::patches);
    if (!threadShouldExit() && completion)
        completion();
}
} // namespace nep_midi
