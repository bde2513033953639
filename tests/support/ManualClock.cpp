/*
 * Keeps a simulated time that moves only when a test steps it or, with auto-advance on, when waits
 * and sleeps push it on. Time, deadlines, queued work and the activity count share the clock's
 * mutex, while tickers sit in a hub with a mutex of its own. Blocked threads are woken through
 * `changed` or poll in short slices. Callbacks run with neither mutex held, so they may call back
 * into the clock.
 */
#include "support/ManualClock.h"

#include "support/MessageLoop.h"

#include <algorithm>

namespace tonvane_test
{
// Shared with the tickers, so a ticker that outlives its clock stays harmless.
struct ManualClock::TickerHub
{
    std::mutex mutex;
    std::vector<ManualTicker*> list;
};

class ManualClock::ManualTicker : public nep_app::Clock::Ticker
{
public:
    ManualTicker(std::shared_ptr<TickerHub> h, std::function<void()> fn)
        : hub(std::move(h)), on_tick(std::move(fn))
    {
        std::lock_guard<std::mutex> lock(hub->mutex);
        hub->list.push_back(this);
    }

    ~ManualTicker() override
    {
        std::lock_guard<std::mutex> lock(hub->mutex);
        hub->list.erase(std::remove(hub->list.begin(), hub->list.end(), this), hub->list.end());
    }

    void start(int period_ms) override
    {
        std::lock_guard<std::mutex> lock(hub->mutex);
        // At least 1, because a period of 0 means stopped.
        period = std::max(1, period_ms);
        left = period;
    }

    void stop() override
    {
        std::lock_guard<std::mutex> lock(hub->mutex);
        period = 0;
    }

    bool is_running() const override
    {
        std::lock_guard<std::mutex> lock(hub->mutex);
        return period != 0;
    }

    std::shared_ptr<TickerHub> hub;
    std::function<void()> on_tick;
    int period = 0; // 0: stopped; guarded by the hub's mutex
    int left = 0;
};

// Months count from 0 in `juce::Time`, so 11 is December. The fixed wall time belongs to
// `start_ms`, which is why `wall_base` starts there.
ManualClock::ManualClock(juce::int64 start_ms, bool auto_adv)
    : tickers(std::make_shared<TickerHub>()), now(start_ms), wall(2026, 11, 16, 9, 5, 7, 42, true),
      wall_base(start_ms), auto_advance(auto_adv)
{
    nep_app::Clock::set(this);
}

ManualClock::~ManualClock()
{
    nep_app::Clock::set(nullptr);
}

juce::int64 ManualClock::now_ms() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return now;
}

juce::Time ManualClock::now_time() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only the time passed since `wall` was set is added: set at 1000000 and read at 1001500, it
    // reports `wall` plus 1.5 seconds.
    return wall + juce::RelativeTime::milliseconds(now - wall_base);
}

void ManualClock::set_time(juce::Time t)
{
    std::lock_guard<std::mutex> lock(mutex);
    wall = t;
    wall_base = now;
}

void ManualClock::set_auto_advance(bool on, int grace_real_ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto_advance = on;
    // The load is read once, here; later changes in load do not alter the grace period.
    grace_ms = std::max(1, stretched_ms(grace_real_ms));
}

void ManualClock::set_quiet_check(std::function<bool()> check)
{
    std::lock_guard<std::mutex> lock(mutex);
    quiet = std::move(check);
}

void ManualClock::note_activity()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++activity;
}

bool ManualClock::wait(juce::WaitableEvent& event, int ms)
{
    std::unique_lock<std::mutex> lock(mutex);
    // A negative `ms` means no time-out: the deadline is never reached and is not listed, so it
    // cannot draw time forward.
    const juce::int64 deadline = ms < 0 ? std::numeric_limits<juce::int64>::max() : now + ms;
    ++waiting;
    const auto mine = ms < 0 ? deadlines.end() : deadlines.insert(deadline);
    // Counts this wait's own start as seen, while other waits notice it and begin their grace
    // period again.
    auto seen = ++activity;
    changed.notify_all();
    bool signalled = false;
    for (;;)
    {
        lock.unlock();
        // Short real slices, so a signal is seen at once and a time step soon after.
        signalled = event.wait(auto_advance ? grace_ms : 2);
        lock.lock();
        // A signal wins over a deadline passed in the same slice, since `signalled` is what gets
        // returned.
        if (signalled || now >= deadline)
            break;
        if (auto_advance && ms >= 0)
        {
            // Other threads still moving (a multi-step exchange on a loaded machine): not silence.
            if (activity != seen)
            {
                seen = activity;
                continue;
            }
            if (quiet)
            {
                // The check runs on a copy and unlocked, so it may use the clock itself. Things
                // can move meanwhile, hence the second look at `activity`.
                auto check = quiet;
                lock.unlock();
                const bool still = check();
                lock.lock();
                if (!still || activity != seen)
                {
                    seen = activity;
                    continue;
                }
            }
            // The earliest deadline first: a thread that waits for less (a message held on its
            // wire) wakes before a longer time-out passes.
            now = std::max(now, *deadlines.begin());
            // With waits of 50 and 200 ms begun at 1000, the first step goes to 1050 and ends the
            // shorter one; that counts as activity, so the longer one waits out a new grace period
            // before time goes to 1200.
            seen = ++activity;
            changed.notify_all();
            if (now >= deadline)
                break;
        }
    }
    // A deadline left behind would stay the earliest and hold time back for later waits. Erasing
    // by iterator removes one entry even when two waits share a deadline.
    if (mine != deadlines.end())
        deadlines.erase(mine);
    --waiting;
    ++activity;
    changed.notify_all();
    return signalled;
}

void ManualClock::sleep(int ms)
{
    std::unique_lock<std::mutex> lock(mutex);
    // With auto-advance on, a sleep never blocks: it moves time by its full length and returns.
    if (auto_advance)
    {
        now += ms;
        ++activity;
        return;
    }
    const juce::int64 deadline = now + ms;
    ++waiting;
    changed.notify_all();
    // Blocks until another thread moves time, so the thread that calls `advance` must not sleep
    // here. Such sleeps count in `waiting_threads` too.
    changed.wait(lock, [&] { return now >= deadline; });
    --waiting;
}

void ManualClock::call_after(int ms, std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(mutex);
    pending.push_back({ now + ms, std::move(fn) });
}

// The target is fixed at the start, and work queued by a callback still runs if it falls within
// it. From 1000, `advance(100)` runs work due at 1030; if that queues more for 50 ms later, it
// runs at 1080, and time ends at 1100. Work with equal due times runs in the order it was queued.
void ManualClock::advance(juce::int64 ms)
{
    juce::int64 target;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = now + ms;
    }
    for (;;)
    {
        std::function<void()> due_fn;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = std::min_element(pending.begin(), pending.end(),
                                       [](auto& a, auto& b) { return a.due < b.due; });
            if (it == pending.end() || it->due > target)
            {
                now = target;
                changed.notify_all();
                return;
            }
            // Work already overdue must not turn time back.
            now = std::max(now, it->due);
            due_fn = std::move(it->fn);
            // Taken off the list before it runs, because the callback may add to `pending` and
            // invalidate `it`.
            pending.erase(it);
            changed.notify_all();
        }
        due_fn();
    }
}

std::unique_ptr<nep_app::Clock::Ticker> ManualClock::create_ticker(std::function<void()> on_tick)
{
    return std::make_unique<ManualTicker>(tickers, std::move(on_tick));
}

void ManualClock::tick(int ms)
{
    for (int i = 0; i < ms; ++i)
    {
        advance(1);
        std::vector<ManualTicker*> due;
        {
            std::lock_guard<std::mutex> lock(tickers->mutex);
            for (auto* t : tickers->list)
                if (t->period != 0 && --t->left <= 0)
                {
                    // Reloaded before the callback, so a `start` or `stop` made there has the last
                    // word. A ticker started with 3 fires in the 3rd and 6th of seven steps.
                    t->left = t->period;
                    due.push_back(t);
                }
        }
        // A tick may stop, start or destroy tickers: call only those still listed and running.
        for (auto* t : due)
        {
            {
                std::lock_guard<std::mutex> lock(tickers->mutex);
                auto& list = tickers->list;
                // The list is searched first, so a destroyed ticker's pointer is compared but not
                // followed.
                if (std::find(list.begin(), list.end(), t) == list.end() || t->period == 0)
                    continue;
            }
            t->on_tick();
        }
    }
}

int ManualClock::running_tickers() const
{
    std::lock_guard<std::mutex> lock(tickers->mutex);
    int n = 0;
    for (auto* t : tickers->list)
        n += t->period != 0 ? 1 : 0;
    return n;
}

int ManualClock::waiting_threads() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
}

size_t ManualClock::pending_calls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Work that is running now has already left the list and is not counted.
    return pending.size();
}
} // namespace tonvane_test
