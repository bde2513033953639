#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tonvane_test
{
double load_factor()
{
    double load[1] = { 0.0 };
    if (::getloadavg(load, 1) != 1)
        return 1.0;
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(load[0] / cores, 1.0, 10.0);
}

int stretched_ms(int ms)
{
    return (int) (ms * load_factor());
}

bool run_messages_until(const std::function<bool()>& done, int limit_ms)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto start = juce::Time::getMillisecondCounter();
    auto budget = (juce::uint32) stretched_ms(limit_ms);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() - start >= budget)
        {
            // The load may have grown while waiting: the budget grows with it.
            const auto now_budget = (juce::uint32) stretched_ms(limit_ms);
            if (now_budget <= budget)
                return done();
            budget = now_budget;
        }
        mm->runDispatchLoopUntil(2);
    }
    return true;
}

bool run_posted_messages(int limit_ms)
{
    // The queue is first in, first out: once a marker posted now has run, so has all before it.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([ran] { ran->store(true); });
    return run_messages_until([ran] { return ran->load(); }, limit_ms);
}

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("wait failed: ") + what);
}

void drain_messages(int slice_ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(slice_ms);
}
} // namespace tonvane_test
