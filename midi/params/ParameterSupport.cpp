/*
 * Runs a one-shot countdown whose clock calls stay pending after a stop or restart; on arrival
 * each checks the current state to fire, wait longer or do nothing.
 */
#include "midi/params/ParameterSupport.h"

#include "app/Clock.h"

namespace nep_midi
{
MyLambdaInvoker::MyLambdaInvoker() : self(std::make_shared<MyLambdaInvoker*>(this))
{
}

MyLambdaInvoker::~MyLambdaInvoker()
{
    stop();
}

void MyLambdaInvoker::start(int ms, std::function<void()> fn)
{
    function = std::move(fn);
    const auto& clock = nep_app::Clock::get();
    due_ms = clock.now_ms() + juce::jmax(1, ms);
    running = true;
    // A pending check that comes later than the new deadline is not enough.
    if (due_ms < scheduled_due)
        schedule(juce::jmax(1, ms));
}

void MyLambdaInvoker::stop()
{
    running = false;
}

void MyLambdaInvoker::schedule(juce::int64 delay_ms)
{
    scheduled_due = nep_app::Clock::get().now_ms() + delay_ms;
    // Held weakly, so a call that outlives the timer does nothing.
    std::weak_ptr<MyLambdaInvoker*> watch = self;
    nep_app::Clock::get().call_after((int) juce::jlimit<juce::int64>(1, INT_MAX, delay_ms), [watch] {
        if (auto alive = watch.lock())
            (*alive)->check();
    });
}

void MyLambdaInvoker::check()
{
    const auto now = nep_app::Clock::get().now_ms();
    // A leftover call arriving before the tracked one keeps its mark; clearing it would schedule a
    // duplicate.
    if (now >= scheduled_due)
        scheduled_due = no_check;
    if (!running)
        return;
    if (now < due_ms)
    {
        // With start(100) at 0 and start(500) at 50, the check at 100 waits 450 more.
        if (due_ms < scheduled_due)
            schedule(due_ms - now);
        return;
    }
    // Cleared before the call, so a restart from inside the function stays in force.
    running = false;
    if (function)
    {
        auto fn = function; // the call may re-arm and replace `function`
        fn();
    }
}
} // namespace nep_midi
