#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace nep_app
{
class Presets_Interface;
}

namespace nep_midi
{
/** Reads every slot of a patch set on a thread of its own, then calls its completion
    function (on that thread) unless it was asked to stop. */
class PresetLoaderTask : public juce::Thread
{
public:
    PresetLoaderTask(nep_app::Presets_Interface* set, std::function<void()> completion = {});
    ~PresetLoaderTask() override;

    /** Set before the thread starts; not changed while it runs. */
    void set_completion(std::function<void()> f) { completion = std::move(f); }
    nep_app::Presets_Interface* get_set() const { return set; }

    void run() override;

private:
    nep_app::Presets_Interface* set = nullptr; // not owned
    std::function<void()> completion;
};
} // namespace nep_midi
