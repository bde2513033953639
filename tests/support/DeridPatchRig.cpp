/*
 * Sets up a parameter table with a MIDI processor and its sysex data, and builds presets on them.
 */
#include "support/DeridPatchRig.h"

#include "midi/params/Parameter.h"

namespace tonvane_test
{
Derid_Patch_Rig::Derid_Patch_Rig(bool os2) : table(os2, true)
{
    midi = std::make_unique<nep_tv::Derid::MIDIProcessor>(nullptr);
    midi->set_parameters(&table.params, &table.params);
    sysex().copy_registration(table.params);
    sysex().set_fixed_data();
}

Derid_Patch_Rig::~Derid_Patch_Rig()
{
    // The processor goes first, while the table it points to still exists.
    midi.reset();
}

std::unique_ptr<nep_tv::Derid::Preset> Derid_Patch_Rig::make_patch(int slot, const juce::String& name)
{
    auto patch = std::make_unique<nep_tv::Derid::Preset>(midi.get(), slot, name);
    patch->set_defaults(name, false, false, false, -1, -1);
    // After the defaults, the text parameters of part 1 take their current text from the table.
    for (auto& p : table.params.get_params())
        if (p->part == 1 && p->value_type == nep_midi::Value_Type::text)
            patch->set_val(p->name, p->attr_text, true);
    return patch;
}
} // namespace tonvane_test
