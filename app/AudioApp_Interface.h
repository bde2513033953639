#pragma once

#include "app/Storage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <utility>

namespace juce
{
class AudioProcessorEditor;
class Component;
class AudioProcessorParameter;
} // namespace juce

namespace nep_midi
{
class Parameter;
} // namespace nep_midi

namespace nep_app
{
class AppState;
class MIDIProcessor_Interface;

/** The application object as panels, the model and the edition reach it. Grows with the
    subsystems it hands out. */
class AudioApp_Interface : public virtual Storage_Interface
{
public:
    /** Edition options held by the application object. */
    struct Options
    {
        bool motion_layout = false; // also offers the tuning page in the main selector
        int tuning_tables = 0;      // slots of the tuning set; 0: the tuning page stays empty
        int lowest_octave = -2;     // octave of MIDI note 0 in note names (middle C: this + 5)
        int tuning_fine_min = 0;    // range of a tuning entry's fine value
        int tuning_fine_max = 0;

        /** Motion lanes: the lanes a patch may carry and the editor that draws them. */
        struct Motion
        {
            int num_banks = 0;         // lanes the editor shows; above 0: patches carry motion data
            int num_sliders = 0;       // steps per lane; 0: the main window sets up no lanes
            int max_value = 127;       // highest bar value before a target parameter is known
            int slot_count = 4;        // motion slots a patch stores (at least num_banks)
            int values_per_slider = 4; // values per step of a stepped lane, at most 5
            bool slot_enabling = false;        // slots can be switched on and off ("EnableBanks")
            bool step_enabling = false;        // the bar row's own row of step switches
            bool global_step_enabling = false; // one row of step switches for all slots ("EnableSteps")
            bool smoothing = false;            // the "Smooth" toggle: a slot keeps 1 or all values per step
            // Carried along for the editors; nothing reads them yet.
            int extra_int_1 = 0;
            bool extra_flag_1 = true;
            int extra_int_2 = 0;
            // The bar row's background, bar and highlight colours.
            juce::Colour background_colour { juce::Colours::black };
            juce::Colour bar_colour { juce::Colours::white };
            juce::Colour highlight_colour { juce::Colours::red };
            bool extra_flag_2 = true;
            juce::StringArray param_names; // parameter paths (or plain names) a lane may target
        };

        /** The step sequencer: whether patches carry a sequence and how its editor looks. */
        struct SynthSeq
        {
            /** The step field a lane edits. */
            enum LaneData
            {
                note = 0,
                velocity = 1,
                gate = 2,
                second_flag = 3,
                trigger = 4
            };

            /** One lane of a track: a row of one control per step. */
            struct Lane
            {
                /** Step index, value and the step's control; answers whether to use the
                    returned value instead of the edited one. */
                using Hook =
                    std::function<std::pair<bool, int>(int step, int value, juce::Component* control)>;

                int kind = -1;    // 0 toggle cells, 2 note sliders, 3 bars; others: no control
                int field = note; // a LaneData
                juce::String name;
                int range_min = 0;
                int range_max = 0;
                Hook value_hook;
                Hook second_hook;
            };

            int track_count = 0; // above 0: patches carry step-sequence data
            int num_steps = 0;
            int note_min = 0;
            int note_max = 127;
            int octave_offset = 0; // added to the octave that every note slider shows
            int bpm_min = 20;
            int bpm_max = 240;
            float bpm_interval = 1.0f;
            int swing_min = 50;
            int swing_max = 75;
            juce::StringArray res_names;
            // The optional controls of the editor, each shown only when its flag is on.
            bool has_step_enables = false;    // the step-on grid ("EnableSteps")
            bool has_step_activation = false; // the step-active grid ("ActivateSteps")
            bool has_bpm = false;
            bool has_swing = false;
            bool has_gate = false;
            bool has_res = false;
            // The track enable grid's cells: "On" and "Smth" per track. No edition of this
            // program sets them.
            bool show_on_flags = false;
            bool show_smooth_flags = false;
            juce::Array<Lane> lanes;

            /** A copy of lane `index`; a lane of kind -1 (no control) when there is none. */
            Lane get_lane(int index) const
            {
                return juce::isPositiveAndBelow(index, lanes.size()) ? lanes.getReference(index) : Lane {};
            }
        };

        Motion motion;
        SynthSeq synth_seq;
    };

    virtual void clearParameters() = 0;
    virtual void updateHostDisplay() = 0;
    virtual void addParameter(juce::AudioProcessorParameter* parameter) = 0;
    virtual int get_num_parameters() = 0;
    /** A host parameter write the application handles itself; false lets the generic handling
        run. */
    virtual bool host_update(nep_midi::Parameter&, double) { return false; }
    virtual void add_msg_to_host_output(const juce::MidiMessage& message) = 0;
    virtual int get_plugin_instance() const = 0;
    /** The application's MIDI engine (owned by the application); null before it is made. */
    virtual MIDIProcessor_Interface* get_midi_proc() const = 0;
    virtual AppState* get_app_state() = 0;
    virtual const AppState* get_app_state() const = 0;
    virtual const juce::String& get_storage_root() const = 0;
    virtual int get_current_preset() const = 0;
    virtual void set_current_preset(int n) = 0;
    virtual juce::AudioProcessorEditor* getActiveEditor() = 0;
    virtual juce::String get_startup_property(const juce::String& key, const juce::String& def) = 0;
    virtual void set_startup_property(const juce::String& key, const juce::String& value,
                                      bool save)
        = 0;
    virtual void set_startup_property(const juce::String& key, int value, bool save) = 0;
    virtual void set_capabilities() = 0;
    virtual void show_tvcontrol_menu() = 0;
    virtual bool has_completed_init() const = 0;
    virtual bool is_ext_app() const = 0;
    virtual const Options& get_options() const = 0;
    virtual void setup_data_access() = 0;
    virtual void data_init_completed() = 0;
    virtual void gui_creation_completed() = 0;
    virtual void complete_init() = 0;
    virtual void complete_synth_setup(bool force) = 0;
    virtual juce::String get_cmd_or_ctrl() const = 0;
    virtual bool show_midi_monitor(bool consult_setting) const = 0;
    virtual bool has_plugin_loaded_state(bool clear) = 0;
    virtual const juce::String& get_loaded_preset_name() const = 0;
    virtual juce::String get_app_version() const = 0;
    /** Adds a line to the program's log. */
    virtual void log_msg(const juce::String& message, bool unused = false, bool new_log = false) = 0;

    /** Asks the update service for a newer release and offers it (message thread). */
    virtual void check_for_update(bool manual, bool dry_run) = 0;
    /** The same check without the message thread waiting for the service's answer. */
    virtual void check_for_update_in_background(bool manual, bool dry_run) { check_for_update(manual, dry_run); }
    /** The newer release a check offered: number (0: none) and display text. */
    virtual int get_int_update_ver() const = 0;
    virtual juce::String get_update_ver() const = 0;

    //==============================================================================
    // Patch model: auto-save of one slot of the main set (slot, two flags, third flag).
    // Without an auto-save store nothing happens and the answer is false.
    virtual bool do_auto_save_new(int, bool, bool, bool) { return false; }
    /** Saves slot `slot` as `do_auto_save_new(slot, whole, true, false)` does, but shows no
        message: the caller says what its operation did not do. False, with why in `failed`
        ("<file> cannot be written", or "the disk is full (<file>)"), when the save failed. */
    virtual bool save_slot(int slot, bool whole, juce::String& failed)
    {
        failed = {};
        return do_auto_save_new(slot, whole, true, false);
    }

    //==============================================================================
    // Auto-save and the whole-application file: the settings-only or whole-state save, the
    // sequencer save, and whether `store` / `restore` carry the settings block (the file
    // functions set it from their own argument).
    virtual bool do_auto_save(bool, bool, bool) { return false; }
    virtual bool do_seq_auto_save(bool) { return false; }
    virtual void set_include_settings(bool on) {}
    virtual void set_include_settings_on_load(bool on) {}
};
} // namespace nep_app
