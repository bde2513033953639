#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace tonvane_test
{
bool run_messages_until(const std::function<bool()>& done, int limit_ms)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limit_ms;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return done();
        mm->runDispatchLoopUntil(2);
    }
    return true;
}

void drain_messages(int slice_ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(slice_ms);
}
} // namespace tonvane_test
