#pragma once

#include "midi/params/Parameters.h"

#include <atomic>

namespace nep_midi
{
class Preset;
}

namespace nep_tv::Derid
{
struct Time_Lists;

/** The edition's parameter collection: every Vurarazevi parameter, built by `init_parameters`
    in a fixed order, so that the indices (which the settings store) stay the same from build to
    build: the performance parameters (indices 0..24), the synth table, the FX table, the virtual
    macros and the rows that only firmware 2 has.

    The synth table is written section by section in DeridTable*.cpp, one builder per section,
    each a list of rows in the table's own notation (derid/DeridParameterRow.h).

    Threads: built on the message thread; afterwards as the base collection. */
class Parameters : public nep_midi::Parameters
{
public:
    static constexpr int custom_count = 16;
    static constexpr int xy_pad_count = 4;
    static constexpr int vmacro_count = 8;
    static constexpr int vmacro_dest_count = 4;
    /** The modulation matrix: its slots, and the NRPN numbers of their destination and source
        rows (the slot is the low byte). */
    static constexpr int mod_slot_count = 32;
    static constexpr int mod_dest_nrpn = 61;
    static constexpr int mod_source_nrpn = 62;

    Parameters();
    ~Parameters() override;

    /** Builds the whole table into an emptied collection. Reads the switches "os_2.0" and
        "has_vmacro" of the collection's application state. */
    void init_parameters() override;

    /** Colour i of the application state's colour list; white above 9, transparent black for
        any other index outside the list. */
    juce::Colour get_colour(int index) const override;

    using nep_midi::Parameters::update_ui;
    bool update_ui(nep_midi::Parameter& p, int value) override;

    /** Sets the parameters to their defaults. With part -1 (the whole patch) the eight macros
        are named "Macro1" .. "Macro8". */
    int set_defaults(bool send, bool mark, juce::NotificationType notification, int part,
                     const juce::String& prefix) override;

    /** With `send`, uploads the patch's image to the synth's edit slot; without, nothing. 0
        when nothing was sent, else 1. The values reach the panels through the patch. */
    int load(nep_midi::Preset& preset, int part, int slot, bool send) override;

    /** The synth table, in the order of its sections. The argument is not used. */
    void create_synth_parameters(int part);
    /** The FX table. The argument is not used. */
    void create_fx_parameters(int part);

    /** The five parameter names of effect type 1..9 (the index in the type list); empty for any
        other type. */
    static juce::StringArray get_fx_param_names(int type);

    /** Re-ranges the five generic parameters of the pre-FX (`pre`) or post-FX block for effect
        type `type` (1..9; any other type changes nothing). Values are not converted. */
    void set_pre_post_fx_params(int type, bool pre, bool update_ui, int instance);
    /** Ranges one of those rows, named `name` in the block's list for effect `type`: the rows'
        common reset, then the name's rule. Works on any copy of such a row. */
    static void range_fx_row(nep_midi::Parameter& p, const juce::String& name, int type, bool update_ui);
    /** The effect type the collection's own rows of the pre-FX (`pre`) or post-FX block are
        ranged for: 1..9, or 0 while they are as the table made them. Any thread. */
    int get_fx_ranged_type(bool pre) const { return fx_ranged_type[pre ? 0 : 1].load(); }
    /** Records that the block's own rows were just ranged for `type` (1..9). */
    void note_fx_ranged(bool pre, int type) { fx_ranged_type[pre ? 0 : 1].store(type); }

    /** Builds the 330-entry destination list, marks every listed parameter with its position,
        installs the list as the macro and the part-0 modulation destination table and fills
        the 96 "dest" rows from it. */
    void process_macro_mod_dests(int instance) override;

    /** "/m" macro "/" field for the macro itself (target -1), else "/m" macro "t" target "/"
        field, counted from 1. */
    juce::String get_macro_param_name(int macro, int target, const juce::String& field) const override;

private:
    std::atomic<int> fx_ranged_type[2]{ { 0 }, { 0 } }; // pre, post

    bool get_switch(const char* name) const;
    void reset_builder_context();

    // init_parameters, in this order.
    void add_performance_parameters();
    void add_virtual_macros();
    void add_firmware2_parameters();
    void group_parameters();

    // create_synth_parameters, in this order.
    void set_synth_context();
    void add_patch_rows(bool os2);
    void add_voice_rows(bool os2);
    void add_arp_rows(bool os2);
    void add_ribbon_rows(bool os2);
    void add_system_rows();
    void add_oscillator_rows();
    void add_mutant_rows(bool os2);
    void add_ring_noise_rows();
    void add_mixer_rows();
    void add_filter_rows(bool os2);
    void add_amp_rows();
    void add_envelope_rows(const Time_Lists& times);
    void add_lfo_rows(const Time_Lists& times);
    void add_macro_rows();
    void add_mod_matrix_rows();
};
} // namespace nep_tv::Derid
