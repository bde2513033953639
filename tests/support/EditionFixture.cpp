/*
 * Starts the edition with changes a test asks for, and supplies ready-made sets of such changes.
 * Edition_Processor hands a factory to its base class; the factory makes an Edition_App, which
 * applies the switches, options, table rows and window options each at the point where the edition
 * creates the matching object. vmod_edition and lanes_edition only fill in an Edition_Changes, so
 * a test can take one and change it further before starting.
 */
#include "support/EditionFixture.h"

#include "app/AppState.h"
#include "derid/DeridAppState.h"
#include "derid/DeridParameters.h"
#include "derid/gui/DeridMainGUI.h"
#include "midi/params/Parameter.h"
#include "support/ParameterFixtures.h"

namespace tonvane_test
{
namespace
{
// Hooks into the building of the table rather than adding rows once, because clearing and
// rebuilding the table would lose rows added from outside.
class Edition_Parameters : public nep_tv::Derid::Parameters
{
public:
    explicit Edition_Parameters(std::function<void(nep_midi::Parameters&)> r) : rows(std::move(r)) {}

    void init_parameters() override
    {
        nep_tv::Derid::Parameters::init_parameters();
        if (rows)
            rows(*this);
    }

private:
    std::function<void(nep_midi::Parameters&)> rows;
};

// Takes the changes as an argument because it runs while the base class of Edition_App is being
// constructed, when the member holding them does not exist yet.
std::unique_ptr<nep_tv::Derid::AppState> state_with(nep_audio_app::AudioProcessor_Base* processor,
                                                    const Edition_Changes& changes)
{
    auto state = std::make_unique<nep_tv::Derid::AppState>(processor);
    for (auto& name : changes.switches_on)
        state->set_switch(name, true);
    return state;
}

class Edition_App : public nep_tv::Derid::App
{
public:
    Edition_App(nep_audio_app::AudioProcessor_Base* processor, const Edition_Changes& c)
        : App(processor, version_text, state_with(processor, c)), changes(c)
    {
        if (changes.options)
            changes.options(options);
    }

    /** The edition's main window, built with the changed window options. */
    void create_gui(bool first_phase) override
    {
        // Without window changes the edition's own path is used untouched. With them the window is
        // built here, in the first phase only and only if there is none yet.
        if (!changes.window)
        {
            App::create_gui(first_phase);
            return;
        }
        if (!first_phase || get_main_window() != nullptr)
            return;
        auto options = nep_tv::Derid::MainGUI::make_options();
        changes.window(options);
        auto window = std::make_unique<nep_tv::Derid::MainGUI>(this, options);
        // The pointer is kept because ownership moves to the application before init runs; the
        // application thus already holds its window during init.
        auto* w = window.get();
        own_main_window(std::move(window));
        w->init(true);
    }

protected:
    std::unique_ptr<nep_tv::Derid::Parameters> make_parameters() override
    {
        return std::make_unique<Edition_Parameters>(changes.rows);
    }

private:
    // A copy, since make_parameters and create_gui still read it after construction.
    Edition_Changes changes;
};

/** A row of the fixture: range, control type and value names. */
void row(nep_midi::Parameters& params, const juce::String& path, int min, int max, int control_type,
         const juce::StringArray& names = {}, int def = 0)
{
    register_param(
        params, path,
        [&](nep_midi::Parameter& p) {
            p.min = min;
            p.max = max;
            p.def_val = def;
            p.control_type = control_type;
            p.value_texts = names;
            // As a patch would have set it: the row starts clean.
            p.val = def;
            p.patch_val = def;
        },
        true);
}
} // namespace

// The factory captures a copy of the changes, so it does not depend on the caller's object. The
// switches are set twice: on the global application state that is installed when the factory runs,
// which must not be null, and through state_with on the state given to the new application.
Edition_Processor::Edition_Processor(const Edition_Changes& changes)
    : nep_tv::Derid::AudioProcessor([changes](nep_tv::Derid::AudioProcessor& self) {
          for (auto& name : changes.switches_on)
              nep_app::AppState::m_p_instance->set_switch(name, true);
          return std::make_unique<Edition_App>(&self, changes);
      })
{
}

// Adds 84 rows: eight modulation rows of five parameters, four LFOs of five and four envelopes of
// six. The upper limit of a combo with names is the last name's position, so the five sources need
// 0 to 4; a longer name list needs a higher limit.
void add_vmod_rows(nep_midi::Parameters& params)
{
    using namespace nep_midi::Control_Type;
    const juce::StringArray sources{ "None", "LFO 1", "LFO 2", "LFO 3", "LFO 4" };
    for (int i = 0; i < 8; ++i)
    {
        // Counts letters up from a, so i = 2 gives "/vmodc".
        const auto prefix = "/vmod" + juce::String::charToString((juce::juce_wchar)('a' + i));
        row(params, prefix + "/source1", 0, 4, combo, sources);
        row(params, prefix + "/source2", 0, 4, combo, sources);
        row(params, prefix + "/dest", 0, 1, combo);
        row(params, prefix + "/depth", 0, 127, knob);
        row(params, prefix + "/bypass", 0, 1, toggle);
    }
    const juce::StringArray waves{ "Sine", "Saw", "Rev Saw", "Triangle", "Square", "Off" };
    for (int n = 1; n <= 4; ++n)
    {
        const auto prefix = "/vlfo" + juce::String(n);
        // The default 1 selects "Saw", while the other combos here start at 0.
        row(params, prefix + "/type", 0, 5, combo, waves, 1);
        row(params, prefix + "/sync", 0, 1, toggle);
        row(params, prefix + "/rate", 0, 127, knob, {}, 64);
        row(params, prefix + "/offset", 0, 127, knob);
        row(params, prefix + "/delay", 0, 127, knob);
    }
    for (int n = 1; n <= 4; ++n)
    {
        const auto prefix = "/venv" + juce::String(n);
        row(params, prefix + "/attack", 0, 127, vertical_slider, {}, 10);
        row(params, prefix + "/decay", 0, 127, vertical_slider, {}, 40);
        row(params, prefix + "/sustain", 0, 127, vertical_slider, {}, 90);
        row(params, prefix + "/release", 0, 127, vertical_slider, {}, 30);
        row(params, prefix + "/velocity", 0, 127, knob);
        row(params, prefix + "/loop", 0, 1, toggle);
    }
}

// The switch and the rows belong together: the page needs the parameters it is to show.
Edition_Changes vmod_edition()
{
    Edition_Changes c;
    c.switches_on = { "has_vmod" };
    c.rows = add_vmod_rows;
    return c;
}

const char* const motion_targets[3] = { "/env1/delay", "/lanes/switch", "/env1/attackcurve" };

void motion_options(nep_app::AudioApp_Interface::Options& o)
{
    auto& m = o.motion;
    m.num_banks = 2;
    m.num_sliders = 8;
    m.values_per_slider = 4;
    m.slot_count = 2;
    m.slot_enabling = true;
    m.smoothing = true;
    m.step_enabling = true;
    m.global_step_enabling = true;
    // "None" takes position 0, so each target sits one place higher here than in motion_targets:
    // "/lanes/switch" is 1 there and 2 here.
    m.param_names = { "None", motion_targets[0], motion_targets[1], motion_targets[2] };
}

void seq_options(nep_app::AudioApp_Interface::Options& o)
{
    using Seq = nep_app::AudioApp_Interface::Options::SynthSeq;
    auto& s = o.synth_seq;
    s.track_count = 2;
    s.num_steps = 16;
    // The range spans 72 semitones, which is six octaves, with both ends included.
    s.note_min = 24;
    s.note_max = 96;
    s.has_step_enables = s.has_step_activation = true;
    s.has_bpm = s.has_swing = s.has_gate = s.has_res = true;
    s.show_on_flags = s.show_smooth_flags = true;
    s.res_names = { "1/4", "1/8", "1/16" };
    Seq::Lane trig, notes, velocity, gate;
    trig.kind = 0;
    trig.field = Seq::trigger;
    trig.name = "Trig";
    notes.kind = 2;
    notes.field = Seq::note;
    notes.name = "Note";
    velocity.kind = 3;
    velocity.field = Seq::velocity;
    velocity.name = "Velocity";
    gate.kind = 3;
    gate.field = Seq::gate;
    gate.name = "Gate";
    // The number is 100 in either case and the flag tells whether it applies: a value of 100 gives
    // false, 101 gives true.
    gate.value_hook = [](int, int value, juce::Component*) { return std::pair<bool, int>(value > 100, 100); };
    // The lanes are copied into the list, so they must be filled in completely before this line.
    s.lanes = { trig, notes, velocity, gate };
}

Edition_Changes lanes_edition()
{
    Edition_Changes c;
    c.switches_on = { "full_screen_motion_seq" };
    // The two functions write to separate parts of the options, so their order is free.
    c.options = [](nep_app::AudioApp_Interface::Options& o) {
        motion_options(o);
        seq_options(o);
    };
    // The 0..1 target is registered here, under the same motion_targets entry that motion_options
    // lists, so the name and the row cannot drift apart.
    c.rows = [](nep_midi::Parameters& params) {
        register_param(
            params, motion_targets[1],
            [](nep_midi::Parameter& p) {
                p.min = 0;
                p.max = 1;
                p.midi_min = 0;
                p.midi_max = 1;
                p.control_type = nep_midi::Control_Type::toggle;
            },
            true);
    };
    return c;
}
} // namespace tonvane_test
