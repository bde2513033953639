#pragma once

// Widget updates per message-loop turn while the synth streams controller changes: a thread
// plays the synth's MIDI input at a fixed rate of NRPN changes to one parameter, the message
// thread runs its loop, and every slider of the window counts its value changes per turn. A turn
// is counted as one slice of 1 ms of the loop (a slice may hold several turns, so the figure is an
// upper bound).
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "support/DeridAppStart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace tonvane_bench
{
struct Widget_Update_Figures
{
    int messages = 0;
    int turns = 0;              // loop turns while the stream ran
    int turns_with_updates = 0;
    int updates = 0;            // slider value changes seen
    int max_per_widget_turn = 0; // most changes of one slider within one turn
};

class Widget_Update_Counter : private juce::Slider::Listener
{
public:
    explicit Widget_Update_Counter(juce::Component& root) { attach(root); }
    ~Widget_Update_Counter() override
    {
        for (auto& s : sliders)
            if (s != nullptr)
                s->removeListener(this);
    }

    void start_turn()
    {
        ++turn;
        per_slider.clear();
    }

    int turn = 0;
    int updates = 0;
    int max_per_widget_turn = 0;
    std::map<int, bool> turns_with_updates;

private:
    void attach(juce::Component& c)
    {
        if (auto* s = dynamic_cast<juce::Slider*>(&c))
        {
            s->addListener(this);
            sliders.push_back(s);
        }
        for (auto* child : c.getChildren())
            attach(*child);
    }

    void sliderValueChanged(juce::Slider* s) override
    {
        ++updates;
        turns_with_updates[turn] = true;
        max_per_widget_turn = std::max(max_per_widget_turn, ++per_slider[s]);
    }

    std::vector<juce::Component::SafePointer<juce::Slider>> sliders;
    std::map<juce::Slider*, int> per_slider;
};

/** Streams `rate` NRPN changes per second for `seconds` into the engine's input (the NRPN of
    the given numbers, values cycling through 0..127) and counts widget updates per turn. */
inline Widget_Update_Figures measure_widget_updates(nep_tv::Derid::App& app, juce::Component& window, int msb,
                                                    int lsb, int rate, double seconds)
{
    Widget_Update_Figures f;
    auto* engine = app.get_derid_midi();
    if (engine == nullptr)
        return f;
    engine->set_midi_in(true);

    Widget_Update_Counter counter(window);
    std::atomic<bool> done{ false };
    const int total = (int) (rate * seconds);
    std::thread stream([&] {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        for (int i = 0; i < total; ++i)
        {
            std::this_thread::sleep_until(start + std::chrono::microseconds((long long) i * 1000000 / rate));
            tonvane_test::send_nrpn(*engine, msb, lsb, i % 128);
        }
        done = true;
    });
    const int first_turn = counter.turn;
    while (!done.load())
    {
        counter.start_turn();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    stream.join();
    // Let the window's housekeeping tick deliver what is still waiting.
    for (int i = 0; i < 120; ++i)
    {
        counter.start_turn();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    f.messages = total;
    f.turns = counter.turn - first_turn;
    f.turns_with_updates = (int) counter.turns_with_updates.size();
    f.updates = counter.updates;
    f.max_per_widget_turn = counter.max_per_widget_turn;
    return f;
}
} // namespace tonvane_bench
