#pragma once

#include "app/Clock.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tonvane_test
{
/** A clock the test steps by hand. Installs itself for its lifetime.
    `advance` runs due `call_after` work on the calling thread (the tests' message thread).
    A `wait` ends when its event is signalled or the time is advanced past its deadline; with
    auto-advance on, a wait that sees no signal and no activity (another thread's wait or sleep
    beginning or ending, or `note_activity`) for a real grace period (stretched by the machine's
    load), while the quiet check holds, moves the time to the earliest deadline of the waiting
    threads, so time-outs pass in milliseconds while real replies still arrive. Its tickers never
    tick on their own: `tick` steps them, on the calling thread. */
class ManualClock : public nep_app::Clock
{
public:
    explicit ManualClock(juce::int64 start_ms = 1000000, bool auto_advance = false);
    ~ManualClock() override;

    juce::int64 now_ms() const override;
    juce::Time now_time() const override;
    bool wait(juce::WaitableEvent& event, int ms) override;
    void sleep(int ms) override;
    void call_after(int ms, std::function<void()> fn) override;
    std::unique_ptr<Ticker> create_ticker(std::function<void()> on_tick) override;

    /** Moves time forward `ms` milliseconds one at a time; in each, runs the due work and then
        every running ticker whose period has passed. */
    void tick(int ms = 1);

    /** How many tickers of this clock are running. */
    int running_tickers() const;

    /** Moves time forward and runs the work that became due, in time order. */
    void advance(juce::int64 ms);

    /** Sets the wall-clock time that `now_time` reports (it moves with `advance`). */
    void set_time(juce::Time t);

    void set_auto_advance(bool on, int grace_real_ms = 20);
    /** With auto-advance on, time moves only while `quiet` holds: nothing that a waiting thread
        may be waiting for is on its way (a message due on a simulated wire, a delivery under way).
        Called on a waiting thread without the clock's lock. Set before the threads wait. */
    void set_quiet_check(std::function<bool()> quiet);
    /** Tells auto-advancing waits that something moved (a message on a simulated wire), so
        the grace period starts again. Any thread. */
    void note_activity();

    /** How many threads are blocked in `wait` right now. */
    int waiting_threads() const;

    size_t pending_calls() const;

private:
    struct Pending
    {
        juce::int64 due;
        std::function<void()> fn;
    };

    struct TickerHub;
    class ManualTicker;
    std::shared_ptr<TickerHub> tickers;

    mutable std::mutex mutex;
    std::condition_variable changed;
    juce::int64 now;
    juce::Time wall;
    juce::int64 wall_base;
    bool auto_advance;
    int grace_ms = 20;
    int waiting = 0;
    std::multiset<juce::int64> deadlines; // of the waits that have one
    std::function<bool()> quiet;
    juce::uint64 activity = 0; // waits begun and ended, sleeps and noted activity
    std::vector<Pending> pending;
};
} // namespace tonvane_test
