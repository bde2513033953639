// The envelope graph: where the stages and handles lie, what hovering says, what a drag reports,
// and that degenerate sizes draw nothing.
#include "gui/perform/EnvelopeDisplay.h"
#include "midi/params/ParameterSupport.h"
#include "support/DeridTable.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

using nep_gui::Envelope_Segment;
using nep_gui::Envelope_Type;
using nep_gui::Envelope_Values;
using nep_gui::EnvelopeDisplay;
namespace rules = nep_gui::envelope_rules;
using Seg = Envelope_Segment;
using tonvane_test::mouse_at;

namespace
{
/** Times of full scale 128, sustain of 1024: a 604 x 104 display has slots of 100 and a
    100-pixel inner height. */
Envelope_Values values()
{
    Envelope_Values v;
    v.max_delay = v.max_attack = v.max_hold = v.max_decay = v.max_release = 128;
    v.max_sustain = 1024;
    v.delay = 64;
    v.attack = 128;
    v.hold = 32;
    v.decay = 64;
    v.sustain = 512;
    v.release = 128;
    v.attack_curve = 0.5;
    v.decay_curve = 0.25;
    v.release_curve = 1.0;
    return v;
}

struct Expected_Segment
{
    Seg::Type type;
    int x0, y0, x1, y1;
    float curve;
};

void expect_segments(const std::vector<Envelope_Segment>& got, const std::vector<Expected_Segment>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].type, want[i].type);
        EXPECT_EQ(juce::Rectangle<int>::leftTopRightBottom(got[i].x0, got[i].y0, got[i].x1, got[i].y1),
                  juce::Rectangle<int>::leftTopRightBottom(want[i].x0, want[i].y0, want[i].x1, want[i].y1));
        EXPECT_FLOAT_EQ(got[i].curve, want[i].curve);
    }
}

struct Recording_Listener : EnvelopeDisplay::Listener
{
    void delay_updated(int v) override { calls.add("delay " + juce::String(v)); }
    void attack_updated(int v) override { calls.add("attack " + juce::String(v)); }
    bool attacklevel_updated(int v) override
    {
        calls.add("attacklevel " + juce::String(v));
        return has_levels;
    }
    void attackdecay_updated(int v) override { calls.add("adtime " + juce::String(v)); }
    bool attackdecaylevel_updated(int v) override
    {
        calls.add("adlevel " + juce::String(v));
        return has_levels;
    }
    void hold_updated(int v) override { calls.add("hold " + juce::String(v)); }
    void decay_updated(int v) override { calls.add("decay " + juce::String(v)); }
    void sustain_updated(int v) override { calls.add("sustain " + juce::String(v)); }
    void release_updated(int v) override { calls.add("release " + juce::String(v)); }
    bool is_sync() const override { return sync; }

    juce::StringArray calls;
    bool has_levels = true;
    bool sync = false;
};

/** A display over the edition's table with the test values, laid out at 604 x 104. */
struct Display_Rig
{
    explicit Display_Rig(Envelope_Type type = Envelope_Type::DAHDSR, juce::String prefix = {})
    {
        static_cast<Envelope_Values&>(display) = values();
        display.prefix = prefix;
        display.set_type(type);
        display.listener = &listener;
        display.setBounds(0, 0, 604, 104);
        display.layout_segments();
    }

    void press(float x, float y,
               juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        display.mouseDown(mouse_at(display, { x, y }, mods));
    }
    void drag(float x, float y) { display.mouseDrag(mouse_at(display, { x, y })); }

    tonvane_test::Derid_Table table;
    EnvelopeDisplay display{ table.params };
    Recording_Listener listener;
};
} // namespace

TEST(EnvelopeDisplayLayout, StagesFollowTheSlotsAndOnlyDAHDSRCurves)
{
    const auto v = values();
    // s = 600 / 6 = 100; the sustain (512 of 1024) sits at y 50 and ends where the last slot starts.
    expect_segments(rules::layout(Envelope_Type::DAHDSR, v, 604, 104).segments,
                    { { Seg::Delay, 0, 100, 50, 100, 0 },
                      { Seg::Attack, 50, 100, 150, 0, 0.5f },
                      { Seg::Hold, 150, 0, 175, 0, 0 },
                      { Seg::Decay, 175, 0, 225, 50, 0.25f },
                      { Seg::Sustain, 225, 50, 500, 50, 0 },
                      { Seg::Release, 500, 50, 600, 100, 1.0f } });
    // Four slots of 100; no stage is curved.
    expect_segments(rules::layout(Envelope_Type::ADSR, v, 404, 104).segments,
                    { { Seg::Attack, 0, 100, 100, 0, 0 },
                      { Seg::Decay, 100, 0, 150, 50, 0 },
                      { Seg::Sustain, 150, 50, 300, 50, 0 },
                      { Seg::Release, 300, 50, 400, 100, 0 } });
    expect_segments(rules::layout(Envelope_Type::AHD, v, 304, 104).segments,
                    { { Seg::Attack, 0, 100, 100, 0, 0 },
                      { Seg::Hold, 100, 0, 125, 0, 0 },
                      { Seg::Decay, 125, 0, 175, 100, 0 } });
    expect_segments(rules::layout(Envelope_Type::AR, v, 204, 104).segments,
                    { { Seg::Attack, 0, 100, 100, 0, 0 }, { Seg::Release, 100, 0, 200, 100, 0 } });
    // Slot width 595 / 6 truncates to 99: 64 of 128 spans 49.5, truncated to 49.
    const auto odd = rules::layout(Envelope_Type::DAHDSR, v, 599, 104);
    EXPECT_EQ(odd.slot_width, 99);
    EXPECT_EQ(odd.segments[0].x1, 49);

    EXPECT_TRUE(rules::layout(Envelope_Type::None, v, 604, 104).segments.empty());
    EXPECT_TRUE(rules::layout((Envelope_Type) 9, v, 604, 104).segments.empty());
}

TEST(EnvelopeDisplayLayout, SustainBeyondItsRangeStaysInsideAndDegenerateSizesCollapse)
{
    auto v = values();
    v.sustain = 2048;
    auto l = rules::layout(Envelope_Type::DAHDSR, v, 604, 104);
    EXPECT_EQ(l.segments[4].y0, 0); // drawn at the top, not above it
    v.sustain = 0;
    l = rules::layout(Envelope_Type::DAHDSR, v, 604, 104);
    EXPECT_EQ(l.segments[4].y0, 100); // on the baseline

    // Exactly 4 wide: slot width 0, every stage on the left edge.
    l = rules::layout(Envelope_Type::DAHDSR, values(), 4, 104);
    EXPECT_EQ(l.slot_width, 0);
    for (auto& s : l.segments)
        EXPECT_EQ(s.x1, 0);
    // Under 4 wide or 4 and less high: coordinates stay 0 and nothing is drawable.
    for (auto [w, h] : { std::pair{ 3, 104 }, std::pair{ 604, 4 }, std::pair{ 0, 0 }, std::pair{ -5, 50 } })
    {
        SCOPED_TRACE(juce::String(w) + " x " + juce::String(h));
        EXPECT_FALSE(rules::drawable(w, h));
        l = rules::layout(Envelope_Type::DAHDSR, values(), w, h);
        EXPECT_EQ(l.segments.size(), 6u);
        EXPECT_EQ(l.slot_width, 0);
        for (auto& s : l.segments)
            EXPECT_EQ(juce::Rectangle<int>(s.x0, s.y0, s.x1, s.y1), juce::Rectangle<int>());
    }
    EXPECT_TRUE(rules::drawable(4, 5));
}

TEST(EnvelopeDisplayPaint, DegenerateSizesPaintNothingAndAPlainSizeDrawsTheCurve)
{
    Display_Rig r;
    r.display.background_colour = juce::Colours::black;
    for (auto [w, h] : { std::pair{ 3, 50 }, std::pair{ 50, 4 } })
    {
        r.display.setSize(w, h);
        juce::Image image(juce::Image::ARGB, 60, 60, true);
        juce::Graphics g(image);
        r.display.paint(g);
        EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), 0u) << w << " x " << h;
    }
    r.display.setSize(604, 104);
    juce::Image image(juce::Image::ARGB, 604, 104, true);
    {
        juce::Graphics g(image);
        r.display.paint(g);
    }
    EXPECT_EQ(image.getPixelAt(0, 50), juce::Colour(juce::Colours::white));   // the frame
    EXPECT_EQ(image.getPixelAt(300, 30), juce::Colour(juce::Colours::black)); // above the sustain line
    EXPECT_NE(image.getPixelAt(300, 80), juce::Colour(juce::Colours::black)); // the fill below it
    // The release handle: a white 4 x 4 square at its end point.
    EXPECT_EQ(image.getPixelAt(601, 101), juce::Colour(juce::Colours::white));
}

TEST(EnvelopeDisplayCurve, CurvesUseTheExponentAndQuantisationSnapsToLevels)
{
    auto v = values();
    auto segments = rules::layout(Envelope_Type::DAHDSR, v, 604, 104).segments;
    segments[1].curve = 1.0f; // exponent 16: the attack reaches its top almost at once
    const auto pts = rules::curve_points(segments, 0, 100);
    auto at_x = [&](float x) {
        for (auto& p : pts)
            if (p.x == x)
                return p.y;
        return -1.0f;
    };
    // Attack from (50, 100) to (150, 0): at i = 10 the height is 100 (1 - 0.9^16) = 81.5 up.
    EXPECT_NEAR(at_x(60.0f), 100.0f - 100.0f * (1.0f - std::pow(0.9f, 16.0f)), 1e-3);
    // A straight stage (the delay) contributes only its end point.
    EXPECT_EQ(pts[0], juce::Point<float>(0.0f, 100.0f));
    EXPECT_EQ(pts[1], juce::Point<float>(50.0f, 100.0f));

    // Three levels: every height is 0, 50 or 100.
    for (auto& p : rules::curve_points(segments, 3, 100))
        EXPECT_TRUE(p.y == 0.0f || p.y == 50.0f || p.y == 100.0f) << p.toString();
}

TEST(EnvelopeDisplayQuantise, LevelCountsWithTheMarkerGuarded)
{
    const int expected[] = { 0, 257, 129, 65, 33, 17, 9, 5, 3, 2 };
    for (int v = 0; v <= 9; ++v)
        EXPECT_EQ(rules::quantise_levels(v), expected[v]) << v;
    for (int v : { -1, 10, 31, nep_midi::unset_value, INT_MAX })
        EXPECT_EQ(rules::quantise_levels(v), 0) << v;
}

TEST(EnvelopeDisplayHover, HitBoxAndTextOfADAHDSRAtRest)
{
    Display_Rig r;
    auto& d = r.display;
    d.delay = d.attack = d.hold = d.decay = d.sustain = d.release = 0;
    d.layout_segments();
    // Delay ends bottom left; attack and hold end together top left.
    EXPECT_EQ(d.get_hover_text({ 2, 2 }), "Attack: 0; Hold: 0 (SHIFT to drag)");
    EXPECT_EQ(d.get_hover_text({ -4, -4 }), d.get_hover_text({ 2, 2 }));
    EXPECT_EQ(d.get_hover_text({ 11, 11 }), d.get_hover_text({ 2, 2 }));
    EXPECT_EQ(d.get_hover_text({ 12, 11 }), "");
    EXPECT_EQ(d.get_hover_text({ -5, 0 }), "");
    EXPECT_EQ(d.get_hover_text({ 0, 100 }), "Delay: 0; Decay: 0 (SHIFT to drag)");

    // A plain press takes the first hit, Shift the second.
    EXPECT_EQ(rules::pressed_segment(d.get_segments(), { 2, 2 }, false), 1);
    EXPECT_EQ(rules::pressed_segment(d.get_segments(), { 2, 2 }, true), 2);
    EXPECT_EQ(rules::pressed_segment(d.get_segments(), { 300, 300 }, true), -1);
}

TEST(EnvelopeDisplayHover, TextsComeFromTheStageParametersAndTheirSyncedTwins)
{
    Display_Rig r(Envelope_Type::DAHDSR, "/env1");
    auto& d = r.display;
    auto* attack = r.table.get("/env1/attack");
    auto* attack_sync = r.table.get("/env1/attacksync");
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(attack_sync, nullptr);
    d.attack = 128;
    EXPECT_EQ(d.get_val(Seg::Attack, false), attack->display_names[128]);
    d.attack = 3;
    r.listener.sync = true;
    EXPECT_EQ(d.get_val(Seg::Attack, false), attack_sync->value_texts[3]);
    // An index outside the texts gives an empty text, never a read past them.
    r.listener.sync = false;
    d.attack = 5000;
    EXPECT_EQ(d.get_val(Seg::Attack, false), "");
    d.attack = -1;
    EXPECT_EQ(d.get_val(Seg::Attack, false), "");
    // No parameter: the number, whole values without a point.
    d.prefix = "/nothing";
    d.attack = 12;
    EXPECT_EQ(d.get_val(Seg::Attack, false), "12");
    d.attack = 12.5;
    EXPECT_EQ(d.get_val(Seg::Attack, false), "12.5");
}

TEST(EnvelopeDisplayDrag, ValuesFromThePointerWithClampingAndTheModeFixedOnTheSecondEvent)
{
    EXPECT_EQ(rules::time_from_x(80, 50, 100, 128), 38);
    EXPECT_EQ(rules::time_from_x(40, 50, 100, 128), 0);    // left of the stage start
    EXPECT_EQ(rules::time_from_x(500, 50, 100, 128), 128); // beyond the slot
    EXPECT_EQ(rules::time_from_x(0, 0, 100, 128), 0);
    EXPECT_EQ(rules::time_from_x(80, 0, 0, 128), 0); // empty slot: no division
    EXPECT_EQ(rules::level_from_y(25, 100, 1024), 768);
    EXPECT_EQ(rules::level_from_y(-30, 100, 1024), 1024);
    EXPECT_EQ(rules::level_from_y(100, 100, 1024), 0);
    EXPECT_EQ(rules::level_from_y(-10, 0, 1024), 0); // no inner height: no division

    EXPECT_EQ(rules::next_drag_mode(rules::drag_idle, 0, 5), rules::drag_started);
    EXPECT_EQ(rules::next_drag_mode(rules::drag_started, 5, 5), rules::drag_horizontal);
    EXPECT_EQ(rules::next_drag_mode(rules::drag_started, 5, 6), rules::drag_vertical);
    EXPECT_EQ(rules::next_drag_mode(rules::drag_horizontal, 5, 60), rules::drag_horizontal);

    Display_Rig r;
    // Attack ends at (150, 0); the first drag event only records.
    r.press(150, 0);
    EXPECT_TRUE(r.display.dragging);
    r.drag(160, 0);
    EXPECT_TRUE(r.listener.calls.isEmpty());
    r.drag(130, 0);   // same y: horizontal; (130 - 50) / 100 x 128
    r.drag(130, 40);  // stays horizontal
    r.drag(-10, -10); // outside both ways: ignored
    r.drag(700, 40);  // beyond the slot
    EXPECT_EQ(r.listener.calls, juce::StringArray({ "attack 102", "attack 102", "attack 128" }));
    r.display.mouseUp(mouse_at(r.display, { 0, 0 }));
    EXPECT_FALSE(r.display.dragging);
    EXPECT_EQ(r.display.drag_mode, rules::drag_idle);

    // The sustain handle sits in the middle of its stage and always drags a level.
    r.listener.calls.clear();
    r.press(362, 50);
    r.drag(362, 50);
    r.drag(362, 25);
    EXPECT_EQ(r.listener.calls, juce::StringArray({ "sustain 768" }));
}

TEST(EnvelopeDisplayDrag, VerticalAttackDragsTheLevelOrTheTimeWithoutOne)
{
    Display_Rig r(Envelope_Type::ADDSR);
    auto& d = r.display;
    d.attack_level = 127;
    d.max_attack_level = 127;
    d.layout_segments();
    const auto end = rules::handle_point(d.get_segments()[0]);
    r.press((float) end.x, (float) end.y);
    r.drag((float) end.x, (float) end.y);
    r.drag((float) end.x, 50); // vertical
    EXPECT_EQ(r.listener.calls, juce::StringArray({ "attacklevel 63" }));

    // An envelope without an attack level: the time follows instead.
    r.listener.calls.clear();
    r.listener.has_levels = false;
    r.drag((float) end.x, 50);
    EXPECT_EQ(r.listener.calls, juce::StringArray({ "attacklevel 63", "attack 128" }));
}

TEST(EnvelopeDisplayDrag, AFourPixelWideDisplayReportsZeroTimes)
{
    Display_Rig r;
    r.display.setSize(4, 104);
    r.display.layout_segments();
    r.press(0, 0);
    r.drag(1, 0);
    r.drag(3, 0);
    ASSERT_EQ(r.listener.calls.size(), 1);
    EXPECT_TRUE(r.listener.calls[0].endsWith(" 0"));
}

TEST(EnvelopeDisplayHover, TheBubbleOpensOnlyWhenTheControlsAreHiddenOrForAChoice)
{
    Display_Rig r;
    auto& d = r.display;
    d.delay = d.attack = d.hold = d.decay = d.sustain = d.release = 0;
    d.layout_segments();
    const juce::ModifierKeys none;

    r.table.state.set_setting("show_env_controls", "1", false);
    d.mouseMove(mouse_at(d, { 0, 100 - 40 }, none)); // over no handle
    EXPECT_EQ(d.get_popup(), nullptr);
    d.mouseMove(mouse_at(d, { 250, 100 }, none)); // the sustain handle alone
    EXPECT_EQ(d.get_popup(), nullptr);
    d.mouseMove(mouse_at(d, { 2, 2 }, none)); // two handles: the bubble tells to use Shift
    ASSERT_NE(d.get_popup(), nullptr);
    EXPECT_EQ(d.get_popup()->text, "Attack: 0; Hold: 0 (SHIFT to drag)");
    d.mouseMove(mouse_at(d, { 300, 50 }, none)); // away from every handle: gone
    EXPECT_EQ(d.get_popup(), nullptr);

    r.table.state.set_setting("show_env_controls", "0", false);
    d.mouseMove(mouse_at(d, { 250, 100 }, none));
    ASSERT_NE(d.get_popup(), nullptr);
    EXPECT_EQ(d.get_popup()->text, "Sustain: 0");
    // An existing bubble keeps its text while hovering on.
    d.mouseMove(mouse_at(d, { 2, 2 }, none));
    EXPECT_EQ(d.get_popup()->text, "Sustain: 0");
}
