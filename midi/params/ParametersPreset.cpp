// A patch taken into and captured from the collection.
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"

namespace nep_midi
{
int Parameters::load(Preset& patch, int, int instance, bool send)
{
    Preset::LoadGUIOptions options;
    options.part_index = instance;
    options.reset_preset_val = true;
    const int count = patch.load_gui(options);
    if (load_sends_image)
    {
        // The image goes out whole, so it carries the patch first.
        patch.to_sysex(false, false);
        if (send)
            send_sysex_buf(true);
    }
    else if (send)
        send_all();
    return count;
}

int Parameters::store(Preset& patch, int, int instance, bool dirty_only, bool refresh_dirty_state)
{
    return patch.save_gui(instance, dirty_only, refresh_dirty_state);
}
} // namespace nep_midi
