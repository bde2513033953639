#pragma once

// The Vurarazevi parameter table built outside the application, and its rows as CSV lines, for
// the table tests and the table printing tool.
#include "derid/DeridAppState.h"
#include "derid/DeridParameters.h"

namespace tonvane_test
{
/** The edition's collection bound to an edition application state of its own, built with the
    given switches. */
struct Derid_Table
{
    explicit Derid_Table(bool os2 = true, bool vmacro = true);

    /** Empties the collection and builds it again, as a forced set-up does. */
    void rebuild();

    /** The parameter registered under an entry name, or null. */
    nep_midi::Parameter* get(const juce::String& name) const { return params.get_param_(name); }

    nep_tv::Derid::AppState state{ nullptr };
    nep_tv::Derid::Parameters params;
};

/** The CSV columns, in order:
    index, path, name, section, offset, type, min, max, default, cc, nrpn_msb, nrpn_lsb,
    data_msb, data_bits, midi_min, midi_max, raw_min, raw_max, kind, display, display_min,
    display_max, centre, flags, label, values, value_map.
    flags: the table's letters in the order G L H D R X M N Z % I.
    values: <name> for a shared value list, names joined by "|" for a row's own list, and
    "names|<name>" for a row's own names followed by a shared list.
    value_map: the MIDI list "/" the image list, runs of consecutive numbers written a-b,
    followed by "/in" when the MIDI list is used on input only. */
juce::String csv_header();
juce::String csv_line(const nep_midi::Parameter& p);
juce::StringArray csv_lines(const nep_midi::Parameters& params);

/** The flag letters of a row, in the order of csv_line. */
juce::String flag_letters(const nep_midi::Parameter& p);
} // namespace tonvane_test
