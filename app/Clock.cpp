#include "app/Clock.h"

#include <juce_events/juce_events.h>
#include <atomic>

namespace nep_app
{
namespace
{
SystemClock& system_clock()
{
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> installed_clock { nullptr };
} // namespace

Clock& Clock::get()
{
    if (auto* c = installed_clock.load(std::memory_order_acquire))
        return *c;
    return system_clock();
}

void Clock::set(Clock* clock)
{
    installed_clock.store(clock, std::memory_order_release);
}

juce::int64 SystemClock::now_ms() const
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

juce::Time SystemClock::now_time() const
{
    return juce::Time::getCurrentTime();
}

bool SystemClock::wait(juce::WaitableEvent& event, int ms)
{
    return event.wait(ms);
}

void SystemClock::sleep(int ms)
{
    juce::Thread::sleep(ms);
}

void SystemClock::call_after(int ms, std::function<void()> fn)
{
    juce::Timer::callAfterDelay(ms, std::move(fn));
}
} // namespace nep_app
