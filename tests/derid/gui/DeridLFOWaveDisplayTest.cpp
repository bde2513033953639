// The LFO drawings: the wave shapes, the random-walk table, the trail colours, and the shared
// ticker that runs on the clock only while a display or animator needs it.
#include "derid/gui/DeridLFOWaveDisplay.h"
#include "gui/perform/MultiSlider.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>

using nep_gui::LFOAnimation;
using nep_gui::LFOStepAnimator;
using nep_gui::LFOWaveDisplay;
namespace lfo = nep_gui::lfo_rules;

namespace
{
float value_at(int wave, double t, const std::vector<float>& random = {})
{
    float v = 99.0f;
    EXPECT_TRUE(lfo::wave_value(wave, t, random, v)) << wave << " at " << t;
    return v;
}

/** Animation on for the test's lifetime. */
struct Animation_On
{
    Animation_On() { LFOAnimation::set_enabled(true); }
    ~Animation_On() { LFOAnimation::set_enabled(false); }
};
} // namespace

TEST(LFOWave, RandomWalkTableFromItsSeed)
{
    const auto t = lfo::random_table();
    ASSERT_EQ(t.size(), 1538u);
    EXPECT_FLOAT_EQ(t[0], -0.002413759f);
    EXPECT_FLOAT_EQ(t[1], -0.02014245f);
    EXPECT_FLOAT_EQ(t[2], -0.0001129545f);
    EXPECT_FLOAT_EQ(t.back(), 0.6352452f);
    EXPECT_FLOAT_EQ(*std::min_element(t.begin(), t.end()), -0.6194522f);
    EXPECT_FLOAT_EQ(*std::max_element(t.begin(), t.end()), 0.9990665f);
    EXPECT_EQ(lfo::random_table(), t); // the same every time
    EXPECT_EQ(lfo::fmix32(0), 0u);
}

TEST(LFOWave, ShapesByWaveNumber)
{
    struct Case
    {
        int wave;
        double t;
        float value;
    } cases[] = {
        { lfo::sine, 0.25, 1.0f },     { lfo::sine, 1.75, -1.0f },    { lfo::tri, 0.0, -1.0f },
        { lfo::tri, 0.25, 0.0f },      { lfo::tri, 0.5, 1.0f },       { lfo::tri, 0.75, 0.0f },
        { lfo::saw_up, 0.25, -0.5f },  { lfo::saw_down, 0.25, 0.5f }, { lfo::square, 0.49, 1.0f },
        { lfo::square, 0.5, -1.0f },   { lfo::pulse_27, 0.59, 1.0f }, { lfo::pulse_27, 0.6, -1.0f },
        { lfo::pulse_13, 0.79, 1.0f }, { lfo::pulse_13, 0.8, -1.0f }, { lfo::saw_up, -0.75, -0.5f },
    };
    for (auto& c : cases)
        EXPECT_NEAR(value_at(c.wave, c.t), c.value, 1e-6) << c.wave << " at " << c.t;

    // Sample and hold keeps 8 levels per cycle, noise 64; both depend on time only.
    EXPECT_EQ(value_at(lfo::sample_hold, 0.01), value_at(lfo::sample_hold, 0.12));
    EXPECT_NE(value_at(lfo::sample_hold, 0.12), value_at(lfo::sample_hold, 0.13));
    EXPECT_FLOAT_EQ(value_at(lfo::sample_hold, 0.3), lfo::noise_value(2u * 2654435769u));
    EXPECT_FLOAT_EQ(value_at(lfo::noise, 0.02), lfo::noise_value(1u * 2654435769u + 1713105312u));
    EXPECT_FLOAT_EQ(value_at(lfo::sample_hold, -0.1), lfo::noise_value((juce::uint32) -2654435769LL));
    for (juce::uint32 h : { 0u, 1u, 0xFFFFFFFFu, 12345u })
    {
        EXPECT_GE(lfo::noise_value(h), -1.0f);
        EXPECT_LT(lfo::noise_value(h), 1.0f);
    }

    // Rand reads the table at (t + 1) x 128, interpolated.
    const auto table = lfo::random_table();
    EXPECT_FLOAT_EQ(value_at(lfo::rand, -1.0, table), table[0]);
    EXPECT_FLOAT_EQ(value_at(lfo::rand, 0.0, table), table[128]);
    EXPECT_NEAR(value_at(lfo::rand, 1.0 / 256.0 - 1.0, table), (table[0] + table[1]) / 2.0f, 1e-6);
    float v = 0.0f;
    EXPECT_FALSE(lfo::wave_value(lfo::rand, 0.0, {}, v));
    EXPECT_FALSE(lfo::wave_value(lfo::step, 0.0, table, v));
    EXPECT_FALSE(lfo::wave_value(11, 0.0, table, v));
}

TEST(LFOWave, TrailColourAndAlphaPerSegment)
{
    EXPECT_EQ(lfo::trail_colour(juce::Colour(255, 0, 0)), juce::Colour(255, 95, 95));
    EXPECT_EQ(lfo::trail_colour(juce::Colour((juce::uint8) 0, 0, 0, (juce::uint8) 128)),
              juce::Colour((juce::uint8) 95, 95, 95, (juce::uint8) 128));
    EXPECT_EQ(lfo::trail_colour(juce::Colours::white), juce::Colour(juce::Colours::white));
    EXPECT_EQ(lfo::trail_alpha(255, 16), 255);
    EXPECT_EQ(lfo::trail_alpha(255, 1), 16);  // 15.9 rounds up
    EXPECT_EQ(lfo::trail_alpha(255, 8), 128); // 127.5 rounds up
    EXPECT_EQ(lfo::trail_alpha(128, 3), 24);
    EXPECT_EQ(lfo::trail_alpha(0, 16), 0);
}

TEST(LFOWave, DisplayedCyclesAndAnimatorSteps)
{
    EXPECT_EQ(lfo::displayed_cycles(0.0), 2.0);
    EXPECT_EQ(lfo::displayed_cycles(0.5), 1.0);
    EXPECT_EQ(lfo::displayed_cycles(4.0), 4.0);
    EXPECT_EQ(lfo::animator_step(0.5, 16, true), 8);
    EXPECT_EQ(lfo::animator_step(0.999999999, 16, true), 15);
    EXPECT_EQ(lfo::animator_step(1.0, 16, true), 15); // never past the last step
    EXPECT_EQ(lfo::animator_step(0.5, 16, false), -1);
}

TEST(LFOTicker, RunsOnTheClockOnlyWhileADisplayNeedsIt)
{
    tonvane_test::ManualClock clock;
    Animation_On on;
    {
        LFOWaveDisplay display;
        display.setBounds(0, 0, 200, 60);
        display.setVisible(true);
        display.update_timer();
        EXPECT_EQ(clock.running_tickers(), 0); // rate 0: nothing moves

        display.rate = 1.0;
        display.displayed_cycles = 1.0;
        display.update_timer();
        EXPECT_TRUE(display.is_registered());
        EXPECT_EQ(clock.running_tickers(), 1);

        // One crossing of the display per cycle: 250 ms of a 1 Hz wave is a quarter of it.
        clock.tick(33 * 7 + 19);
        EXPECT_NEAR(display.head_position, 231.0 / 1000.0, 1e-9);

        display.setVisible(false); // hidden: leaves the ticker
        EXPECT_FALSE(display.is_registered());
        EXPECT_EQ(clock.running_tickers(), 0);
        display.setVisible(true);
        EXPECT_EQ(clock.running_tickers(), 1);
        display.wave = lfo::step; // the step wave draws nothing and never moves
        display.update_timer();
        EXPECT_EQ(clock.running_tickers(), 0);
        display.wave = lfo::sine;
        display.update_timer();

        nep_gui::MultiSlider editor(nullptr);
        {
            LFOStepAnimator animator(&editor);
            animator.rate = 2.0;
            animator.update_timer();
            EXPECT_FALSE(animator.is_registered()); // inactive
            animator.active = true;
            animator.update_timer();
            EXPECT_EQ(clock.running_tickers(), 1); // one shared ticker
            clock.tick(33 * 8);                    // 264 ms at 2 Hz: phase 0.528
            EXPECT_EQ(animator.current_step, 8);
            EXPECT_EQ(editor.panel.highlighted_bar, 8);
            animator.active = false;
            animator.update_timer();
            EXPECT_EQ(editor.panel.highlighted_bar, -1);
        }
        EXPECT_EQ(clock.running_tickers(), 1);
    }
    // The last display has gone: the ticker stops.
    EXPECT_EQ(clock.running_tickers(), 0);
}

TEST(LFOTicker, AnimationOffShowsNoStepAndWakesNothingWhileThePhaseRuns)
{
    tonvane_test::ManualClock clock;
    nep_gui::MultiSlider editor(nullptr);
    LFOStepAnimator animator(&editor);
    animator.rate = 1.0;
    animator.active = true;
    animator.update_timer();
    EXPECT_TRUE(animator.is_registered());
    EXPECT_EQ(clock.running_tickers(), 0); // nothing to show: the ticker stands still
    clock.tick(33 * 10);
    EXPECT_EQ(animator.current_step, -1);
    EXPECT_EQ(editor.panel.highlighted_bar, -1);

    // Switched on, the phase carries on from where the time has run to.
    Animation_On on;
    EXPECT_EQ(clock.running_tickers(), 1);
    clock.tick(33);
    EXPECT_NEAR(animator.phase, 0.363, 1e-9);
    EXPECT_EQ(animator.current_step, 5);
}

TEST(LFOWaveDisplayPaint, TheCurveIsDrawnAndTheStepWaveDrawsNothing)
{
    LFOWaveDisplay display;
    display.setBounds(0, 0, 208, 108);
    display.colour = juce::Colours::red;
    auto paint = [&] {
        juce::Image image(juce::Image::ARGB, 208, 108, true);
        juce::Graphics g(image);
        display.rebuild = true;
        display.paint(g);
        return image;
    };
    display.wave = lfo::square; // high for the first half cycle: y = 4 + 50 - 50 = 4
    auto image = paint();
    EXPECT_GT(image.getPixelAt(50, 4).getRed(), 100);
    EXPECT_EQ(image.getPixelAt(50, 54).getAlpha(), 0);

    display.wave = lfo::step;
    image = paint();
    EXPECT_EQ(image.getPixelAt(50, 4).getAlpha(), 0);
    EXPECT_TRUE(display.stroke_path.isEmpty());

    // Smoothing builds a table; without it the raw wave is drawn.
    display.wave = lfo::square;
    display.smoothing = 0.5f;
    display.build_table();
    EXPECT_EQ(display.smoothed_table.size(), (size_t) ((2.0 + 1.0) * 256) + 2);
    display.smoothing = 0.0f;
    display.build_table();
    EXPECT_TRUE(display.smoothed_table.empty());

    // A width of no cycles or fewer, written directly, divides by nothing and allocates nothing odd.
    for (double cycles : { 0.0, -3.0 })
    {
        display.displayed_cycles = cycles;
        display.smoothing = 0.5f;
        display.build_table();
        EXPECT_EQ(display.smoothed_table.size(), (size_t) (2 * 256 + 2));
        image = paint();
        EXPECT_FALSE(display.stroke_path.isEmpty());
    }
}

TEST(LFOWaveDisplayPaint, TheTrailEndsInADotAtTheHeadWhileAnimated)
{
    tonvane_test::ManualClock clock;
    LFOWaveDisplay display;
    display.setBounds(0, 0, 208, 108);
    display.colour = juce::Colours::red;
    display.wave = lfo::saw_up;
    display.rate = 1.0;
    display.displayed_cycles = 1.0;
    display.setVisible(true);
    display.update_timer();
    display.head_position = 0.5; // saw at t 0.5 is 0: the head lies on the centre line
    auto paint = [&] {
        juce::Image image(juce::Image::ARGB, 208, 108, true);
        juce::Graphics g(image);
        display.paint(g);
        return image;
    };
    const juce::Point<int> head(4 + 100, 4 + 50);
    EXPECT_NE(paint().getPixelAt(head.x + 1, head.y + 2), juce::Colour(255, 95, 95)); // animation off
    Animation_On on;
    EXPECT_EQ(paint().getPixelAt(head.x + 1, head.y + 2), juce::Colour(255, 95, 95));
}

TEST(BarRowEnable, AnEmptyEnableListLeavesTheRowAndTheSharedSetIsShown)
{
    nep_gui::MultiSlider row(nullptr);
    row.set_enabled({ true, false, true });
    row.set_vals(std::vector<int>(16, 3), {}, false);
    EXPECT_EQ(row.enable_row.item_flags, juce::Array<bool>({ true, false, true }));
    row.set_vals(std::vector<int>(16, 3), { false, true }, false);
    EXPECT_EQ(row.own_enable_flags, (std::vector<bool>{ false, true }));
    EXPECT_EQ(row.enable_row.item_flags, juce::Array<bool>({ false, true }));

    std::vector<bool> shared{ true, true, false };
    nep_gui::MultiSlider lane(&shared);
    lane.global_enable_mode = true;
    lane.set_vals(std::vector<int>(16, 3), { false, false }, false);
    EXPECT_EQ(lane.enable_row.item_flags, juce::Array<bool>()); // own flags kept, not shown
    lane.set_vals(std::vector<int>(16, 3), {}, false);
    EXPECT_EQ(lane.enable_row.item_flags, juce::Array<bool>({ true, true, false }));
}
