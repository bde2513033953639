// The envelope panel over the edition's table on a fake synth: its switching parameters, the
// graph in place of the time controls, and a dragged handle reaching the synth once per change.
#include "derid/gui/DeridEnv.h"
#include "gui/widgets/MultiCombo.h"
#include "support/DeridPanelRig.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using nep_tv::Derid::Env;
namespace env = nep_tv::Derid::env_rules;
using tonvane_test::Derid_Panel_Rig;
using tonvane_test::mouse_at;
using tonvane_test::nrpn_messages;

namespace
{
// Builds one envelope panel without the page around it. The arguments choose the envelope (from
// 0), the firmware switch and the two display settings that decide between sliders, graph or both.
struct Env_Rig
{
    explicit Env_Rig(int instance = 0, bool os2 = true, bool show_env = false, bool show_controls = false)
        : rig(os2)
    {
        // The settings have to be in place before the panel is built and given its size, since its
        // layout depends on them.
        rig.table.state.set_setting("show_env", show_env ? "1" : "0", false);
        rig.table.state.set_setting("show_env_controls", show_controls ? "1" : "0", false);
        panel = std::make_unique<Env>(nullptr, nullptr, instance, rig.engine);
        panel->setBounds(0, 0, 900, 300);
    }
    // Throws for an unknown name in place of returning null, so a misspelt name ends that test
    // with a message and not with a crash.
    juce::Component& control(const char* name)
    {
        auto* c = panel->control_for(name);
        if (c == nullptr)
            throw std::runtime_error(std::string("no control ") + name);
        return *c;
    }

    // Declared before the panel and so destroyed after it; the panel is built on this rig's engine
    // and must not outlive it.
    Derid_Panel_Rig rig;
    std::unique_ptr<Env> panel;
};
} // namespace

TEST(EnvRules, MaximaAndGraphPlaces)
{
    // Synced times pick from a list that ends at 36, while free times run to 128, with delay
    // ending one lower at 127. Sustain is a level and not a time, so its maximum is the same in
    // both.
    const auto free = env::time_maxima(false);
    EXPECT_EQ(free.delay, 127);
    EXPECT_EQ(free.attack, 128);
    EXPECT_EQ(free.release, 128);
    EXPECT_EQ(free.sustain, 1024);
    const auto synced = env::time_maxima(true);
    EXPECT_EQ(synced.delay, 36);
    EXPECT_EQ(synced.hold, 36);
    EXPECT_EQ(synced.sustain, 1024);
    // The graph starts at the corner of the first column. Its height is the column's less 2
    // pixels, 200 - 2 = 198, or with the strip below it 200 - 50 - 2 = 148.
    EXPECT_EQ(env::graph_bounds({ 10, 20, 100, 200 }, false), juce::Rectangle<int>(10, 20, 620, 198));
    EXPECT_EQ(env::graph_bounds({ 10, 20, 100, 200 }, true), juce::Rectangle<int>(10, 20, 620, 148));
    // A strip control keeps its own x and width but takes its vertical place from the first
    // column: 20 + 200 - 50 = 170, and 50 high. Its own height of 120 has no effect.
    EXPECT_EQ(env::strip_bounds({ 130, 20, 90, 120 }, { 10, 20, 100, 200 }),
              juce::Rectangle<int>(130, 170, 90, 50));
}

TEST(EnvPanel, BindsItsParametersAndFollowsItsSwitches)
{
    // The default rig has the firmware switch on and both display settings off. The parts below
    // share one panel, and each puts its switch back before the next begins.
    Env_Rig r;
    EXPECT_EQ(r.panel->getName(), "Env 1");
    EXPECT_EQ(r.panel->bound_count, 24);
    ASSERT_NE(r.panel->envelope, nullptr);
    EXPECT_EQ(r.panel->envelope->prefix, "/env1");
    EXPECT_EQ(r.panel->m_values_index, 5);
    EXPECT_TRUE(r.panel->m_is_envelope);

    // Quantise levels from "/quantize".
    auto& quantize = r.rig.param("/env1/quantize");
    // Zero turns quantising off. From 1 to 8 the number of levels is 2^(9 - v) + 1: 256 + 1 = 257
    // for 1, and 2 + 1 = 3 for 8. The extra one counts both ends of the range.
    const int expected[] = { 0, 257, 129, 65, 33, 17, 9, 5, 3 };
    // Counts down so that the loop ends on 0 and leaves quantising off for the rest of the test.
    for (int v = 8; v >= 0; --v)
    {
        quantize.set_val(v, true);
        EXPECT_EQ(r.panel->envelope->display.quantise_levels, expected[v]) << v;
    }

    // Legato 1 disables the reset switch.
    auto& legato = r.rig.param("/env1/legato");
    legato.set_val(1, true);
    EXPECT_FALSE(r.control("/reset").isEnabled());
    legato.set_val(0, true);
    EXPECT_TRUE(r.control("/reset").isEnabled());

    // BPM sync swaps the time controls and the graph's ranges.
    auto& sync = r.rig.param("/env1/bpmsync");
    // One switch changes two things that must agree: which set of time controls is visible, and
    // the graph's maxima. A graph left at 128 would put synced values of 0 to 36 in the wrong
    // place.
    sync.set_val(1, true);
    EXPECT_TRUE(r.panel->is_sync());
    EXPECT_FALSE(r.control("/attack").isVisible());
    EXPECT_TRUE(r.control("/attacksync").isVisible());
    // Both sets are laid out even while one is hidden, so a switch does not move anything.
    EXPECT_EQ(r.control("/attacksync").getBounds(), r.control("/attack").getBounds());
    EXPECT_EQ(r.panel->envelope->display.max_delay, 36);
    EXPECT_EQ(r.panel->envelope->display.max_release, 36);
    sync.set_val(0, true);
    EXPECT_TRUE(r.control("/attack").isVisible());
    EXPECT_EQ(r.panel->envelope->display.max_delay, 127);
    EXPECT_EQ(r.panel->envelope->display.max_attack, 128);
    EXPECT_EQ(r.panel->envelope->display.max_sustain, 1024);

    // The graph is hidden without "show_env"; the time controls are vertical sliders, and
    // delay, hold and sustain are as tall as the attack.
    EXPECT_FALSE(r.panel->envelope->isVisible());
    auto* attack = dynamic_cast<nep_gui::LabelSlider*>(&r.control("/attack"));
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->m_slider.getSliderStyle(), juce::Slider::LinearVertical);
    for (auto* name : { "/delay", "/hold", "/sustain" })
        EXPECT_EQ(r.control(name).getHeight(), attack->getHeight()) << name;
    // Column 1 holds "quantize" below "delay".
    EXPECT_NEAR(r.control("/quantize").getBounds().getCentreX(), r.control("/delay").getBounds().getCentreX(),
                1);
    EXPECT_GT(r.control("/quantize").getY(), r.control("/delay").getY());
}

TEST(EnvPanel, WithoutTheFirmwareSwitchNoQuantiseAndTwentyThreeControls)
{
    // Instance 2 is "Env 3", as instances count from 0 and names from 1. The missing "/quantize"
    // accounts for one control fewer than the 24 bound with the switch.
    Env_Rig r(2, false);
    EXPECT_EQ(r.panel->getName(), "Env 3");
    EXPECT_EQ(r.panel->bound_count, 23);
    EXPECT_EQ(r.panel->envelope->display.quantise_levels, 0);
}

TEST(EnvPanel, TheSecondEnvelopeLocksItsFirstTrigger)
{
    Env_Rig r(1);
    auto& trig = r.rig.param("/env2/trig1");
    const int stored = trig.get_current_val();
    auto* combo = dynamic_cast<nep_gui::LabelMultiCombo*>(&r.control("/trig1"));
    ASSERT_NE(combo, nullptr);
    // The lock belongs to the display: the combo is disabled and shows item 1, while the parameter
    // keeps its value. The first envelope is checked too, to show that the lock is not applied to
    // it.
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->m_combo.getSelectedItemIndex(), 1);
    EXPECT_EQ(trig.get_current_val(), stored);
    Env_Rig other(0);
    EXPECT_TRUE(other.control("/trig1").isEnabled());
}

TEST(EnvPanel, TheGraphTakesThePlaceOfTheTimeControls)
{
    Env_Rig r(0, true, true, false);
    auto& graph = *r.panel->envelope;
    EXPECT_TRUE(graph.isVisible());
    EXPECT_FALSE(r.control("/attack").isVisible());
    // The delay control is hidden here but still laid out, and its bounds are what the graph is
    // placed by. Skipping the layout of hidden controls would leave the graph without a place.
    const auto first = r.control("/delay").getBounds();
    EXPECT_EQ(graph.getBounds(), env::graph_bounds(first, false));

    // With both settings on, the time controls become flat horizontal sliders under the graph, as
    // vertical ones would have no room to move.
    Env_Rig both(0, true, true, true);
    EXPECT_TRUE(both.control("/attack").isVisible());
    auto* attack = dynamic_cast<nep_gui::LabelSlider*>(&both.control("/attack"));
    EXPECT_EQ(attack->m_slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ(attack->getHeight(), Env::strip_height);
    // The graph ends 2 pixels above the 50-pixel strip of time controls.
    EXPECT_EQ(both.panel->envelope->getBottom(), both.control("/delay").getY() - 2);
    EXPECT_EQ(both.control("/attack").getY(), both.control("/delay").getY());
}

TEST(EnvPanel, ADraggedHandleSendsTheStageParameterOncePerChange)
{
    Env_Rig r(0, true, true, false);
    auto& display = r.panel->envelope->display;
    auto& sustain = r.rig.param("/env1/sustain"); // NRPN 65:32, 0..1024 as 0..8192
    // The handles come from the segments, so these have to be computed for the current size before
    // a handle position is read.
    display.layout_segments();
    const auto& segments = display.get_segments();
    ASSERT_EQ(segments.size(), 6u);
    // Index 4 of the six segments is the sustain stage, as the parameter that changes below shows.
    const auto handle = nep_gui::envelope_rules::handle_point(segments[4]);
    // Cleared after the setup, so what is compared from here on comes from the drag alone.
    r.rig.clear();

    display.mouseDown(mouse_at(display, handle.toFloat()));
    display.mouseDrag(mouse_at(display, handle.toFloat()));
    EXPECT_TRUE(r.rig.sent().empty());                   // the first event only records
    const float y = (float) display.inner_height / 2.0f; // half way: 512
    display.mouseDrag(mouse_at(display, { (float) handle.x, y }));
    // The sustain handle follows the height alone. Moving it 3 pixels sideways gives the same
    // level, and an unchanged value must not be sent again.
    display.mouseDrag(mouse_at(display, { (float) handle.x + 3.0f, y })); // same value: nothing
    // Worked out with the display's own rule, since halving the height need not land exactly on
    // 512. The wire value is eight times the level, so 512 goes out as 4096.
    const int expected = nep_gui::envelope_rules::level_from_y(y, display.inner_height, 1024);
    EXPECT_EQ(r.rig.sent(), nrpn_messages(65, 32, expected * 8));
    EXPECT_EQ(sustain.get_current_val(), expected);
    // The display shows the parameter's value, so equality here means that the change went out to
    // the parameter and came back.
    EXPECT_EQ(display.sustain, (double) expected); // back through the parameter
}

TEST(EnvPanel, DestroyedPanelsLeaveNoCallbacks)
{
    Derid_Panel_Rig rig;
    auto& attack = rig.param("/env3/attack");
    auto& sync = rig.param("/env3/bpmsync");
    // Counted before the panel exists, because the parameter may already have callbacks from
    // elsewhere. The test compares differences and not absolute numbers.
    const auto base = attack.get_num_value_updated_callbacks();
    const auto base_sync = sync.get_num_value_updated_callbacks();
    {
        Env panel(nullptr, nullptr, 2, rig.engine);
        sync.set_val(1, true);
        sync.set_val(0, true);                                         // binding again adds no callbacks
        EXPECT_EQ(attack.get_num_value_updated_callbacks(), base + 2); // the dirty watch and the graph
    }
    // Checked after the inner scope has ended and the panel is gone; each callback it added has to
    // be removed by then.
    EXPECT_EQ(attack.get_num_value_updated_callbacks(), base);
    EXPECT_EQ(sync.get_num_value_updated_callbacks(), base_sync);
    // A callback left behind would now run on a destroyed panel, so these two calls would show a
    // leak that the counts had missed.
    attack.set_val(20, true);
    sync.set_val(1, true);
}
