#pragma once

namespace juce
{
class Component;
}

namespace nep_app
{
/** The target of control-mapping mode: a widget clicked while mapping reports itself here. */
class Mapping_Interface
{
public:
    enum MappingMode : int
    {
        mapping_cancel = -1,
        /** Assign a parameter to a performance control or an XY pad axis. */
        mapping_assign = 0,
        /** Choose the parameters that take part in randomising. */
        mapping_randomise = 1,
        /** Choose the parameters that take part in morphing. */
        mapping_morph = 2,
    };

    virtual ~Mapping_Interface() = default;

    /** `state` is 1 for "take part" and 0 for "leave out" in the randomise and morph modes.
        Returns true when the target took the control. */
    virtual bool control_selected(juce::Component* control, MappingMode mode, int state, int) = 0;
};
} // namespace nep_app
