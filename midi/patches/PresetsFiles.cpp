// The set's SysEx file entry points.
#include "midi/files/FileIO.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
namespace
{
Preset::LoadGUIOptions options_for(int part, nep_app::Preset_Interface::Listener* listener)
{
    Preset::LoadGUIOptions options;
    options.part_index = part;
    // A listener of another type becomes null here.
    options.preset_listener = dynamic_cast<Preset::Listener*>(listener);
    options.reset_preset_val = true;
    return options;
}
} // namespace

void Presets::load_single_sysex(int index, std::function<void(const juce::String&)> loaded,
                                nep_app::Preset_Interface::Listener* listener)
{
    // Without temporary patch 0 nothing happens, and `loaded` is not called either.
    auto* patch = temp[0].get();
    if (patch == nullptr)
        return;
    // The callback holds the bare patch pointer, so temporary patch 0 must not be replaced before
    // it has run. `loaded` hears the name before the patch is applied.
    FileIO::load_single_sysex("syx", patch, true, [patch, index, loaded, listener](bool ok) {
        if (!ok)
            return;
        if (loaded)
            loaded(patch->get_name(false, true));
        patch->load_gui(options_for(index, listener), false);
        patch->to_sysex(false, false);
    });
}

void Presets::load_sysex_bank(bool folder, int part, nep_app::Preset_Interface::Listener* listener, int bank)
{
    FileIO::load_sysex_bank("syx", this, folder, midi_proc, false, bank, [this, part, listener](int result) {
        if (result == 0)
            return;
        // The current slot is looked up when the callback runs, so a change of slot in the
        // meantime counts.
        if (auto* slot = get(false))
            slot->load_gui(options_for(part, listener), false);
    });
}
} // namespace nep_midi
