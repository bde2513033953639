#pragma once

// The XY pads panel: four pads, each with an X and a Y axis mapped to a parameter, in one of two
// mapping sets: the global one (kept in the settings, "xy_global") and the per-patch one (kept
// in each patch's eight XY slots). Message thread only.
#include "gui/perform/PerformPanel.h"
#include "midi/patches/Preset.h"

#include <array>

namespace nep_gui
{
class XYPanel;

/** One XY pad. */
class XYUI : public juce::Component
{
public:
    XYUI(XYPanel& panel, int number);

    XYPanel& panel;
    const int number;
    bool changed = false; // set when the pad's mapping is edited
    juce::ToggleButton map_x{ "Map X" };
    juce::ToggleButton map_y{ "Map Y" };
};

class XYPanel : public Perform_Panel
{
public:
    /** Random assignments the pads may offer; the main window answers. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual juce::StringArray xyp_get_rand_assignments() const = 0;
        virtual const nep_midi::Parameter* xyp_get_rand_assignment(const juce::String& name, bool) const = 0;
    };

    static constexpr int num_pads = 4;
    static constexpr int num_slots = nep_midi::Preset::num_xy_slots;
    static constexpr const char* element_name = "xy_global";
    static constexpr const char* global_tag = "GlobalXY";
    static constexpr const char* slot_tag = "Slot";

    using Slots = std::array<nep_midi::Preset::XYSlot, num_slots>;

    XYPanel();
    ~XYPanel() override;

    /** Switches the pads to the global or the per-patch mapping. */
    void use_global(bool global, bool);
    bool is_global() const { return global_in_use; }
    /** X then Y of pads 1 to 4 in the global (true) or per-patch mapping; null when unmapped. */
    std::vector<const nep_midi::Parameter*> get_mapped(bool global) const;
    /** Maps the parameter named `name` to an axis in the asked mapping; nothing for a name that
        is not a mappable parameter. */
    void map_control(bool global, int pad, bool y_axis, const juce::String& name);
    /** Clears an axis of the mapping in use. */
    void unmap(int pad, bool y_axis);

    /** Writes the global mapping as a child "GlobalXY" of `e`. */
    void store(juce::XmlElement& e) const;
    /** Reads the global mapping from the child "GlobalXY" of `e`; no child leaves it. */
    void restore(const juce::XmlElement& e);

    static int slot_of(int pad, bool y_axis) { return pad * 2 + (y_axis ? 1 : 0); }

    Slots global_slots;
    Slots patch_slots;
    juce::OwnedArray<XYUI> pads;
    Listener* listener = nullptr;

private:
    const nep_midi::Parameter* slot_param(const nep_midi::Preset::XYSlot& slot) const;

    bool global_in_use = false;
};
} // namespace nep_gui
