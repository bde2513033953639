/*
 * Builds a small parameter collection wired to a test engine, then makes patches and whole patch
 * sets on that engine. The constructor registers the parameters before handing the collection to
 * the engine, and make_set builds its patches through make, so they all share one engine and image
 * layout. Patches keep a pointer to the fixture's engine.
 */
#include "support/PresetFixtures.h"

namespace tonvane_test
{
Preset_Fixture::Preset_Fixture()
{
    state.set_switch("new_auto_save", true);
    state.set_switch("preset_storage_use_full_xml_name", true);
    wave = add_current("/osc1/wave", [](nep_midi::Parameter& p) { p.def_val = 3; });
    level = add_current("/osc1/level", [](nep_midi::Parameter& p) {
        p.min = -64;
        p.max = 63;
    });
    category = add_current("/patch/category", [](nep_midi::Parameter& p) { p.max = 20; });
    name = add_current("/patch/name",
                       [](nep_midi::Parameter& p) { p.value_type = nep_midi::Value_Type::patch_name; });
    text =
        add_current("/patch/text", [](nep_midi::Parameter& p) { p.value_type = nep_midi::Value_Type::text; });
    tune = add_current("/global/tune", [](nep_midi::Parameter& p) {
        p.underscore_key = true;
        p.max = 200;
        p.def_val = 100;
    });
    hold = add_current("/perf/hold", [](nep_midi::Parameter& p) { p.not_in_patch = true; });
    midi.set_parameters(&params, nullptr);
}

Preset_Fixture::~Preset_Fixture()
{
    // Runs before the members and the base are destroyed, so the collection drops its pointer to
    // patch values first.
    params.loaded_patch_values = nullptr;
}

std::unique_ptr<nep_midi::Preset> Preset_Fixture::make(int index, const juce::String& patch_name,
                                                       int image_size)
{
    auto p = std::make_unique<nep_midi::Preset>(&midi, index, patch_name, "Test Patch");
    p->get_sysex_buf().set_payload(0, 1, 0, 0, image_size, 5, 17, -1, {}, {}, "Init", {}, {});
    // The region covers bytes 40 to 43, so an image_size below 44 would not contain it.
    p->get_sysex_buf().fixed_data.push_back({ 1, 40, 4, {} });
    return p;
}

std::unique_ptr<nep_midi::Presets> Preset_Fixture::make_set(int banks, int per_bank,
                                                            const juce::String& set_name, int image_size)
{
    auto set =
        std::make_unique<nep_midi::Presets>(set_name, "Patch", "Patches", banks * per_bank, 1, banks, -1);
    // Index -1 marks these as outside the numbered slots; release() gives up this side's
    // ownership.
    for (int i = 0; i < 2; ++i)
        set->set_temp_preset(i, make(-1, "Temp Patch " + juce::String(i + 1), image_size).release());
    // Indices run on across banks: 2 banks of 4 give 0 to 7.
    for (int i = 0; i < banks * per_bank; ++i)
        set->add(make(i, "Init", image_size).release(), true);
    return set;
}
} // namespace tonvane_test
