#pragma once

#include "midi/params/ParameterSupport.h"

namespace nep_midi
{
class Parameter;

/** How the parameter model hands a changed value to a panel. Every panel implements it. Called
    on the message thread. */
class UIListener
{
public:
    virtual ~UIListener() = default;

    /** `id` is the listener's own tag, handed back unchanged; `value` is in parameter units. */
    virtual void parameter_updated(int id, const Parameter& parameter, int value) = 0;

    /** Value-updated callbacks and queued updates watch it, so nothing reaches a destroyed
        listener. */
    const Callback_Owner& get_listener_token() const { return listener_token; }

private:
    Callback_Owner listener_token;
};
} // namespace nep_midi
