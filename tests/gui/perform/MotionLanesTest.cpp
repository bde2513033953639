// The motion and step-sequencer pages take their shape from an options fixture: banks, names,
// grids by form, lanes by kind, value labels, and the sequencer's controls.
#include "gui/perform/MotionLanes.h"

#include <gtest/gtest.h>

using namespace nep_gui;

namespace
{
Motion_Options four_banks()
{
    Motion_Options o;
    o.num_banks = 4;
    o.num_sliders = 8;
    o.values_per_slider = 3;
    o.max_value = 100;
    o.bank_enables = true;
    o.slot_step_enables = true;
    o.global_step_enables = false;
    o.param_names = { "/filter1/cutoff", "/osc1/semi" };
    return o;
}

/** Two lanes with a lane of a kind that has no component between them. */
Seq_Options two_lanes()
{
    Seq_Options o;
    o.track_count = 3;
    o.num_steps = 16;
    o.note_min = 24;
    o.note_max = 96;
    o.bpm_min = 40;
    o.bpm_max = 200;
    o.has_bpm = true;
    o.has_step_enables = true;
    nep_app::AudioApp_Interface::Options::SynthSeq::Lane notes, nothing, bars;
    notes.kind = 2;
    notes.name = "Note";
    nothing.kind = 1;
    bars.kind = 3;
    bars.name = "Velocity";
    o.lanes = { notes, nothing, bars };
    return o;
}
} // namespace

TEST(MotionLanes, WithoutSlidersNothingIsBuilt)
{
    Motion motion(nullptr);
    auto o = four_banks();
    o.num_sliders = 0;
    set_up_motion(motion, o, false);
    EXPECT_TRUE(motion.bank.data.empty());
    EXPECT_TRUE(motion.bank.bank_names.isEmpty());
    EXPECT_TRUE(motion.bank.param_combos.isEmpty());
    EXPECT_EQ(motion.options.num_sliders, 0);
}

TEST(MotionLanes, FourBanks)
{
    for (bool touch : { false, true })
    {
        SCOPED_TRACE(touch ? "tablet" : "desktop");
        Motion motion(nullptr);
        set_up_motion(motion, four_banks(), touch);
        auto& b = motion.bank;
        EXPECT_EQ(b.bank_names, (juce::StringArray{ "Bank 1", "Bank 2", "Bank 3", "Bank 4" }));
        ASSERT_EQ(b.param_combos.size(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(b.param_combos[i]->getName(), "Param" + juce::String(i));
            EXPECT_EQ(b.param_combos[i]->getNumItems(), 2);
        }
        ASSERT_EQ(b.data.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            const auto& d = b.data[(size_t) i];
            EXPECT_EQ(d.index, i);
            EXPECT_TRUE(d.on);
            EXPECT_TRUE(d.smooth);
            EXPECT_EQ(d.num_sliders, 8);
            EXPECT_EQ(d.values, std::vector<int>(24, 0));
        }
        // Banks: a column on the desktop, a row on the tablet; every cell reads "Select" with Shift.
        const auto& o = b.banks.get_options();
        EXPECT_EQ(o.columns, touch ? 4 : 1);
        EXPECT_EQ(o.rows, touch ? 1 : 4);
        EXPECT_EQ(o.item_width, 150);
        EXPECT_EQ(o.font_size, touch ? 15 : 14);
        EXPECT_FALSE(o.multi_select);
        EXPECT_EQ(b.banks.get_cell(0)->modifier_texts[MyLabel::shift], "Select");
        EXPECT_EQ(b.enable_banks.get_items(), (juce::StringArray{ "On", "On", "On", "On" }));
        EXPECT_TRUE(b.enable_banks.get_options().multi_select);

        EXPECT_TRUE(b.enable_banks.isVisible());
        EXPECT_FALSE(b.enable_steps.isVisible());
        EXPECT_FALSE(b.global.isVisible()); // needs both kinds of step switches
        EXPECT_TRUE(b.sliders.enable_row.isVisible());
        EXPECT_FALSE(b.second_enable_row.isVisible());
        EXPECT_EQ(b.sliders.bar_count, 8);
        EXPECT_EQ(b.sliders.panel.maximum, 100);
        EXPECT_EQ(motion.options.param_names.size(), 2);
    }
}

TEST(MotionLanes, SequencerOfTwoLanes)
{
    SynthSeq seq(nullptr);
    set_up_synth_seq(seq, two_lanes(), false);
    auto& b = seq.bank;

    // Kind 1 builds nothing; the bar lane keeps its own number.
    ASSERT_EQ(b.lanes.size(), 2);
    EXPECT_EQ(b.lanes[0]->getName(), "Lane 0");
    EXPECT_EQ(b.lanes[1]->getName(), "Lane 2");
    EXPECT_NE(dynamic_cast<StepContainer*>(b.lanes[0]), nullptr);
    auto* bars = dynamic_cast<MultiSlider*>(b.lanes[1]);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->bar_count, 16);
    EXPECT_EQ(b.lanes[0]->getParentComponent(), &b.lane_container);

    ASSERT_EQ(b.step_sliders.size(), 16);
    for (auto* s : b.step_sliders)
    {
        EXPECT_EQ(s->getMinimum(), 24.0);
        EXPECT_EQ(s->getMaximum(), 96.0);
        EXPECT_EQ(s->getValue(), 36.0);
    }

    ASSERT_EQ(b.value_labels.size(), 16);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(b.value_labels[s]->getName(), "Val" + juce::String(s));

    ASSERT_EQ(b.tracks.size(), 3u);
    EXPECT_EQ(b.tracks[2].index, 2);
    EXPECT_EQ(b.tracks[2].value, 127);
    EXPECT_EQ(b.tracks[2].values, std::vector<int>(16, 0));
    EXPECT_EQ(b.track_names, (juce::StringArray{ "Track 1", "Track 2", "Track 3" }));
    EXPECT_EQ(b.bank.get_options().columns, 1);
    EXPECT_EQ(b.bank.get_options().rows, 3);
    EXPECT_EQ(b.num_steps, 16);

    EXPECT_TRUE(b.enable_steps.isVisible());
    EXPECT_EQ(b.enable_steps.get_items().size(), 16);
    EXPECT_FALSE(b.activate_steps.isVisible());
    EXPECT_TRUE(b.bpm.isVisible());
    EXPECT_EQ(b.bpm.slider.getMinimum(), 40.0);
    EXPECT_EQ(b.bpm.slider.getMaximum(), 200.0);
    EXPECT_FALSE(b.swing.isVisible());
    EXPECT_FALSE(b.gate.isVisible());
    // Without "Res" the combo stays hidden and empty.
    EXPECT_FALSE(b.res.isVisible());
    EXPECT_EQ(b.res.getNumItems(), 0);
    EXPECT_EQ(seq.options.lanes.size(), 3);
}

TEST(MotionLanes, TextLanesAndTheResolutionCombo)
{
    auto o = two_lanes();
    nep_app::AudioApp_Interface::Options::SynthSeq::Lane ties;
    ties.kind = 0;
    ties.name = "Tie";
    o.lanes = { ties };
    o.has_res = true;
    o.res_names = { "1/8", "1/16", "1/32" };
    SynthSeq seq(nullptr);
    set_up_synth_seq(seq, o, true);
    auto& b = seq.bank;
    ASSERT_EQ(b.lanes.size(), 1);
    auto* cells = dynamic_cast<SelectionComponent*>(b.lanes[0]);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->get_items().size(), 16);
    EXPECT_EQ(cells->get_items()[15], "Tie");
    EXPECT_EQ(cells->selected_colour, juce::Colour(0xFFE0E0E0));
    EXPECT_EQ(b.bank.get_options().columns, 3); // one row on the tablet
    EXPECT_TRUE(b.res.isVisible());
    EXPECT_EQ(b.res.getNumItems(), 3);
}
