/*
 * Fills the generic application state with this edition's fixed data. The tables hold the
 * switches, port names and patch categories; the constructor copies them into the base state, then
 * sets version, colours and sections. It has to run before the application object reads a switch,
 * because store size and engine limits depend on them.
 */
#include "derid/DeridAppState.h"

namespace nep_tv::Derid
{
namespace
{
// Each row is applied by name through `set_switch`. With `os_2.0` on, the application object uses
// 1024 patches in 8 banks and the limit of 113; turning it off gives 640 in 5 and 76.
const struct
{
    const char* name;
    bool on;
} edition_switches[] = {
    { "app_has_controls", true },
    { "combine_preset_buttons", true },
    { "tablet_display_midi_presets_ui", false },
    { "has_motion", true },
    { "has_synth_seq", true },
    { "capitalise_acronymns", true },
    { "full_screen_motion_seq", true },
    { "has_control_rhm", true },
    { "browser_has_upload", true },
    { "has_extended_macro_mod_map", true },
    { "os_2.0", true },
    { "new_synthmain_resize", true },
    { "new_auto_save", true },
    { "has_patch_browse", true },
    { "has_midi_learn", true },
    { "has_vmacro", true },
    { "seq_full_screen", true },
    { "seq_with_sliders", true },
    { "presets_xml_folder", true },
    { "preset_storage_use_full_xml_name", true },
    { "plugin_has_default_save", true },
    { "has_custom_layouts", true },
    { "has_envelope", true },
    { "has_lfo_display", true },
};

const char* const port_names[] = { "VURARAZEVI KB", "VURARAZEVI DR", "VURARAZEVI EXPLORER",
                                   "VURARAZEVI DELUXE" };

const char* const categories[] = { "Ambient", "Arp",    "Bass",     "BassLead", "Brass",
                                   "Chord",   "Drum",   "E-piano",  "FX",       "FX Music",
                                   "Keys",    "Lead",   "Organ",    "Pad",      "Perc",
                                   "Rhythmic", "Sequence", "Strings", "Vocal" };
} // namespace

AppState::AppState(nep_audio_app::AudioProcessor_Base* processor)
    : nep_audio_app::AppState(processor, "Tonvane-Derid", "Derid", "Derid", { "track_pc_refresh" })
{
    for (auto& s : edition_switches)
        set_switch(s.name, s.on);

    // The length comes from the array itself, so a name added to the table needs no count changed.
    device_port_names = juce::StringArray(port_names, (int) std::size(port_names));

    set_edition_value(3, int_version);
    set_product_code(product_code_text);
    set_version_suffix({});

    // One colour serves three roles, so changing it here changes accent, button and default part
    // together.
    const auto accent = juce::Colour(0xffcf4a20);
    edit_colours().accent = accent;
    edit_colours().button = accent;
    edit_colours().third = juce::Colours::darkorange;
    edit_colours().default_part = accent;

    patch_categories = juce::StringArray(categories, (int) std::size(categories));

    create_sections(named_section_count);
}
} // namespace nep_tv::Derid
