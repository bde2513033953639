// Times the auto-save of the edition's main set through the application object: one changed
// slot (the usual trigger) and all 1,024 slots. HOME points at a fresh temporary folder.
// Prints milliseconds per call.
#include "app/AudioApp_Base.h"
#include "derid/DeridAudioProcessor.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/ScriptedDialogs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main()
{
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("autosave_bench", "");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce_init;
    using bench_clock = std::chrono::steady_clock;
    const auto ms_since = [](bench_clock::time_point t0) {
        return std::chrono::duration<double, std::milli>(bench_clock::now() - t0).count();
    };
    {
        tonvane_test::ScriptedDialogs dialogs;
        auto t0 = bench_clock::now();
        nep_tv::Derid::AudioProcessor processor;
        std::printf("first start (writes every slot file): %.1f ms\n", ms_since(t0));
        auto& app = *processor.get_app();

        constexpr int rounds = 200;
        t0 = bench_clock::now();
        for (int i = 0; i < rounds; ++i)
        {
            app.get_presets()->get(5, false, true, false)->set_name("Changed " + juce::String(i), false);
            app.do_auto_save_new(5, false, true, false);
        }
        std::printf("one slot:  %.3f ms per save\n", ms_since(t0) / rounds);

        t0 = bench_clock::now();
        app.do_auto_save_new(-1, false, true, false);
        std::printf("all slots: %.1f ms per save\n", ms_since(t0));
    }
    home.deleteRecursively();
    return 0;
}
