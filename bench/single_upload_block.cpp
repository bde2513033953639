// How long the message thread stays blocked while one patch goes to the synth emulator over a
// DIN-speed cable (31,250 baud), in real time:
//  - a single upload from the patch panel (confirmation answered at once);
//  - a load that sends the patch to the synth's edit slot (the window's patch send);
//  - for comparison, the same send made directly on the message thread.
// A 1 ms timer on the message thread records the longest gap between its calls; the block is
// that gap less the timer's period. Goal: under 50 ms for the first two.
//
//   single_upload_block
#include "derid/DeridApp.h"
#include "derid/DeridAudioProcessor.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BulkPresetTask.h"
#include "gui/patches/Presets_UI.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/ScriptedDialogs.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
using Clock = std::chrono::steady_clock;
using tonvane_test::SynthEmulator;

constexpr int timer_period_ms = 1;

/** Records the longest gap between calls of a 1 ms timer on the message thread. */
struct Gap_Meter : juce::Timer
{
    Gap_Meter() { startTimer(timer_period_ms); }
    ~Gap_Meter() override { stopTimer(); }
    void timerCallback() override
    {
        const auto now = Clock::now();
        if (started)
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        started = true;
    }
    double block_ms() const { return std::max(0.0, longest - timer_period_ms); }
    Clock::time_point last;
    bool started = false;
    double longest = 0;
};

struct Figures
{
    double block_ms = 0;
    double seconds = 0;
    bool ok = false;
};

/** Pumps the loop until `done` holds (at most `limit_s` seconds) while the meter runs. */
Figures measure(const std::function<void()>& start, const std::function<bool()>& done, double limit_s = 30)
{
    Gap_Meter meter;
    auto* mm = juce::MessageManager::getInstance();
    mm->runDispatchLoopUntil(20);
    const auto t0 = Clock::now();
    start();
    Figures f;
    while (std::chrono::duration<double>(Clock::now() - t0).count() < limit_s)
    {
        mm->runDispatchLoopUntil(2);
        if (done())
        {
            f.ok = true;
            break;
        }
    }
    f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    mm->runDispatchLoopUntil(5);
    f.block_ms = meter.block_ms();
    return f;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-34s longest block %8.1f ms, transfer %6.2f s%s\n", what, f.block_ms, f.seconds,
                f.ok ? "" : " (did not finish)");
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    tonvane_test::TestHome home;

    tonvane_test::FakeMIDIDevices devices;
    auto& device = devices.add_device("VURARAZEVI DR");
    SynthEmulator synth(SynthEmulator::Timebase::real_time);
    synth.set_output([&device](const SynthEmulator::Bytes& m) {
        device.inject(juce::MidiMessage(m.data(), (int) m.size()));
    });
    device.set_responder([&synth](const juce::MidiMessage& m) {
        synth.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
    });

    tonvane_test::ScriptedDialogs dialogs;
    auto processor = tonvane_test::start_standalone();
    auto& app = tonvane_test::app_of(*processor);
    auto* engine = app.get_derid_midi();
    auto& sysex = engine->get_sysex();
    auto* mm = juce::MessageManager::getInstance();
    for (int i = 0; i < 500 && sysex.pending.load() > 0; ++i)
        mm->runDispatchLoopUntil(10);
    synth.set_link(SynthEmulator::Link::din_cable());

    auto* state = app.get_app_state();
    state->set_setting(nep_gui::Presets_UI::upload_notice_setting, true, false);
    state->set_setting("show_sub_panel", false, false);
    nep_gui::MainGUI_Base window(&app, {}, "Bench");
    window.setSize(1000, 700);
    nep_gui::Presets_UI panel(app.get_presets());
    window.addAndMakeVisible(panel);
    panel.setBounds(0, 0, 300, 200);
    panel.set_presets(nullptr, true, app.get_presets(), 0, nep_gui::Presets_UI::Options());
    mm->runDispatchLoopUntil(50);

    const int uploads_before = synth.stats().uploads;
    const auto upload = measure(
        [&] {
            dialogs.push_button(0);
            panel.upload_patch(false, 5, -1, 2, {});
        },
        [&] { return synth.stats().uploads > uploads_before && !nep_gui::BulkPresetTask::is_active(); });
    print("single upload (panel):", upload);

    auto* temp = app.get_presets()->get_temp_preset(0);
    temp->to_sysex(false, false);
    const auto queued = measure([&] { engine->send_preset_sysex_later(temp->get_sysex_buf(), -1, -1); },
                                [&] { return !engine->is_sending(); });
    print("load send (off the message thread):", queued);

    const auto direct =
        measure([&] { engine->send_preset_sysex(temp->get_sysex_buf(), -1, -1); }, [] { return true; });
    print("load send (on the message thread):", direct);

    std::printf("single_upload_block: upload %.1f ms, send %.1f ms, blocking send %.1f ms (goal < 50 ms)\n",
                upload.block_ms, queued.block_ms, direct.block_ms);

    device.set_responder({});
    processor.reset();
    return upload.ok && queued.ok ? 0 : 1;
}
