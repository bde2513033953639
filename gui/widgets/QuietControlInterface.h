#pragma once

// The control interface of a widget that only shows a value: the other calls do nothing.
#include "midi/params/Parameter.h"

namespace nep_gui
{
class Quiet_Control_Interface : public nep_midi::Parameter::Control_Interface
{
public:
    void ci_show_step_auto(bool) override {}
    void ci_update_xy(Control_Interface*, int) override {}
    bool ci_can_map() const override { return false; }
    void ci_set_mapping_target(nep_app::Mapping_Interface*, nep_app::Mapping_Interface::MappingMode,
                               bool) override
    {
    }
    void ci_set_double_click(bool, double) override {}
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool) override {}
    juce::Component* ci_get_real_control() override { return nullptr; }
};
} // namespace nep_gui
