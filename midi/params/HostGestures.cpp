/*
 * Wraps message-thread writes to host parameters in change gestures. `set_value` opens a gesture
 * on a parameter's first write and stamps the time of each such write. `timerCallback` ends the
 * gestures left idle and stops the timer once none is open; the next write starts it again.
 */
#include "midi/params/HostGestures.h"

#include "app/Clock.h"

namespace nep_midi
{
Host_Gestures::~Host_Gestures()
{
    stopTimer();
    const std::lock_guard<std::mutex> hold(gesture_lock);
    open_gestures.clear();
}

juce::uint32 Host_Gestures::now_ms()
{
    // The clock's milliseconds, wrapped as the system's 32-bit counter.
    return (juce::uint32)(juce::uint64) nep_app::Clock::get().now_ms();
}

void Host_Gestures::set_value(juce::AudioProcessorParameter* host_param, float normalised)
{
    if (host_param == nullptr)
        return;

    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        host_param->setValue(normalised);
        host_param->sendValueChangedMessageToListeners(normalised);
        return;
    }

    {
        const std::lock_guard<std::mutex> hold(gesture_lock);
        if (open_gestures.find(host_param) == open_gestures.end())
        {
            host_param->beginChangeGesture();
            open_gestures.emplace(host_param, 0);
        }
        open_gestures[host_param] = now_ms();
    }

    // The lock is already released here, so a listener that reacts by calling `set_value` again
    // does not block on the non-recursive mutex.
    host_param->setValue(normalised);
    host_param->sendValueChangedMessageToListeners(normalised);

    if (!isTimerRunning())
        startTimer(tick_ms);
}

void Host_Gestures::timerCallback()
{
    const std::lock_guard<std::mutex> hold(gesture_lock);
    const auto now = now_ms();
    for (auto it = open_gestures.begin(); it != open_gestures.end();)
    {
        // Unsigned subtraction stays right when the counter wraps: a write at 4294967200 seen at
        // 204 gives 300, so the gesture ends.
        if ((juce::uint32)(now - it->second) >= idle_limit_ms)
        {
            it->first->endChangeGesture();
            it = open_gestures.erase(it);
        }
        else
            ++it;
    }
    if (open_gestures.empty())
        stopTimer();
}

size_t Host_Gestures::open_count() const
{
    const std::lock_guard<std::mutex> hold(gesture_lock);
    return open_gestures.size();
}
} // namespace nep_midi
