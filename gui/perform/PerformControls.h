#pragma once

// The performance controls: sixteen custom controls, each showing one parameter that the user
// put there, with a "Learn" toggle each. Their mapping is kept in the settings
// ("perform_controls"). Message thread only.
#include "gui/perform/PerformPanel.h"

#include <array>

namespace nep_gui
{
class PerformControls : public Perform_Panel
{
public:
    static constexpr int num_custom = 16;
    static constexpr const char* element_name = "perform_controls";
    static constexpr const char* perform_tag = "Perform";
    static constexpr const char* custom_tag = "Custom";

    explicit PerformControls(const juce::String& name = "Perform");
    ~PerformControls() override;

    int get_num_custom() const { return custom_controls.size(); }
    juce::Component* get_custom_control(int i) const { return custom_controls[i]; }
    /** The parameter on custom control `i`, or null. */
    nep_midi::Parameter* get_mapped(int i) const;

    /** Puts the parameter bound to `control` on custom control `i`. */
    void map_control(int i, juce::Component* control);
    void clear_control(int i);

    /** Writes the mapping as a child "Perform" of `e`. */
    void store(juce::XmlElement& e) const;
    /** Reads the mapping from the child "Perform" of `e`; no child leaves it. */
    void restore(const juce::XmlElement& e);

    juce::OwnedArray<juce::Slider> custom_controls;
    juce::OwnedArray<juce::ToggleButton> learn_buttons;

private:
    std::array<int, num_custom> mapped{};       // parameter index per control; -1: none
};
} // namespace nep_gui
