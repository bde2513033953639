// The edition's application state: its switches on every form, its port names, categories,
// version, colours and named sections.
#include "derid/DeridAppState.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace
{
using State = nep_tv::Derid::AppState;

struct Form
{
    const char* name;
    bool phone, tablet;
};
const Form forms[] = { { "desktop", false, false }, { "phone", true, false }, { "tablet", false, true } };

// Puts the two static form flags in place for one scope. The destructor sets both to false
// whatever they were before, so the next test starts from the desktop form even after a failed
// expectation. Two of these must not be nested, since the inner one would wipe the outer one's
// flags.
struct Form_Flags
{
    Form_Flags(const Form& f)
    {
        nep_app::AppState::m_phone = f.phone;
        nep_app::AppState::m_tablet = f.tablet;
    }
    ~Form_Flags() { nep_app::AppState::m_phone = nep_app::AppState::m_tablet = false; }
};

struct Switch
{
    const char* name;
    bool on;
};
// There is one expected value per switch and no column for the form. The whole table is checked on
// desktop, phone and tablet, so a switch that came to depend on the form would fail there.
const Switch edition_switches[] = {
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
    // Left as the base has them.
    { "has_seq", false },
    { "has_vmod", false },
};
} // namespace

TEST(DeridAppState, SwitchesOnEveryFormAndBothInstances)
{
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.name);
        // Must stand before the two states below, so that they are built, queried and destroyed
        // while the form's flags hold.
        Form_Flags flags(form);
        // The process-wide state and the application object's own one.
        State process_wide(nullptr), own(nullptr);
        for (const auto& s : edition_switches)
        {
            EXPECT_EQ(process_wide.get_switch(s.name), s.on) << s.name;
            EXPECT_EQ(own.get_switch(s.name), s.on) << s.name;
        }
    }
}

TEST(DeridAppState, PortNamesAndCategoriesInOrder)
{
    State state(nullptr);
    // StringArray equality compares element by element, so a changed order fails as much as a
    // changed name.
    EXPECT_EQ(
        state.get_device_port_names(),
        juce::StringArray({ "VURARAZEVI KB", "VURARAZEVI DR", "VURARAZEVI EXPLORER", "VURARAZEVI DELUXE" }));
    EXPECT_EQ(state.get_patch_categories(),
              juce::StringArray({ "Ambient", "Arp", "Bass", "BassLead", "Brass", "Chord", "Drum", "E-piano",
                                  "FX", "FX Music", "Keys", "Lead", "Organ", "Pad", "Perc", "Rhythmic",
                                  "Sequence", "Strings", "Vocal" }));
}

TEST(DeridAppState, VersionColoursAndSettings)
{
    State state(nullptr);
    EXPECT_EQ(state.get_app_name(), "Tonvane-Derid");
    EXPECT_EQ(state.get_second_name(), "Derid");
    EXPECT_EQ(state.get_int_version(), 2110);
    EXPECT_EQ(state.get_version_suffix(), "");
    // getARGB includes the alpha byte, so the leading ff asks for full opacity as well as the
    // colour.
    EXPECT_EQ(state.get_colours().accent.getARGB(), 0xffcf4a20u);
    EXPECT_EQ(state.get_colours().button.getARGB(), 0xffcf4a20u);
    EXPECT_EQ(state.get_colours().third.getARGB(), 0xffff8c00u);
    EXPECT_EQ(state.get_colours().option_button, juce::Colours::white);
    EXPECT_TRUE(state.get_registered_settings().contains("_auto_track_pc_refresh"));
}

TEST(DeridAppState, NamedSectionsHaveTenEmptySlots)
{
    State state(nullptr);
    EXPECT_EQ(state.get_section_count(), 71);
    // Valid sections are 0 to 70 plus the lone number 1024, which the count of 71 leaves out. The
    // cases sit on both sides of each edge: 70 has slots and 71 has none, 1024 has slots while
    // 1023 and 1025 have none.
    struct
    {
        int section, slots;
    } cases[] = { { 0, 10 },   { 70, 10 },   { 71, 0 },   { 500, 0 },
                  { 1023, 0 }, { 1024, 10 }, { 1025, 0 }, { -1, 0 } };
    for (auto& c : cases)
        EXPECT_EQ(state.get_num_slots(c.section), c.slots) << c.section;

    for (int slot = 0; slot < 10; ++slot)
    {
        EXPECT_EQ(state.get_slot_name(70, slot), "");
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(state.get_slot_values(1024, slot), nullptr);
        EXPECT_TRUE(state.get_slot_values(1024, slot)->empty());
    }
    // A section out of range gives a null pointer, whereas a valid slot without values gives an
    // empty list.
    EXPECT_EQ(state.get_slot_values(71, 0), nullptr);
}
