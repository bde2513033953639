// Macro and modulation destinations: how the slot parameters are named, how their selectors get
// their destination lists, and whether a parameter is a live destination of some slot.
#include "midi/params/Parameters.h"

namespace nep_midi
{
// A slot of -1 names a parameter of the macro itself, other slots one of its destinations. Both
// numbers are counted from 1 in the name: macro 0, slot 2 and "dest" give "/m1d3/dest", while slot
// -1 gives "/m1/dest".
juce::String Parameters::get_macro_param_name(int macro, int slot, const juce::String& suffix) const
{
    if (slot == -1)
        return "/m" + juce::String(macro + 1) + "/" + suffix;
    return "/m" + juce::String(macro + 1) + "d" + juce::String(slot + 1) + "/" + suffix;
}

// The group argument has no effect on the name: slot 0 with "depth" gives "/mod1/depth" for
// whichever group is passed.
juce::String Parameters::get_mod_param_name(int, int slot, const juce::String& suffix) const
{
    return "/mod" + juce::String(slot + 1) + "/" + suffix;
}

juce::String Parameters::get_macro_dest_name(int macro, int slot) const
{
    return "Macro " + juce::String(macro + 1) + "-Dest: " + juce::String(slot + 1);
}

juce::String Parameters::get_mod_dest_name(int, int slot) const
{
    return "Mod " + juce::String(slot + 1);
}

// Hands the destination lists to the selectors of one instance. Selectors are looked up by name,
// and a slot whose selector does not exist is passed over.
void Parameters::process_macro_mod_dests(int instance)
{
    for (int m = 0; m < macro_count; ++m)
        for (int d = 0; d < macro_slot_count; ++d)
            if (auto* selector =
                    get_param_(get_instance_param_name(get_macro_param_name(m, d, "dest"), instance)))
                selector->update_options(macro_dest_map);

    // Without a group-0 list or slot count there is nothing to fill.
    const auto count = mod_slot_counts.find(0);
    const auto map = mod_dest_maps.find(0);
    if (count == mod_slot_counts.end() || map == mod_dest_maps.end())
        return;
    // Only group 0 is filled here, so its count and its list are used together.
    for (int s = 0; s < count->second; ++s)
        if (auto* selector = get_param_(get_instance_param_name(get_mod_param_name(0, s, "dest"), instance)))
            selector->update_options(map->second);
}

// A parameter counts as mapped when some macro slot of its own instance has selected its
// destination index. The scan ends at the first live slot.
bool Parameters::is_mapped_to_macro(const Parameter* p) const
{
    if (p == nullptr || p->builder_tag != p->macro_dest_instance)
        return false;
    // Selectors store a destination index rather than a parameter, so every slot's current value
    // has to be compared.
    for (int m = 0; m < macro_count; ++m)
    {
        for (int d = 0; d < macro_slot_count; ++d)
        {
            const auto* selector =
                get_param_(get_instance_param_name(get_macro_param_name(m, d, "dest"), p->builder_tag));
            if (selector == nullptr || selector->get_current_val() != p->macro_dest_index)
                continue;
            // With the depth check on, a slot whose depth is 0 or missing does not count. The scan
            // goes on, since a later slot may drive the same destination.
            if (macro_depth_check)
            {
                const auto* depth =
                    get_param_(get_instance_param_name(get_macro_param_name(m, d, "depth"), p->builder_tag));
                if (depth == nullptr || depth->get_current_val() == 0)
                    continue;
            }
            return true;
        }
    }
    return false;
}

// Works like is_mapped_to_macro, but the number of slots comes from the group in mod_dest_map.
bool Parameters::is_mapped_to_mod(const Parameter* p) const
{
    if (p == nullptr || p->builder_tag != p->mod_dest_instance)
        return false;
    const int g = p->mod_dest_map;
    const auto count = mod_slot_counts.find(g);
    if (count == mod_slot_counts.end()) // a group without slots maps nothing
        return false;
    for (int s = 0; s < count->second; ++s)
    {
        const auto* selector =
            get_param_(get_instance_param_name(get_mod_param_name(g, s, "dest"), p->builder_tag));
        if (selector == nullptr || selector->get_current_val() != p->mod_dest_index)
            continue;
        // A selected slot with no depth is skipped rather than ending the search, for the same
        // reason as with macros.
        if (mod_depth_check)
        {
            const auto* depth =
                get_param_(get_instance_param_name(get_mod_param_name(g, s, "depth"), p->builder_tag));
            if (depth == nullptr || depth->get_current_val() == 0)
                continue;
        }
        return true;
    }
    return false;
}
} // namespace nep_midi
