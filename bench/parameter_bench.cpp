// Times setting values through the parameter model and prints ns per set:
//   - on the message thread with no listener and with one value-updated callback,
//   - with the dirty-state update of the collection (the last of 10, 1,000 and 10,000 parameters),
//   - the plain store from MIDI input (set_val_from_midi),
//   - from a worker thread with one callback while the message loop delivers,
//   - 100,000 changes to one parameter from a worker thread while the message loop runs, reaching
//     a slider through a panel (by set_val and straight through the update queue): how many
//     widget updates happened and the time spent.
#include "app/AppState.h"
#include "midi/params/Parameters.h"
#include "midi/params/UIListener.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
constexpr int sets = 1000000;

using bench_clock = std::chrono::steady_clock;

double ns_per(bench_clock::duration d, int n)
{
    return (double) std::chrono::duration_cast<std::chrono::nanoseconds>(d).count() / n;
}

struct Model
{
    explicit Model(int count)
    {
        state.set_switch("capitalise_acronymns", true);
        params.set_app_state(&state);
        params.get_engine_state().current_part = 1;
        params.get_engine_state().current_instance = 0;
        params.add_image(1, 0);
        for (int i = 0; i < count; ++i)
        {
            nep_midi::Parameter p("/section" + juce::String(i / 16) + "/param" + juce::String(i % 16), 0);
            p.part = 1;
            p.instance = 0;
            p.sysex_offset = i;
            p.add(&params);
        }
    }

    nep_midi::Parameter& last() { return *params.get_param(params.get_num_params() - 1); }

    nep_app::AppState state{"Tonvane-Derid", "Derid", "Derid"};
    nep_midi::Parameters params;
};

/** A panel that shows one parameter in a slider. Message thread. */
struct Slider_Panel : nep_midi::UIListener
{
    explicit Slider_Panel(nep_midi::Parameters& c) : params(c) {}

    void parameter_updated(int, const nep_midi::Parameter& p, int value) override
    {
        ++widget_updates;
        params.update_ui(const_cast<nep_midi::Parameter*>(&p), value);
    }

    nep_midi::Parameters& params;
    juce::Slider slider;
    long long widget_updates = 0;
};

/** 100,000 changes to one parameter from a worker while the message loop runs. */
void widget_stream(bool through_queue)
{
    constexpr int changes = 100000;
    Model m(1);
    auto& p = m.last();
    p.max = changes;
    Slider_Panel panel(m.params);
    panel.slider.setRange(0, changes, 1);
    p.control = &panel.slider;
    p.set_value_updated_callback(&panel, 1, false);

    std::atomic<bool> done{false};
    const auto start = bench_clock::now();
    std::thread worker([&] {
        for (int i = 1; i <= changes; ++i)
        {
            if (through_queue)
                m.params.add_update(nep_midi::ParameterUpdate{ &panel, &p, i, 1, {}, {} });
            else
                p.set_val(i, false);
        }
        done = true;
    });
    auto* mm = juce::MessageManager::getInstance();
    while (!done || (int) panel.slider.getValue() != changes)
        mm->runDispatchLoopUntil(1);
    const auto spent = bench_clock::now() - start;
    worker.join();
    std::printf("  100000 changes to one slider, worker, %s: %lld widget updates, %.1f ms\n",
                through_queue ? "update queue" : "set_val     ", panel.widget_updates,
                std::chrono::duration<double, std::milli>(spent).count());
}

template <typename Fn> double time_sets(Fn&& set_one)
{
    const auto start = bench_clock::now();
    for (int i = 0; i < sets; ++i)
        set_one(i);
    return ns_per(bench_clock::now() - start, sets);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce_init;
    std::printf("parameter_bench: %d sets per case\n", sets);

    {
        Model m(1);
        auto& p = m.last();
        const double ns = time_sets([&](int i) { p.set_val(i % 128, false); });
        std::printf("  set_val, message thread, no listener:        %7.1f ns/set\n", ns);
    }
    {
        Model m(1);
        auto& p = m.last();
        nep_midi::Callback_Owner panel;
        long long heard = 0;
        p.add_value_updated_callback(&panel, [&](int v) {
            heard += v;
            return true;
        });
        const double ns = time_sets([&](int i) { p.set_val(i % 128, false); });
        std::printf("  set_val, message thread, one listener:       %7.1f ns/set (checksum %lld)\n", ns,
                    heard);
    }
    {
        Model m(1);
        auto& p = m.last();
        const double ns = time_sets([&](int i) { p.set_val_from_midi(i % 128, true); });
        std::printf("  set_val_from_midi with dirty state, 1 param: %7.1f ns/set\n", ns);
    }
    for (const int count : {10, 1000, 10000})
    {
        // The last parameter, the worst case for a dirty state found by walking the parameters.
        Model m(count);
        auto& p = m.last();
        const double ns = time_sets([&](int i) { p.set_val(1 + i % 127, true); });
        std::printf("  set_val with dirty state, last of %-5d:     %7.1f ns/set\n", count, ns);
    }
    {
        Model m(1);
        auto& p = m.last();
        std::atomic<long long> deliveries{0};
        p.add_value_updated_callback(nullptr, [&](int) {
            ++deliveries;
            return true;
        });
        std::atomic<bool> done{false};
        double ns = 0;
        std::thread worker([&] {
            ns = time_sets([&](int i) { p.set_val(i % 128, false); });
            done = true;
        });
        auto* mm = juce::MessageManager::getInstance();
        while (!done)
            mm->runDispatchLoopUntil(1);
        worker.join();
        mm->runDispatchLoopUntil(20);
        std::printf("  set_val, worker thread, one listener:        %7.1f ns/set (%lld deliveries)\n", ns,
                    deliveries.load());
    }
    widget_stream(false);
    widget_stream(true);
    return 0;
}
