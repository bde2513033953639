#pragma once

#include "midi/params/ParameterSupport.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace nep_midi
{
class Parameter;
class UIListener;

/** One queued change for a panel. The pointers are not owned; the watches tell whether the
    listener and the parameter still exist when the record is delivered. */
struct ParameterUpdate
{
    UIListener* listener = nullptr;
    Parameter* parameter = nullptr;
    juce::int32 value = 0;
    juce::int32 id = 0; // the listener's own tag, handed back unchanged

    std::weak_ptr<int> listener_watch;
    std::weak_ptr<int> parameter_watch;

    /** Both ends are set and neither has gone. */
    bool is_live() const;
};

/** The changes waiting for delivery on the message thread, in arrival order. A change of a
    listener, parameter and id that is already waiting replaces the waiting record in its place,
    so a stream of changes to one parameter costs one delivery per drain.

    Threads: `add` on any thread, `take` on the message thread; `lock` guards everything and is
    never held while a listener runs. */
class Update_Queue
{
public:
    /** Appends or replaces; returns true when the record was appended. */
    bool add(const ParameterUpdate& update);
    /** Takes every waiting record and leaves the queue empty. */
    std::vector<ParameterUpdate> take();
    size_t size() const;

private:
    using Key = std::tuple<const void*, const void*, juce::int32>;

    juce::CriticalSection lock;
    std::vector<ParameterUpdate> updates;
    std::map<Key, size_t> positions; // where each key's record sits in `updates`
};
} // namespace nep_midi
