#pragma once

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
};
} // namespace nep_midi
