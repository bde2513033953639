#include "midi/params/UpdateQueue.h"

namespace nep_midi
{
bool ParameterUpdate::is_live() const
{
    return listener != nullptr && parameter != nullptr && !listener_watch.expired() &&
           !parameter_watch.expired();
}

bool Update_Queue::add(const ParameterUpdate& update)
{
    const Key key{ update.listener, update.parameter, update.id };
    const juce::ScopedLock hold(lock);
    auto it = positions.find(key);
    if (it != positions.end())
    {
        // The whole record is replaced: a new object at a gone object's address gets its own
        // watches.
        updates[it->second] = update;
        return false;
    }
    positions.emplace(key, updates.size());
    updates.push_back(update);
    return true;
}

std::vector<ParameterUpdate> Update_Queue::take()
{
    std::vector<ParameterUpdate> taken;
    std::map<Key, size_t> old_positions;
    {
        const juce::ScopedLock hold(lock);
        taken.swap(updates);
        old_positions.swap(positions);
    }
    return taken; // the old index map is freed outside the lock
}

size_t Update_Queue::size() const
{
    const juce::ScopedLock hold(lock);
    return updates.size();
}
} // namespace nep_midi
