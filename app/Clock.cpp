/*
 * Code asks `Clock::get` for the time source and gets the clock last passed to `set`, or one
 * shared system clock while that pointer is null. The system clock hands each request to JUCE.
 * Tickers come from a high-resolution timer unless the installed clock overrides `create_ticker`.
 */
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

class HighResolutionTicker : public Clock::Ticker, private juce::HighResolutionTimer
{
public:
    explicit HighResolutionTicker(std::function<void()> fn) : on_tick(std::move(fn)) {}
    // Stops here, while the callback's owner still exists.
    ~HighResolutionTicker() override { stopTimer(); }

    void start(int period_ms) override { startTimer(period_ms); }
    void stop() override { stopTimer(); }
    bool is_running() const override { return isTimerRunning(); }

private:
    void hiResTimerCallback() override { on_tick(); }

    std::function<void()> on_tick;
};
} // namespace

std::unique_ptr<Clock::Ticker> Clock::create_ticker(std::function<void()> on_tick)
{
    return std::make_unique<HighResolutionTicker>(std::move(on_tick));
}

Clock& Clock::get()
{
    // Acquire pairs with the release store in `set`, so a thread that sees a newly installed clock
    // also sees it fully constructed.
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
    // The cast drops the fraction, so 12.9 ms reads as 12.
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
