#pragma once

namespace nep_midi
{
class Parameter;
}

namespace nep_gui
{
/** A performance panel's answer to a host change of one of its parameters. */
class Remote_Interface
{
public:
    virtual ~Remote_Interface() = default;
    /** True when the panel took the change. */
    virtual bool host_update(nep_midi::Parameter* p) = 0;
};
} // namespace nep_gui
