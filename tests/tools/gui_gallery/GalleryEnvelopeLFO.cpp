// The envelope and LFO panels over the edition's table: a DAHDSR envelope as controls, as a
// graph over a strip of controls and as a graph alone; an LFO with a 16-step wave and with a
// sine; and the bare envelope graph and bar row.
#include "Gallery.h"

#include "derid/gui/DeridEnv.h"
#include "derid/gui/DeridLFO.h"
#include "gui/perform/EnvelopeDisplay.h"
#include "gui/perform/MultiSlider.h"
#include "support/DeridPanelRig.h"

namespace
{
const juce::Colour env_colour{ 0xFF3A6EA5 };
const juce::Colour lfo_colour{ 0xFFB0603A };

// Writes the stages of /env1 into the rig's table. The levels and times are parameter values, not
// the fractions that EnvelopeDisplay takes for its curves further down. It has to run before
// update_ui, which brings the values to the controls.
void shape_envelope(tonvane_test::Derid_Panel_Rig& rig)
{
    rig.set("/env1/delay", 20);
    rig.set("/env1/attack", 40);
    rig.set("/env1/hold", 20);
    rig.set("/env1/decay", 70);
    rig.set("/env1/sustain", 640);
    rig.set("/env1/release", 90);
    rig.set("/env1/attackcurve", -20);
    rig.set("/env1/decaycurve", 40);
    rig.set("/env1/relcurve", 30);
}

void render_envelopes(tonvane_gallery::Gallery& gallery)
{
    // Each row is one picture: graph and strip become the settings show_env and show_env_controls,
    // so both false leaves the plain controls.
    struct View
    {
        const char* name;
        bool graph, strip;
    } views[] = { { "env_panel_dahdsr_controls", false, false },
                  { "env_panel_dahdsr_graph_and_strip", true, true },
                  { "env_panel_dahdsr_graph", true, false } };
    for (auto& v : views)
    {
        // A new rig for each view, so no setting or value carries over from the view before.
        tonvane_test::Derid_Panel_Rig rig;
        rig.table.state.edit_colours().list = { juce::Colours::orange, env_colour };
        // Stored before the panel is constructed, so the panel finds them from its first layout
        // on.
        rig.table.state.set_setting("show_env", v.graph ? "1" : "0", false);
        rig.table.state.set_setting("show_env_controls", v.strip ? "1" : "0", false);
        shape_envelope(rig);
        nep_tv::Derid::Env panel(nullptr, nullptr, 0, rig.engine);
        panel.set_label_colour(env_colour);
        panel.setBounds(0, 0, 760, 280);
        rig.table.params.update_ui(false); // the controls show the values, as after a patch load
        // setBounds laid the panel out before update_ui ran, and setting the same size again would
        // not trigger resized, so it is called directly.
        panel.resized();
        gallery.save(v.name, panel);
    }

    // The bare graph with a quantised curve beside a smooth one.
    tonvane_test::Derid_Table& table = gallery.table();
    // 0 draws the smooth curve and 9 the quantised one; the value also picks the file name below.
    for (int levels : { 0, 9 })
    {
        nep_gui::EnvelopeDisplay display(table.params);
        display.set_type(nep_gui::Envelope_Type::DAHDSR);
        // The stage values below are read against these maxima: a sustain of 600 out of 1024
        // stands at about 59 percent.
        display.max_delay = 127;
        display.max_attack = display.max_hold = display.max_decay = display.max_release = 128;
        display.max_sustain = 1024;
        display.delay = 20;
        display.attack = 50;
        display.hold = 25;
        display.decay = 80;
        display.sustain = 600;
        display.release = 100;
        display.attack_curve = -0.4;
        display.decay_curve = 0.6;
        display.release_curve = 0.5;
        display.quantise_levels = levels;
        display.background_colour = juce::Colours::black;
        display.outline_colour = env_colour.brighter(0.4f);
        display.setBounds(0, 0, 480, 160);
        gallery.save(levels == 0 ? "envelope_display_dahdsr" : "envelope_display_dahdsr_quantised_9",
                     display);
    }
}

void render_lfos(tonvane_gallery::Gallery& gallery)
{
    {
        tonvane_test::Derid_Panel_Rig rig;
        nep_tv::Derid::LFO panel(nullptr, nullptr, 0, rig.engine);
        panel.set_label_colour(lfo_colour);
        panel.setBounds(0, 0, 760, 280);
        rig.set("/lfo1/level", 1024);
        rig.set("/lfo1/rate", 449);
        rig.set("/lfo1/numsteps", 16);
        // A little over one sine cycle across the 16 steps, since a cycle takes about 14 of them:
        // step 1 is 208, step 3 peaks at 468, step 10 dips to -469 and step 16 is 380. The cast
        // cuts the fraction off towards zero.
        for (int n = 1; n <= 16; ++n)
            rig.set("/lfo1/step" + juce::String(n), (int) (480.0 * std::sin(n * 0.45)));
        rig.set("/lfo1/wave", nep_gui::lfo_rules::step);
        // Called once the step count, the sixteen steps and the wave all hold their values.
        panel.update_steps();
        rig.table.params.update_ui(false);
        panel.step_editor.panel.highlighted_bar = 5;
        gallery.save("lfo_panel_16_steps", panel);
    }
    struct Wave
    {
        const char* name;
        // Smoothing and phase are non-zero only for the square wave, whose picture shows their
        // effect.
        int wave, smooth, phase;
    } waves[] = { { "lfo_panel_sine", nep_gui::lfo_rules::sine, 0, 0 },
                  { "lfo_panel_square_smoothed", nep_gui::lfo_rules::square, 40, 90 },
                  { "lfo_panel_rand", nep_gui::lfo_rules::rand, 0, 0 } };
    for (auto& w : waves)
    {
        tonvane_test::Derid_Panel_Rig rig;
        // Index 1 goes with the /lfo2 parameters set below, as index 0 above goes with /lfo1.
        nep_tv::Derid::LFO panel(nullptr, nullptr, 1, rig.engine);
        panel.set_label_colour(lfo_colour.withRotatedHue(0.3f));
        panel.setBounds(0, 0, 760, 280);
        rig.set("/lfo2/level", 1024);
        rig.set("/lfo2/rate", 500);
        rig.set("/lfo2/smooth", w.smooth);
        rig.set("/lfo2/phase", w.phase);
        rig.set("/lfo2/wave", w.wave);
        rig.table.params.update_ui(false);
        gallery.save(w.name, panel);
    }

    // A unipolar bar row with value labels.
    nep_gui::MultiSlider row(nullptr);
    row.show_value_labels = true;
    row.set_num_sliders(16);
    std::vector<int> values;
    // Scatters the bars within 0 to 127: 0, 37, 74, 111, then 148 wraps to 20. As 37 is odd, the
    // 16 values are all different.
    for (int i = 0; i < 16; ++i)
        values.push_back((i * 37) % 128);
    row.set_vals(values, {}, false);
    row.panel.bar_colour = lfo_colour;
    row.panel.highlighted_bar = 3;
    row.setBounds(0, 0, 480, 160);
    gallery.save("bar_row_16_labels", row);
}

tonvane_gallery::Gallery_Case envelopes_case{ "envelopes", render_envelopes };
tonvane_gallery::Gallery_Case lfos_case{ "lfos", render_lfos };
} // namespace
