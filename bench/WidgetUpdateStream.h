#pragma once

// Widget updates per message-loop turn while the synth streams controller changes: the synth's
// device plays NRPN changes of one parameter at a fixed rate, the message thread runs its loop,
// and each turn counts the sliders of the window that changed and the values a panel's listener
// of the parameter was handed. A turn is one slice of 1 ms of the loop (a slice may hold several
// turns, so the per-turn figures are upper bounds).
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "midi/engine/MIDIPort.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include "midi/params/UIListener.h"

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
    int deliveries = 0;              // values handed to a panel's listener of the parameter
    int max_deliveries_per_turn = 0; // most of them within one turn
};

/** Watches every slider of a window: a slider whose value differs from the one it showed at the
    start of the turn has been updated in that turn. Also listens to the streamed parameter the
    way a panel does, counting its value deliveries per turn. */
class Widget_Update_Counter : public nep_midi::UIListener
{
public:
    explicit Widget_Update_Counter(juce::Component& root) { attach(root); }

    void start_turn()
    {
        end_turn();
        ++turn;
        deliveries_this_turn = 0;
        for (size_t i = 0; i < sliders.size(); ++i)
            if (sliders[i] != nullptr)
                shown[i] = sliders[i]->getValue();
    }

    void end_turn()
    {
        int changed = 0;
        for (size_t i = 0; i < sliders.size(); ++i)
            if (sliders[i] != nullptr && sliders[i]->getValue() != shown[i])
                ++changed;
        updates += changed;
        if (changed > 0)
            ++turns_with_updates;
    }

    void parameter_updated(int, const nep_midi::Parameter&, int) override
    {
        ++deliveries;
        max_deliveries_per_turn = std::max(max_deliveries_per_turn, ++deliveries_this_turn);
    }

    int turn = 0;
    int updates = 0;
    int turns_with_updates = 0;
    int deliveries = 0;
    int deliveries_this_turn = 0;
    int max_deliveries_per_turn = 0;

private:
    void attach(juce::Component& c)
    {
        if (auto* s = dynamic_cast<juce::Slider*>(&c))
        {
            sliders.push_back(s);
            shown.push_back(s->getValue());
        }
        for (auto* child : c.getChildren())
            attach(*child);
    }

    std::vector<juce::Component::SafePointer<juce::Slider>> sliders;
    std::vector<double> shown;
};

/** Streams `rate` NRPN changes per second for `seconds` from the synth's device (the NRPN of
    the given numbers, values cycling through 0..127) and counts widget updates per turn. */
inline Widget_Update_Figures measure_widget_updates(nep_tv::Derid::App& app, juce::Component& window,
                                                    tonvane_test::FakeMIDIDevices::Device& synth,
                                                    const juce::String& path, int msb, int lsb, int rate,
                                                    double seconds)
{
    Widget_Update_Figures f;
    auto* engine = app.get_derid_midi();
    if (engine == nullptr)
        return f;
    engine->set_midi_in(true);

    // The window's posted start-up runs first, as it would before a user turns anything.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    Widget_Update_Counter counter(window);
    if (auto* p = app.get_params()->get_param_(path))
        p->set_value_updated_callback(&counter, 0, false);
    std::atomic<bool> done{ false };
    const int total = (int) (rate * seconds);
    std::thread stream([&] {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        for (int i = 0; i < total; ++i)
        {
            std::this_thread::sleep_until(start + std::chrono::microseconds((long long) i * 1000000 / rate));
            const int value = i % 128;
            for (auto& cc : { std::pair{ 99, msb }, std::pair{ 98, lsb }, std::pair{ 6, 0 }, std::pair{ 38, value } })
                synth.inject(juce::MidiMessage::controllerEvent(1, cc.first, cc.second));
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
    counter.end_turn();
    f.turns_with_updates = counter.turns_with_updates;
    f.updates = counter.updates;
    f.deliveries = counter.deliveries;
    f.max_deliveries_per_turn = counter.max_deliveries_per_turn;
    return f;
}
} // namespace tonvane_bench
