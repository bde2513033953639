#pragma once

// A set of MIDI devices handed to a loaded copy of the program across a binary boundary.
//
// A host that loads the plug-in has its own copy of every class, so it cannot hand the plug-in a
// `nep_midi::MIDIDevices` object. It hands it this table of plain C functions instead: the
// plug-in's copy wraps the table in a `MIDIDevices` of its own and installs it in place of the
// system's devices, so the plug-in's engine reaches the host's devices through the same seam as
// always. Nothing but plain data crosses: texts are UTF-8, messages are bytes, devices are
// opaque handles. Only a program that loaded the plug-in can call the entry point, and nothing
// in the program itself does.
//
// Threads: as for `MIDIDevices`. `receive` runs on the device side's input thread.

#include <cstddef>

extern "C" {
/** Called once per device by `list`. */
typedef void (*tonvane_midi_bridge_add)(void* list, const char* name, const char* identifier);
/** Called for each complete message of an open, started input. */
typedef void (*tonvane_midi_bridge_receive)(void* receiver, const unsigned char* bytes, int size);

struct tonvane_midi_bridge
{
    /** `tonvane_midi_bridge_version` of the side that filled the table. */
    int version;
    void* devices;
    /** Lists the outputs (outputs != 0) or the inputs, calling `add` for each. */
    void (*list)(void* devices, int outputs, tonvane_midi_bridge_add add, void* list);
    /** An opened device's handle, or null. Inputs are not started yet. */
    void* (*open_input)(void* devices, const char* identifier, tonvane_midi_bridge_receive receive,
                        void* receiver);
    void* (*open_output)(void* devices, const char* identifier);
    void (*start_input)(void* input);
    void (*stop_input)(void* input);
    /** Closes an input; waits for a `receive` in progress to return. */
    void (*close_input)(void* input);
    void (*send)(void* output, const unsigned char* bytes, int size);
    void (*close_output)(void* output);
};

/** Points the MIDI engine at the table's devices (not copied: it must outlive their use);
    null gives the system's devices back. Returns 0 when the table's version is unknown. */
typedef int (*tonvane_use_midi_bridge_function)(const tonvane_midi_bridge* bridge);
}

namespace nep_midi
{
constexpr int tonvane_midi_bridge_version = 1;
/** The name under which a loaded plug-in exports its `tonvane_use_midi_bridge_function`. */
constexpr const char* tonvane_use_midi_bridge_name = "tonvane_use_midi_bridge";
} // namespace nep_midi
