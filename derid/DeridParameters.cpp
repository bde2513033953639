/*
 * Fills the parameter collection row by row, giving a row its place in the patch image, its MIDI
 * numbers and its display settings, and then hands the collection to the MIDI engine. The `ctx_`
 * fields are shared state between the builders: `Row::add` completes a row from whatever they hold
 * at that moment, so a section sets them before it adds its rows. `init_parameters` fixes the
 * order: performance rows, synth table, FX, then the rows that depend on application switches, and
 * last the grouping and ownership pass over the finished list. The remaining methods work on the
 * built table: they look up colours, restore defaults and pass a preset's image to the engine for
 * sending.
 */
#include "derid/DeridParameters.h"
#include "derid/DeridMIDIProcessor.h"

#include "app/AppState.h"
#include "derid/DeridParameterRow.h"
#include "derid/DeridPatchImage.h"
#include "derid/DeridValueLists.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Preset.h"
#include "midi/sysex/SysexProcessor.h"

namespace nep_tv::Derid
{
Parameters::Parameters()
{
    // Eight macros with eight targets each: the destination lists fill all their "dest" rows.
    macro_count = 8;
    macro_slot_count = 8;
}

Parameters::~Parameters() = default;

// Without an application state every switch reads as off, so the rows that depend on one are left
// out.
bool Parameters::get_switch(const char* name) const
{
    const auto* state = get_app_state();
    return state != nullptr && state->get_switch(name);
}

void Parameters::reset_builder_context()
{
    // A rebuild starts from the same context as the first build, so it gives the same table.
    ctx_part = -1;
    // With firmware 2 a build ends with the section at 14, from the last LFO loop; left there, the
    // next build's performance rows would be added under it.
    ctx_instance = -1;
    ctx_sysex_base = 0;
    ctx_port = 0;
    ctx_section = -1;
    ctx_ui_part = 0;
    ctx_ch_slot = -1;
    ctx_colour_index = 0;
    ctx_min = ctx_max = -1;
    ctx_midi_min = ctx_midi_max = -1;
    ctx_value_box_width = -1;
    ctx_fourteen_bit = false;
    ctx_part_prefix = {};
    ctx_value_type = Value_Type::byte;
}

void Parameters::init_parameters()
{
    reset_builder_context();
    for (auto& type : fx_ranged_type)
        type = 0; // the FX rows are made anew
    patch_image::register_image(*this);

    ctx_flag25 = true; // every parameter is a host parameter unless its row says otherwise
    bulk_rand_output = false; // every randomised value goes out on its own
    ctx_ch_slot = 0;
    ctx_part = -1; // the performance parameters are in no image
    ctx_instance = -1;
    add_performance_parameters();

    create_synth_parameters(0);
    create_fx_parameters(0);
    // Runs when the synth and FX rows are in the collection and before the virtual macro and
    // firmware-2 rows are, so it cannot find those two groups on a first build.
    process_macro_mod_dests(-1);

    // The FX builder has run since `set_synth_context`, so the part, instance and colour are set
    // again for the optional rows. The value type is not set again and carries over from the
    // builders before.
    ctx_part_prefix = {};
    ctx_colour_index = 0;
    ctx_part = patch_image::image_type;
    ctx_instance = patch_image::image_index;
    ctx_ui_part = 0;

    if (get_switch("has_vmacro"))
        add_virtual_macros();
    if (get_switch("os_2.0"))
        add_firmware2_parameters();

    // Must follow the last `add`: a row added later would be in no prefix group and would have no
    // owner.
    group_parameters();
    for (auto& p : params)
        if (p != nullptr)
            p->owner = this;

    // The collection has one part, so the first port's part channels stay as they are.
    if (auto* processor = get_midi_processor())
        processor->set_parameters(this, this);
}

//==============================================================================
// Performance parameters, virtual macros and firmware-2 rows

void Parameters::add_performance_parameters()
{
    // The record's fields are set before `add`, which hands the record to the collection.
    auto performance_row = [this](const juce::String& path, int host_index, bool local) {
        Row row(path);
        auto& p = row.record();
        p.host_index = host_index;
        p.may_vary = false;
        p.xy_mappable = false;
        p.dc_flag = local;
        row.add(*this);
    };

    for (int n = 1; n <= custom_count; ++n)
    {
        performance_row("perf/custom/" + juce::String(n), n - 1, true);

        // A custom control passes every value on to the parameter it is mapped to.
        if (auto* custom = get_param_("/custom/" + juce::String(n)))
            custom->add_value_updated_callback(nullptr, [this, custom](int value) {
                // The target is read on each call, so a new mapping takes effect without
                // registering the callback again. An unmapped control does nothing here.
                if (auto* target = custom->remote_target)
                    output_control(*target, value);
                return true;
            });
    }

    // Custom control n has host index n - 1, and the pads start at 16: pad 1 takes 16 and 17, pad
    // 2 takes 18 and 19. More than 16 custom controls would run into the pads' numbers.
    for (int pad = 1; pad <= xy_pad_count; ++pad)
    {
        const auto base = "perf/xy" + juce::String(pad);
        performance_row(base + "/x", 14 + 2 * pad, true);
        performance_row(base + "/y", 15 + 2 * pad, true);
    }

    performance_row("/morph", -1, false);
}

void Parameters::add_virtual_macros()
{
    // Rows of the application's own macros: kept with the application, never in a patch.
    auto app_row = [](nep_midi::Parameter& p) {
        p.plain_key = true;
        p.rand_list = false; // not in the randomise list
        p.morph_list = false; // not in the morph list
        p.not_in_patch = true;
        p.load_with_patch = false;
    };
    auto hidden_from_host = [](nep_midi::Parameter& p) {
        p.host_exposed = false;
        p.host_exposed_fixed = true;
    };
    auto dest_row = [&](Row& row, const juce::String& short_name) {
        auto& p = row.record();
        app_row(p);
        p.xy_mappable = false;
        p.in_param_menus = false;
        hidden_from_host(p);
        p.display_text = short_name;
    };
    // One letter for each target, so `vmacro_dest_count` must not exceed four.
    const char* const letters[] = { "a", "b", "c", "d" };

    for (int m = 1; m <= vmacro_count; ++m)
    {
        const auto macro = juce::String(m);
        // Macro 1 has section 1024 and macro 8 has 1031, just below the target sections that start
        // at 1032. A ninth macro would share a section with the first target of macro 1.
        ctx_section = 1023 + m;

        Row value("perf/vmacro/" + macro);
        value.range(0, 127);
        {
            auto& p = value.record();
            app_row(p);
            p.may_randomise = p.may_morph = false;
            p.xy_mappable = false;
            p.patch_value = p.section_value = false;
            hidden_from_host(p);
        }
        value.add(*this);

        Row pos("vmacros/vmacro_" + macro + "/pos");
        pos.kind(Control_Type::horizontal_slider);
        {
            auto& p = pos.record();
            app_row(p);
            p.show_value_box = true;
            p.menu_name = p.display_text2 = "VMacro " + macro + " Pos";
            p.display_text = "macro_pos";
            p.in_param_menus = false;
        }
        pos.add(*this);

        Row name("vmacros/vmacro_" + macro + "/name");
        name.kind(Control_Type::label);
        app_row(name.record());
        name.record().xy_mappable = false;
        hidden_from_host(name.record());
        name.add(*this);

        for (int j = 0; j < vmacro_dest_count; ++j)
        {
            // Four sections are set aside for each macro: macro 2 with target c (j = 2) gives 1032
            // + 4 + 2 = 1038.
            ctx_section = 1032 + 4 * (m - 1) + j;
            const auto base = "vmacros/vmacro_" + macro + "::dest_" + letters[j] + "/";
            const auto short_base = juce::String("macro_dest_") + letters[j] + "_";

            Row dest(base + "dest");
            // `names` sets the maximum to the last name's position, here 0, so "None" is the
            // single value the row has when it is added.
            dest.names({ "None" }).kind(Control_Type::combo).grid(grid::vmacro_dest).flags("I");
            dest_row(dest, short_base + "dest");
            dest.add(*this);

            Row start(base + "start");
            start.range(0, 127).def(0);
            dest_row(start, short_base + "start");
            start.add(*this);

            Row end(base + "end");
            end.def(127);
            dest_row(end, short_base + "end");
            end.add(*this);

            Row depth(base + "depth");
            depth.def(127);
            dest_row(depth, short_base + "depth");
            depth.add(*this);
        }
    }
    ctx_section = -1;
}

// clang-format off
void Parameters::add_firmware2_parameters()
{
    // The nine numbers 0, 8, ... 64 pair with the nine `quantize` names and the image numbers 0 to
    // 8. Position 3, "65", is MIDI 24 and image number 3. A name added to the list needs an entry
    // in both maps.
    const auto eight_steps = numbers(0, 64, 8);
    const juce::StringArray bit_redux{ "Off", "16", "12", "10", "9", "8", "7", "6", "5", "4", "3", "2" };
    const juce::StringArray quantize{ "Off", "257", "129", "65", "33", "17", "9", "5", "3" };

    ctx_section = 26;
    // The image holds the value plus 32: -32 is stored as 0, 0 as 32 and 10 as 42.
    Row("/arp/step_offset").image(2456).range(-32, 32).midi(-32, 32).raw(0, 64).centre(32).flags("Z").add(*this);

    ctx_section = 27;
    // The three ranges are linear, so a value v is stored as v + 128 and is (v + 128) * 8 in MIDI
    // terms: 0 gives 128 and 1024, 64 gives 192 and 1536. The empty lists still matter, because
    // calling `value_map` is what makes `add` pass the map settings, with output off, to the
    // record.
    for (int i = 1; i <= 8; ++i)
        Row("/voice/mod_" + juce::String(i)).image(2396 + 2 * (i - 1)).range(-128, 128).nrpn(113, i).midi(0, 2048).raw(0, 256).centre(128)
            .value_map({}, {}, false).flags("Z").add(*this);
    // Uses LSB 0 of NRPN MSB 113, next to LSB 1 to 8 of the modulation rows above.
    Row("/voice/sus_pedal").image(2454).nrpn(113, 0).names({ "Sustain", "Sosten", "Mod Only" }).kind(Control_Type::combo)
        .value_map({ 0, 8, 16 }, { 0, 1, 2 }, false).flags("I").add(*this);

    for (int n = 1; n <= 3; ++n)
    {
        ctx_section = n - 1;
        // The three oscillators share NRPN 63:64 and are told apart by the fixed data-entry MSB, 0
        // to 2.
        Row("/oscs-osc" + juce::String(n) + "/bit_redux").image(2480 + 2 * (n - 1)).nrpn(63, 64, n - 1).names(bit_redux).kind(Control_Type::combo).flags("I").add(*this);
    }
    // Envelopes take NRPN LSB 17 to 21 and image offsets 2460 to 2468; the LFO rows below go
    // straight on from LSB 22 and offset 2470. A sixth envelope would land on the numbers of LFO
    // 1.
    for (int k = 1; k <= 5; ++k)
    {
        ctx_section = 4 + k;
        Row("/envs-env" + juce::String(k) + "/quantize").image(2460 + 2 * (k - 1)).nrpn(113, 16 + k).names(quantize).kind(Control_Type::combo)
            .value_map(eight_steps, numbers(0, 8), false).flags("I").add(*this);
    }
    for (int k = 1; k <= 5; ++k)
    {
        ctx_section = 9 + k;
        Row("/lfos-lfo" + juce::String(k) + "/quantize").image(2470 + 2 * (k - 1)).nrpn(113, 21 + k).names(quantize).kind(Control_Type::combo)
            .value_map(eight_steps, numbers(0, 8), false).flags("I").add(*this);
    }
    for (int k = 1; k <= 5; ++k)
    {
        ctx_section = 9 + k;
        Row("/lfos-lfo" + juce::String(k) + "/semi_lock").image(2326 + 2 * (k - 1)).range(0, 1).kind(Control_Type::toggle).add(*this);
    }
}
// clang-format on

void Parameters::group_parameters()
{
    for (auto& p : params)
    {
        if (p == nullptr)
            continue;
        // The key is the name up to its last slash: "/voice/mod_1" goes under "/voice". A name
        // with no slash gives -1, which is raised to 0 and so yields the empty key. The groups are
        // given plain pointers, while `params` keeps the rows.
        const auto& name = p->name;
        prefix_groups[name.substring(0, juce::jmax(0, name.lastIndexOfChar('/')))].add(p.get());
    }
}

//==============================================================================
// The synth table, in the order of its sections

void Parameters::set_synth_context()
{
    // The record's part and instance are the image type and index; its group is the colour index.
    ctx_part = patch_image::image_type;
    ctx_instance = patch_image::image_index;
    ctx_port = 0;
    ctx_ch_slot = 0;
    ctx_colour_index = 0;
    ctx_ui_part = 0;
    ctx_sysex_base = 0;
    // A row whose image column names no type takes this one, two bytes for a value, which is why
    // neighbouring image offsets are two apart.
    ctx_value_type = Value_Type::u16_le;
    ctx_value_box_width = 50;
    ctx_fourteen_bit = true;
    ctx_part_prefix = {};
}

void Parameters::create_synth_parameters(int)
{
    set_synth_context();
    const bool os2 = get_switch("os_2.0");

    add_patch_rows(os2);
    add_voice_rows(os2);
    add_arp_rows(os2);
    add_ribbon_rows(os2);
    add_system_rows();

    add_oscillator_rows();
    add_mutant_rows(os2);
    add_ring_noise_rows();
    add_mixer_rows();

    add_filter_rows(os2);
    add_amp_rows();

    // Made once and passed to both the envelope and the LFO rows, so the two work from the same
    // lists.
    const auto times = make_time_lists();
    add_envelope_rows(times);
    add_lfo_rows(times);
    add_macro_rows();
    add_mod_matrix_rows();
}

//==============================================================================
// Overrides

juce::Colour Parameters::get_colour(int index) const
{
    // Tested before the application state, so an index of 10 or more is white even with no state
    // or with a longer colour list. A negative index, or one past the end of the list, gives
    // transparent black.
    if (index > 9)
        return juce::Colours::white;
    if (const auto* state = get_app_state())
    {
        const auto& list = state->get_colours().list;
        if (index >= 0 && index < list.size())
            return list.getReference(index);
    }
    return juce::Colours::transparentBlack;
}

bool Parameters::update_ui(nep_midi::Parameter&, int)
{
    // A parameter bound to a text button relabels the button here once the button exists; the
    // generic update always runs as well.
    return false;
}

int Parameters::set_defaults(bool send, bool mark, juce::NotificationType notification, int part,
                             const juce::String& prefix)
{
    // The generic defaults go first, so that the macro names set below are not overwritten by
    // them. The names do not add to the returned count.
    const int count = nep_midi::Parameters::set_defaults(send, mark, notification, part, prefix);

    if (part == -1)
        for (int m = 1; m <= 8; ++m)
            if (auto* name = get_param_("/m" + juce::String(m) + "/name"))
                name->set_val(juce::String("Macro") + juce::String(m), false);
    return count;
}

// Returns 0 when nothing is sent and 1 when the image was handed over. With the edition's engine,
// 1 means queued and not yet confirmed by the synth. `part` is passed on as the category, so -1
// goes to the synth's edit slot there.
int Parameters::load(nep_midi::Preset& preset, int part, int, bool send)
{
    auto* midi = preset.get_midi_processor();
    auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr;
    // The order of the tests matters: `to_sysex` runs last, so the image is built only when there
    // is a SysEx processor to send it, and a negative result stops the load before the buffer is
    // read.
    if (!send || sysex == nullptr || preset.to_sysex(false, false) < 0)
        return 0;
    // The transfer waits for the synth's acknowledgements: the edition's engine runs it on its
    // send thread, so that a patch chosen does not hold up the message thread.
    if (auto* engine = dynamic_cast<MIDIProcessor*>(midi))
        engine->send_preset_sysex_later(preset.get_sysex_buf(), part, 0);
    else
        sysex->send_sysex_buf(part, 0, preset.get_sysex_buf().get_data(), -1);
    return 1;
}
} // namespace nep_tv::Derid
