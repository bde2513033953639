#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace nep_app
{
/** The one source of time for every timing rule of the program (echo windows, hold-offs,
    time-outs, log stamps). The program uses the system clock; tests install a clock they step.
    Thread-safe: any thread may read the time, wait or sleep. */
class Clock
{
public:
    virtual ~Clock() = default;

    /** Monotonic milliseconds, as JUCE's millisecond counter. */
    virtual juce::int64 now_ms() const = 0;

    /** Wall-clock time of day (log lines, version line). */
    virtual juce::Time now_time() const = 0;

    /** Waits until the event is signalled or `ms` milliseconds have passed (-1: no limit).
        Returns true when the event was signalled. */
    virtual bool wait(juce::WaitableEvent& event, int ms) = 0;

    /** Pauses the calling thread. */
    virtual void sleep(int ms) = 0;

    /** Runs `fn` on the message thread after `ms` milliseconds. */
    virtual void call_after(int ms, std::function<void()> fn) = 0;

    /** A periodic call on a thread of its own. Start, stop and destruction belong to one owner
        thread; `stop` from another thread returns after a running tick has ended, so it must not
        be called from the tick itself or while holding a lock the tick takes. */
    class Ticker
    {
    public:
        virtual ~Ticker() = default;
        /** Starts, or changes the period of, the ticks: one every `period_ms` milliseconds. */
        virtual void start(int period_ms) = 0;
        virtual void stop() = 0;
        virtual bool is_running() const = 0;
    };

    /** A stopped ticker calling `on_tick` at each tick (the program: a high-resolution timer). */
    virtual std::unique_ptr<Ticker> create_ticker(std::function<void()> on_tick);

    /** The clock in use. */
    static Clock& get();

    /** Installs a clock (not owned); nullptr restores the system clock. */
    static void set(Clock* clock);
};

class SystemClock : public Clock
{
public:
    juce::int64 now_ms() const override;
    juce::Time now_time() const override;
    bool wait(juce::WaitableEvent& event, int ms) override;
    void sleep(int ms) override;
    void call_after(int ms, std::function<void()> fn) override;
};
} // namespace nep_app
