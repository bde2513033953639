// The LFO panel over the edition's table on a fake synth: rates in hertz, the step command ids,
// a dragged step bar reaching the synth once, a step value from the synth moving its bar, and the
// visibility and layout rules of the step wave.
#include "derid/gui/DeridLFO.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using nep_tv::Derid::LFO;
namespace rules = nep_tv::Derid::lfo_panel_rules;
using tonvane_test::Derid_Panel_Rig;
using tonvane_test::mouse_at;
using tonvane_test::nrpn_messages;

TEST(LFORates, SyncedRatesFromNamesAndTempo)
{
    // Tempo is in tenths of a BPM, so 1200 is 120 BPM and a quarter lasts 0.5 s, or 2 Hz. A
    // triplet is 3/2 as fast (1/8T: 4 * 3/2 = 6) and a dotted note 2/3 as fast (1/16.: 8 * 2/3).
    // The ' mark counts bars of four quarters: 8' is 32 quarters or 16 s. Blanks around a name are
    // ignored, and a name or tempo that gives no rate returns 0 in place of dividing by zero.
    struct Case
    {
        const char* name;
        int tempo;
        double hz;
    } cases[] = {
        { "1/4", 1200, 2.0 },       { "1/8T", 1200, 6.0 },  { "1/16.", 1200, 16.0 / 3.0 },
        { "8'", 1200, 1.0 / 16.0 }, { "1/4", 0, 0.0 },      { "64'", 1200, 2.0 / 256.0 },
        { "1/1.", 600, 1.0 / 6.0 }, { " 1/4 ", 1200, 2.0 }, { "Off", 1200, 0.0 },
        { "1/0", 1200, 0.0 },       { "", 1200, 0.0 },
    };
    for (auto& c : cases)
        EXPECT_NEAR(rules::synced_rate(c.name, c.tempo), c.hz, 1e-12) << c.name << " at " << c.tempo;

    const juce::StringArray texts{ "0.02", "0.50", "150.00" };
    // The free rate is read from the parameter's own display text, so the index must lie inside
    // the list. Either side of it gives 0.
    EXPECT_DOUBLE_EQ(rules::free_rate(1, texts), 0.5);
    EXPECT_DOUBLE_EQ(rules::free_rate(3, texts), 0.0); // past the list
    EXPECT_DOUBLE_EQ(rules::free_rate(-1, texts), 0.0);
}

TEST(LFOSteps, CommandIdsClampBeforeEncoding)
{
    // An id is 1024 + step * 1025 + (value + 512). Each step owns 1025 ids, one for each value
    // from -512 to 512, so for step 63 at the bottom it is 1024 + 64575 + 0 = 65599.
    EXPECT_EQ(rules::step_command(63, -512), 65599);
    EXPECT_EQ(rules::step_command(5, 0), 1024 + 5 * 1025 + 512);
    EXPECT_EQ(rules::step_command(0, 512), 1024 + 1024);
    // Values outside the range are clamped: they never reach the next step's ids.
    EXPECT_EQ(rules::step_command(0, 900), rules::step_command(0, 512));
    // The ranges of neighbouring steps touch: step 0 ends at 2048 and step 1 starts at 2049.
    // Unclamped, 900 on step 0 would give 2436, which decodes as step 1 with raw 387.
    EXPECT_EQ(rules::step_command(1, -2000), rules::step_command(1, -512));
    int step = -1, raw = -1;
    // Decoding returns the raw form from 0 to 1024, not the signed value that went in: -512 comes
    // back as 0 and 512 as 1024.
    ASSERT_TRUE(rules::decode_step_command(65599, step, raw));
    EXPECT_EQ(step, 63);
    EXPECT_EQ(raw, 0);
    ASSERT_TRUE(rules::decode_step_command(rules::step_command(0, 512), step, raw));
    EXPECT_EQ(step, 0);
    EXPECT_EQ(raw, 1024);
    // Ids below 1024 are not step commands and must be refused, so that other command messages are
    // not taken for steps.
    EXPECT_FALSE(rules::decode_step_command(1023, step, raw));

    // The step shade is 5/8 of each channel and the wave colour 2/3, both cut to whole numbers:
    // 100 * 5/8 = 62.5 gives 62, and 200 * 2/3 = 133.3 gives 133.
    EXPECT_EQ(rules::step_shade(juce::Colour(200, 100, 8)), juce::Colour(125, 62, 5));
    EXPECT_EQ(rules::wave_colour(juce::Colour(200, 100, 9)), juce::Colour(133, 66, 6));
}

namespace
{
struct LFO_Rig
{
    // Members are set up in the order they are declared, so rig has to stay above panel: the panel
    // takes rig.engine on construction and is destroyed before it.
    explicit LFO_Rig(int instance = 0, bool os2 = true) : rig(os2), panel(nullptr, nullptr, instance, rig.engine)
    {
        panel.setBounds(0, 0, 800, 300);
    }
    Derid_Panel_Rig rig;
    LFO panel;
};
} // namespace

TEST(LFOPanel, BindsItsParametersAndFollowsTheWave)
{
    LFO_Rig r;
    EXPECT_EQ(r.panel.getName(), "LFO 1");
    EXPECT_EQ(r.panel.bound_count, 80);
    EXPECT_EQ(r.panel.wave_display.getName(), "LFO Wave");
    // Asserted for the whole array, since the step tests rely on each bar having a parameter
    // behind it.
    for (auto* p : r.panel.step_params)
        ASSERT_NE(p, nullptr);

    auto& wave = r.rig.param("/lfo1/wave");
    // Wave 10 is the step wave. It swaps the wave display for the step editor, shows the step
    // controls and starts the animator; wave 9 below undoes the swap and fills a random walk for
    // the display to draw.
    wave.set_val(10, true);
    EXPECT_TRUE(r.panel.step_mode);
    EXPECT_TRUE(r.panel.step_editor.isVisible());
    EXPECT_FALSE(r.panel.wave_display.isVisible());
    EXPECT_TRUE(r.panel.control_for("/numsteps")->isVisible());
    EXPECT_TRUE(r.panel.control_for("/semilock")->isVisible());
    EXPECT_TRUE(r.panel.control_for("/step64")->isVisible());
    EXPECT_TRUE(r.panel.step_animator.active);

    wave.set_val(9, true);
    EXPECT_FALSE(r.panel.step_editor.isVisible());
    EXPECT_TRUE(r.panel.wave_display.isVisible());
    EXPECT_EQ(r.panel.wave_display.random_walk.size(), 1538u);
    EXPECT_FALSE(r.panel.control_for("/numsteps")->isVisible());

    // BPM sync: the synced rate stands where the free rate would be.
    r.rig.param("/lfo1/bpmsync").set_val(1, true);
    EXPECT_FALSE(r.panel.control_for("/rate")->isVisible());
    EXPECT_TRUE(r.panel.control_for("/ratesync")->isVisible());
    EXPECT_EQ(r.panel.control_for("/ratesync")->getBounds(), r.panel.control_for("/rate")->getBounds());
    // Without this the equality above could hold for two controls that were never laid out.
    EXPECT_FALSE(r.panel.control_for("/rate")->getBounds().isEmpty());
}

TEST(LFOPanel, TheRateReachesTheDisplayFromTheFreeOrTheSyncedRate)
{
    LFO_Rig r;
    auto& rate = r.rig.param("/lfo1/rate");
    // The slowest free rate shows a single cycle. The expected rate is read from the parameter's
    // text, so the test does not repeat the table.
    rate.set_val(0, true);
    EXPECT_DOUBLE_EQ(r.panel.wave_display.rate, rate.display_names[0].getDoubleValue());
    EXPECT_DOUBLE_EQ(r.panel.wave_display.displayed_cycles, 1.0);

    auto& sync_rate = r.rig.param("/lfo1/ratesync");
    const int quarter = sync_rate.value_texts.indexOf("1/4");
    // indexOf returns -1 for a missing name, which must not be passed on as a value.
    ASSERT_GE(quarter, 0);
    // The synced rate and tempo are set while the panel is still on its free rate. Turning on sync
    // last shows that the switch itself works out the rate from values already stored: a quarter
    // at 120 BPM is 2 Hz, and the display then shows two cycles.
    sync_rate.set_val(quarter, true);
    r.rig.param("/arp/tempo").set_val(1200, true);
    r.rig.param("/lfo1/bpmsync").set_val(1, true);
    EXPECT_DOUBLE_EQ(r.panel.wave_display.rate, 2.0);
    EXPECT_DOUBLE_EQ(r.panel.step_animator.rate, 2.0);
    EXPECT_DOUBLE_EQ(r.panel.wave_display.displayed_cycles, 2.0);
}

TEST(LFOPanel, ADraggedStepBarSendsItsNRPNOncePerChange)
{
    LFO_Rig r;
    // The parameter's value is the number of bars itself, with no offset. It is set before the
    // drag because column_of depends on how many bars share the width.
    r.rig.param("/lfo1/numsteps").set_val(16, true);
    r.rig.param("/lfo1/wave").set_val(10, true);
    ASSERT_EQ(r.panel.step_editor.bar_count, 16);
    auto& bars = r.panel.step_editor.panel;
    ASSERT_GT(bars.getWidth(), 0);
    ASSERT_GT(bars.getHeight(), 0);
    // The centre of the column keeps the pointer well inside bar 0, whatever the rounding of the
    // column edges.
    const float x = (float) (bars.column_of(0).getCentreX());
    r.rig.clear();

    // The top of bar 0 is raw 1024: step 1 gets 512, NRPN 58:16 with 8192.
    bars.mouseDown(mouse_at(bars, { x, 0.0f }));
    // Above the top edge the level stays at the maximum, so the value does not change and nothing
    // further is sent.
    bars.mouseDrag(mouse_at(bars, { x, -20.0f })); // same level: nothing more
    EXPECT_EQ(r.rig.sent(), nrpn_messages(58, 16, 8192));
    EXPECT_EQ(r.rig.param("/lfo1/step1").get_current_val(), 512);

    // Near the middle: the value of that level, raw x 8 on the wire.
    r.rig.clear();
    const int y = bars.bar_area_height / 2 + 1;
    // Screen y grows downwards and levels grow upwards, hence the subtraction from the bar area's
    // height. The result is the signed value, which the wire carries as (v + 512) * 8.
    const int v = nep_gui::bar_rules::value_from_level(bars.mapping(), bars.bar_area_height - y);
    // Continues the drag begun above, so no new mouseDown is needed.
    bars.mouseDrag(mouse_at(bars, { x, (float) y }));
    EXPECT_EQ(r.rig.sent(), nrpn_messages(58, 16, (v + 512) * 8));
    EXPECT_EQ(r.rig.param("/lfo1/step1").get_current_val(), v);
    // The editor keeps raw values from 0 to 1024, while the parameter and the bars inside it use
    // -512 to 512. The two forms differ by 512.
    EXPECT_EQ(r.panel.step_editor.values[0], v + 512);
}

TEST(LFOPanel, AStepValueFromTheSynthMovesTheRightBar)
{
    LFO_Rig r;
    r.rig.param("/lfo1/numsteps").set_val(16, true);
    r.rig.param("/lfo1/wave").set_val(10, true);
    auto& step5 = r.rig.param("/lfo1/step5"); // NRPN 58:20
    // An NRPN is several controller messages, injected one by one in order. The value 6144 / 8 =
    // 768 is raw, and 768 - 512 = 256 is what the parameter holds.
    for (auto& m : nrpn_messages(58, 20, 6144))
        r.rig.synth->inject(juce::MidiMessage(m.data(), (int) m.size()));
    r.rig.rig.devices.flush();
    // Input reaches the editor through the message loop, so the test waits for the bar and fails
    // if it never moves. Step 5 is index 4, and its address is 16 + 4 = 20.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return r.panel.step_editor.values[4] == 768; }));
    EXPECT_EQ(step5.get_current_val(), 256);
    EXPECT_EQ(r.panel.step_editor.panel.values[4], 256);
    EXPECT_EQ(r.panel.step_editor.values[3], 512); // its neighbours keep their values
    EXPECT_EQ(r.panel.step_editor.values[5], 512);
    EXPECT_TRUE(r.rig.sent().empty()); // shown, not sent back
}

TEST(LFOPanel, StepCommandsOutsideTheBarsOrTheRangeWriteNothing)
{
    LFO_Rig r;
    r.rig.param("/lfo1/numsteps").set_val(8, true);
    auto& editor = r.panel.step_editor;
    ASSERT_EQ(editor.bar_count, 8);
    // A copy of all the bars, so a write to the wrong one would show up as well as a write to the
    // step that was asked for.
    const auto before = editor.panel.values;
    // The step in a command counts from 0, so 8 is the first one past eight bars. The next two ids
    // go further: the last valid step, and a number beyond any step that must not be used as an
    // index.
    r.panel.handleCommandMessage(rules::step_command(8, 300)); // step 9 of 8 bars
    r.panel.handleCommandMessage(rules::step_command(63, 512));
    r.panel.handleCommandMessage(rules::command_step_base + 200 * rules::command_step_stride); // past step 64
    EXPECT_EQ(editor.panel.values, before);

    // The id is written out in full to check the formula against the handler, without going
    // through step_command.
    r.panel.handleCommandMessage(1024 + 5 * 1025 + 512); // step 6 to the centre
    EXPECT_EQ(editor.panel.values[5], 0);
    r.panel.handleCommandMessage(rules::step_command(2, 700)); // clamped to 512
    EXPECT_EQ(editor.panel.values[2], 512);

    // Fewer steps have to reach the editor and the animator together, or the animation would run
    // on over bars that are no longer there.
    r.rig.param("/lfo1/numsteps").set_val(2, true);
    EXPECT_EQ(editor.bar_count, 2);
    EXPECT_EQ(r.panel.step_animator.step_count, 2);
}

TEST(LFOPanel, DestroyedPanelsLeaveNoCallbacks)
{
    Derid_Panel_Rig rig;
    auto& step = rig.param("/lfo2/step3");
    // The tempo belongs to the arpeggiator and not to this panel, but the synced rate depends on
    // it, so the panel watches it and has to let go of it too.
    auto& tempo = rig.param("/arp/tempo");
    const auto base_step = step.get_num_value_updated_callbacks();
    const auto base_tempo = tempo.get_num_value_updated_callbacks();
    {
        LFO panel(nullptr, nullptr, 1, rig.engine);
        EXPECT_GT(step.get_num_value_updated_callbacks(), base_step);
        EXPECT_GT(tempo.get_num_value_updated_callbacks(), base_tempo);
    }
    EXPECT_EQ(step.get_num_value_updated_callbacks(), base_step);
    EXPECT_EQ(tempo.get_num_value_updated_callbacks(), base_tempo);
    // With the panel gone these must reach no callback of its; one left over would use a destroyed
    // object.
    step.set_val(100, true);
    tempo.set_val(900, true);
}

TEST(LFOPanel, TheLeftColumnFollowsTheFirmwareSwitchAndTheStepWave)
{
    {
        // Two controls fewer are bound without the firmware switch, and the left column shares out
        // its height in another way.
        LFO_Rig r(0, false);
        EXPECT_EQ(r.panel.bound_count, 78);
        // Wave 9 is not the step wave, so the layout measured here is the one without step
        // controls.
        r.rig.param("/lfo1/wave").set_val(9, true);
        auto& wave = *r.panel.control_for("/wave");
        auto& trig = *r.panel.control_for("/trigsync");
        // Without the switch the trigger sync takes twice the share of the wave selector, and
        // the last row holds BPM sync and one-shot side by side.
        EXPECT_NEAR(trig.getHeight(), 2 * wave.getHeight(), 2);
        auto& sync = *r.panel.control_for("/bpmsync");
        auto& one_shot = *r.panel.control_for("/oneshot");
        EXPECT_EQ(sync.getY(), one_shot.getY());
        EXPECT_LT(sync.getX(), one_shot.getX());
        EXPECT_LE(sync.getHeight(), 20);
    }
    LFO_Rig r(0, true);
    r.rig.param("/lfo1/wave").set_val(10, true);
    auto& quantize = *r.panel.control_for("/quantize");
    auto& one_shot = *r.panel.control_for("/oneshot");
    // The step wave needs the left column for its extra controls, so quantise and one-shot share a
    // row here, as do BPM sync and the semitone lock. For other waves they are stacked, which the
    // last two checks show.
    EXPECT_EQ(quantize.getY(), one_shot.getY());
    EXPECT_EQ(r.panel.control_for("/bpmsync")->getY(), r.panel.control_for("/semilock")->getY());
    // The parameter row shares the right column equally with the step editor.
    EXPECT_NEAR(r.panel.control_for("/rate")->getHeight(), r.panel.step_editor.getHeight(), 2);
    r.rig.param("/lfo1/wave").set_val(0, true);
    // Without the step editor the parameter row gets three times the display's height. The
    // tolerance of 3 covers rounding, which the factor multiplies.
    EXPECT_NEAR(r.panel.control_for("/rate")->getHeight(), 3 * r.panel.wave_display.getHeight(), 3);
    EXPECT_GT(quantize.getY(), r.panel.control_for("/trigsync")->getY());
    EXPECT_GT(one_shot.getY(), quantize.getY());
}

TEST(LFOPanel, AValueTypedIntoABarLabelReachesTheSynthLikeADrag)
{
    LFO_Rig r;
    auto& editor = r.panel.step_editor;
    // The flag is set before the bars are set up again, and the count below confirms that each bar
    // then has a label.
    editor.show_value_labels = true;
    editor.set_num_sliders(8);
    ASSERT_EQ(editor.num_value_labels(), 8);
    r.rig.clear();
    // The text is the signed value, as the parameter shows it: (256 + 512) * 8 = 6144 goes out.
    // The synchronous notification lets the bytes be read directly afterwards.
    editor.get_value_label(0)->setText("256", juce::sendNotificationSync);
    EXPECT_EQ(r.rig.sent(), nrpn_messages(58, 16, (256 + 512) * 8));
    EXPECT_EQ(r.rig.param("/lfo1/step1").get_current_val(), 256);
    EXPECT_EQ(editor.panel.values[0], 256);
    // Out of range: clamped, and only a change is sent.
    r.rig.clear();
    editor.get_value_label(0)->setText("2000", juce::sendNotificationSync);
    EXPECT_EQ(r.rig.sent(), nrpn_messages(58, 16, 8192));
    r.rig.clear();
    // 700 is clamped to 512, which the step already holds after 2000 was clamped, so there is no
    // change to send.
    editor.get_value_label(0)->setText("700", juce::sendNotificationSync);
    EXPECT_TRUE(r.rig.sent().empty());
}
