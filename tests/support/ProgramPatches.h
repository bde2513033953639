#pragma once

// The synth's patch set of a started program, as the program tests read it.
#include "gui/patches/Presets_UI.h"
#include "midi/patches/Presets.h"
#include "support/ProgramRig.h"

namespace tonvane_test
{
/** The set of the synth's patches the program loaded. */
inline nep_midi::Presets& synth_set(Program& p)
{
    return *p.app().get_presets();
}

/** The name the program holds for `slot` of the synth's set. */
inline juce::String name_in(Program& p, int slot)
{
    return synth_set(p).get(slot, false, true, true)->get_name(false, true);
}

/** The patch frames the synth emulator has received from the program so far. */
inline int frames_from_host(Program& p)
{
    return (int) p.synth().stats().frames_from_host;
}

/** Patch images the synth emulator took into a slot: each one an upload. */
inline int uploads(Program& p)
{
    return (int) p.synth().stats().uploads;
}
/** "Save Patch..." from the patch panel, with the real dialogs: the save dialog once it shows, or
    nullptr when it does not. */
inline juce::FileChooserDialogBox* open_save_patch_dialog(Program& p)
{
    auto* panel = p.window().get_patch_panel();
    if (panel == nullptr)
        return nullptr;
    p.click(panel->save_button);
    if (!p.choose("Save Patch..."))
        return nullptr;
    juce::FileChooserDialogBox* box = nullptr;
    (void) p.wait_until([&] { return (box = p.find<juce::FileChooserDialogBox>()) != nullptr; });
    return box;
}
} // namespace tonvane_test
