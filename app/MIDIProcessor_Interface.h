#pragma once

#include <juce_core/juce_core.h>

namespace nep_app
{
class Parameters_Interface;

/** The MIDI engine as the GUI and the application see it. */
class MIDIProcessor_Interface
{
public:
    virtual ~MIDIProcessor_Interface() = default;

    virtual bool is_startup_complete() const = 0;
    virtual void set_loopback(bool on) = 0;

    /** Sends one complete SysEx message (F0 .. F7) on a logical port; false when the port's
        output is not open. A non-zero interval asks for timed resends of a stored copy. */
    virtual bool output_sysex_msg(int port, const juce::uint8* data, int size, int interval, int last) = 0;

    virtual void set_ui_needs_update(bool needs) = 0;
    virtual void send_all_notes_off(bool skip) = 0;
    virtual Parameters_Interface* get_parameters_interface() = 0;
    virtual void set_startup_complete() = 0;
    virtual void fetch_full_synth_state(bool flag) = 0;
    virtual void set_active(bool active) = 0;
    virtual bool is_show_val() const = 0;
    virtual bool is_show_vals() const = 0;
    virtual bool is_show_vals_above() const = 0;
};
} // namespace nep_app
