#pragma once

#include "midi/params/ParameterSupport.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

namespace nep_midi
{
class MIDIProcessor;
class Parameter;
class Parameters;

/** An application-side macro: one position from 0 to 127 that moves up to four destination
    parameters at once, each between its own start and end value and scaled by its own depth.
    The synth knows nothing of it: the macro works out every destination's value and the engine
    sends it as an ordinary parameter change. The engine owns eight (see VMacro_Set).

    The patch keeps a macro's settings as ordinary parameters ("/vm" n "/pos" and
    "/vm" n "/dest" l "/dest", "/start", "/end", "/depth"); a stored destination is 0 for none,
    otherwise 1 + the parameter's index in the collection.

    Message thread only: the macro parameters' value callbacks (see VMacro_Set::link) and patch
    loading drive it. */
class VMacro
{
public:
    /** One destination slot; in use while `param` is set. */
    struct Dest
    {
        Parameter* param = nullptr; // not owned; null: the slot is empty
        int start = 0;              // destination value at position 0, in the parameter's units
        int end = 127;              // destination value at position 127 (may lie below start)
        int depth = 127;            // 0 to 127; 127 is the full start-to-end swing
    };

    static constexpr int num_macros = 8;
    static constexpr int num_dests = 4;
    static constexpr int max_pos = 127;

    /** Moves every destination in use to its value at `new_pos`; a position outside 0..127 drives
        them to 0. Only a parameter whose value changes (within its range) is touched: it is
        marked for a refresh of its control and, with `send`, sent to the synth. `pos` is stored
        last, whatever its value. */
    void set_pos(int new_pos, bool send);

    /** "[V-Macro n]" without destinations (even for a user-given name); otherwise, unless the
        user named the macro, the one destination's full name or "V-Macro n" for several. */
    void generate_macro_name();

    /** The value a slot takes at a position within 0..127: start + depth / 127 x (end - start) x
        pos / 127, truncated toward zero; none when it lies beyond the int range. */
    static std::optional<int> dest_value(const Dest& d, int pos);

    /** The parameter a stored destination value names: value - 1 is its index in the collection.
        Null for 0 and for anything outside 1..`num_dest_candidates`. */
    static Parameter* dest_param(const Parameters& params, int value);
    /** The highest stored destination value that names a parameter: the collection's size. */
    static int num_dest_candidates(const Parameters& params);

    int index = 0; // 0 to 7; the user sees index + 1
    int pos = 0;   // the last position given to set_pos, also when out of range
    juce::String name;
    bool custom_name = false; // `name` was typed by the user rather than derived
    std::array<Dest, num_dests> dests;

    MIDIProcessor* midi = nullptr; // the owning engine, which sends the changed values
};

/** The engine's eight macros, index 0 to 7, created with it and living as long as it does, and
    their links to the macro parameters. Once linked, a change of "/vm" n "/pos" moves the
    macro's destinations, a change of a slot's "/dest" chooses its parameter (start and end take
    its range) and a change of "/start", "/end" or "/depth" re-applies the position: from a
    control, the host, a controller or a loaded patch alike, whether or not a page shows them.

    Message thread only: the links are value callbacks, which the parameters deliver there. */
struct VMacro_Set
{
    explicit VMacro_Set(MIDIProcessor* engine = nullptr);

    /** The macro at `index`, null outside 0..7. */
    VMacro* get(int index);

    /** Links the macros to the macro parameters of `params` (those it has), dropping earlier
        links: a slot's "/dest" takes the range 0..`num_dest_candidates`, and the values the
        parameters hold now are applied. */
    void link(Parameters& params);

    /** Drops the links and empties every slot's parameter (start, end and depth stay); for a
        parameter collection that is about to be rebuilt. */
    void forget_params();

    /** Applies destination list position `sel` (0 none, else 1 + a parameter's index) to slot
        `k` of macro `index`: another parameter resets start and end to its range and takes the
        depth parameter's value; the parameter already held keeps them. A position equal to the
        last one applied changes nothing. */
    void choose_dest(int index, int k, int sel);

    /** The parameters a slot is linked to (null when not linked). */
    struct Slot_Params
    {
        Parameter* dest = nullptr;
        Parameter* start = nullptr;
        Parameter* end = nullptr;
        Parameter* depth = nullptr;
    };
    const Slot_Params& slot_params(int index, int k) const;

    std::array<VMacro, VMacro::num_macros> macros;

    /** Passed to `set_pos` by the links: cleared while a loaded patch's values are applied, so
        they move the destinations without sending them. */
    bool send = true;

private:
    void field_changed(int index, int k, int field, int value);

    Parameters* linked = nullptr;
    std::unique_ptr<Callback_Owner> links;
    std::array<std::array<Slot_Params, VMacro::num_dests>, VMacro::num_macros> slot_links{};
    // The destination list position each slot applied last.
    std::array<std::array<int, VMacro::num_dests>, VMacro::num_macros> last_selection{};
};
} // namespace nep_midi
