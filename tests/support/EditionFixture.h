#pragma once

// A test edition on top of the Vurarazevi edition: what another edition would change to offer
// features this one leaves off. Switches turned on in its application state, its application
// options, and rows added at the end of its parameter table. The program rig starts it in place
// of the plain edition (tonvane_test::Program::Options::edition).
#include "derid/DeridApp.h"
#include "derid/DeridAudioProcessor.h"
#include "gui/main/MainGUI_Base.h"

#include <functional>
#include <vector>

namespace nep_midi
{
class Parameters;
}

namespace tonvane_test
{
struct Edition_Changes
{
    std::vector<juce::String> switches_on;
    std::function<void(nep_app::AudioApp_Interface::Options&)> options;
    /** Adds rows after the edition's own table; runs on every build of the table. */
    std::function<void(nep_midi::Parameters&)> rows;
    /** Changes the options the edition's main window is built with (drum pads, more keyboard
        channels). */
    std::function<void(nep_gui::MainGUI_Base::Options&)> window;

    bool empty() const { return switches_on.empty() && !options && !rows && !window; }
};

/** The edition's processor as the standalone builds it, with the changes applied. */
class Edition_Processor : public nep_tv::Derid::AudioProcessor
{
public:
    explicit Edition_Processor(const Edition_Changes& changes);
};

// The fixtures of the virtual modulation and sequencing pages, as an edition offering them would
// define them.

/** The V-Mod page on: the switch "has_vmod" and the parameters of the eight rows ("/vmoda" ..
    "/vmodh": source1, source2, dest, depth, bypass), four LFOs ("/vlfo" n: type, sync, rate,
    offset, delay) and four envelopes ("/venv" n: attack, decay, sustain, release, velocity,
    loop). */
Edition_Changes vmod_edition();
/** Adds those parameters to a collection. */
void add_vmod_rows(nep_midi::Parameters& params);

/** The motion page's options: 2 slots of 8 steps of 4 sub-steps, slot enabling, smoothing,
    step enabling and global step enabling on, targets "None", then the parameters of
    `motion_targets`. */
void motion_options(nep_app::AudioApp_Interface::Options& o);
/** A unipolar 0..127 target, a 0..1 target and a bipolar target of the edition's table. */
extern const char* const motion_targets[3];

/** The step sequencer's options: 2 tracks of 16 steps; a toggle lane (trigger), a note-slider
    lane (note), a bar lane (velocity) and a bar lane (gate) whose hook caps a gate above 100
    at 100; every optional control present, on and smooth track flags shown. */
void seq_options(nep_app::AudioApp_Interface::Options& o);

/** Motion page and step sequencer reachable from the selector: the options above and the switch
    that offers the pages on the desktop ("full_screen_motion_seq"). */
Edition_Changes lanes_edition();
} // namespace tonvane_test
