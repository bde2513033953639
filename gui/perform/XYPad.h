#pragma once

// The XY pad as the widgets see it: a pad that hears of the values of the controls that feed
// its axes. The performance views grow this class.
#include "midi/params/Parameter.h"

namespace nep_gui
{
class XYPad
{
public:
    virtual ~XYPad() = default;

    /** `source` (a control feeding one of the pad's axes) has a new value. Message thread. */
    virtual void update_param(nep_midi::Parameter::Control_Interface* source, int value) = 0;
};
} // namespace nep_gui
