#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <mutex>

namespace nep_midi
{
/** Brackets the program's writes to host parameters with begin and end change gestures. The
    first write on the message thread opens a gesture; later writes refresh it; a tick every 50
    milliseconds ends gestures that had no write for 300 milliseconds. Times come from
    `nep_app::Clock`, so tests step them and call `timerCallback` themselves.

    Threads: `set_value` on any thread (only message-thread calls touch the map and the timer);
    `timerCallback` on the message thread. `gesture_lock` guards `open_gestures`. */
class Host_Gestures : public juce::Timer
{
public:
    static constexpr int tick_ms = 50;
    static constexpr juce::uint32 idle_limit_ms = 300;

    Host_Gestures() = default;
    /** Drops open gestures without ending them. */
    ~Host_Gestures() override;

    /** Writes `normalised` (0 to 1) into `host_param`, inside a gesture on the message thread. */
    void set_value(juce::AudioProcessorParameter* host_param, float normalised);

    void timerCallback() override;

    /** How many gestures are open. */
    size_t open_count() const;

private:
    static juce::uint32 now_ms();

    mutable std::mutex gesture_lock;
    std::map<juce::AudioProcessorParameter*, juce::uint32> open_gestures; // time of the latest write
};
} // namespace nep_midi
