// The XY pads' arithmetic and stored form: values from point positions and back, the unit's
// square, the modifier locks, random picks and the `GlobalXY` element. Expected values are
// worked out by hand from the rules.
#include "gui/perform/XYPadRules.h"

#include "midi/params/Parameter.h"

#include <gtest/gtest.h>

#include <set>

namespace xy = nep_gui::xy_rules;
using Slot = xy::Slot;

TEST(XYPadRules, ValueFromPosition)
{
    // Travel 100, so a position is a percentage; Y counts from the bottom.
    struct Row
    {
        const char* what;
        bool y_axis;
        int position;
        bool inverted;
        // The axis range is in percent of the parameter's span `p_min`..`p_max` and may run
        // backwards. For 100..0 at a quarter of the travel the percentage is 100 - 25 = 75, and
        // 75% of 127 is 95.25, so 95.
        int range_min, range_max, p_min, p_max;
        int value;
        // The place along the travel after clamping and any flip, but before the axis range is
        // applied. Equal ends therefore still give 0 and 1 at the two edges although the value is
        // 51 at both.
        float fraction;
    };
    const Row rows[] = {
        { "left edge", false, 0, false, 0, 100, 0, 127, 0, 0.0f },
        { "right edge", false, 100, false, 0, 100, 0, 127, 127, 1.0f },
        { "middle: 63.5 goes to the even 64", false, 50, false, 0, 100, 0, 127, 64, 0.5f },
        { "middle of 0..125: 62.5 goes to 62", false, 50, false, 0, 100, 0, 125, 62, 0.5f },
        { "left of the square clamps", false, -20, false, 0, 100, 0, 127, 0, 0.0f },
        { "beyond the travel clamps", false, 150, false, 0, 100, 0, 127, 127, 1.0f },
        { "range 100..0 at the left", false, 0, false, 100, 0, 0, 127, 127, 0.0f },
        { "range 100..0 at a quarter: 95.25", false, 25, false, 100, 0, 0, 127, 95, 0.25f },
        { "equal ends at the left: 50.8", false, 0, false, 40, 40, 0, 127, 51, 0.0f },
        { "equal ends at the right", false, 100, false, 40, 40, 0, 127, 51, 1.0f },
        { "range 30..70 at the left: 38.1", false, 0, false, 30, 70, 0, 127, 38, 0.0f },
        { "range 30..70 at the right: 88.9", false, 100, false, 30, 70, 0, 127, 89, 1.0f },
        { "X inverted: right edge is the start", false, 100, true, 0, 100, 0, 127, 0, 0.0f },
        { "X inverted: a quarter from the left", false, 25, true, 0, 100, 0, 127, 95, 0.75f },
        { "Y top", true, 0, false, 0, 100, 0, 127, 127, 1.0f },
        { "Y bottom", true, 100, false, 0, 100, 0, 127, 0, 0.0f },
        { "Y inverted: top is the start", true, 0, true, 0, 100, 0, 127, 0, 0.0f },
        { "bipolar middle: -0.5 goes to 0", true, 50, false, 0, 100, -64, 63, 0, 0.5f },
    };
    for (const auto& r : rows)
    {
        // The axis not under test gets position 0 and no inversion; its results are never read.
        const auto m = r.y_axis ? xy::mouse_position(0, r.position, 100, false, r.inverted)
                                : xy::mouse_position(r.position, 0, 100, r.inverted, false);
        const float f = r.y_axis ? m.fy : m.fx;
        EXPECT_FLOAT_EQ(f, r.fraction) << r.what;
        EXPECT_EQ(xy::value_at(f, r.range_min, r.range_max, r.p_min, r.p_max), r.value) << r.what;
        // The position handed back is clamped but not flipped: with X inverted, a point at 100
        // stays at 100 while its fraction is 0. Flipping it as well would make the point jump away
        // from the mouse.
        EXPECT_EQ(r.y_axis ? m.y : m.x, juce::jlimit(0, 100, r.position)) << r.what;
    }
}

// The way back from `ValueFromPosition`: `get_normalised_val` places the value within the axis
// range, and `position_for` turns that share of the travel into a whole pixel position, mirrored
// where needed.
TEST(XYPadRules, PositionFromValue)
{
    // Travel 193. The value's place in the axis range, then the screen position: X flips when
    // inverted, Y when not.
    nep_midi::Parameter p("/test/knob");
    p.min = 0;
    p.max = 127;
    struct Row
    {
        const char* what;
        int value;
        int range_min, range_max;
        bool y_axis;
        bool inverted;
        int position;
    };
    const Row rows[] = {
        { "start of X", 0, 0, 100, false, false, 0 },
        { "end of X", 127, 0, 100, false, false, 193 },
        { "end of Y is the top", 127, 0, 100, true, false, 0 },
        { "end of inverted X is the left", 127, 0, 100, false, true, 0 },
        { "start of inverted Y is the top", 0, 0, 100, true, true, 0 },
        { "64 of 127: 97.25", 64, 0, 100, false, false, 97 },
        { "64 of 127 on Y: 193 - 97", 64, 0, 100, true, false, 96 },
        { "below a 30..70 range (38..88) clamps", 20, 30, 70, false, false, 0 },
        { "above it clamps", 100, 30, 70, false, false, 193 },
        { "inside it: 26/50 of the travel is 100.36", 64, 30, 70, false, false, 100 },
    };
    for (const auto& r : rows)
    {
        // The range is again in percent, here resolved to whole parameter values: 30..70 of 0..127
        // is 38..88, so 64 lies (64 - 38) / 50 = 0.52 of the way. The value 20 must come back as 0
        // and not as a negative share, because `position_for` gives no position for a negative
        // product.
        const double f = p.get_normalised_val(r.value, r.range_min, r.range_max);
        const auto position = xy::position_for(193.0 * f, 193, xy::flips(r.y_axis, r.inverted));
        // An assertion that ends the test, since the next line dereferences the optional.
        ASSERT_TRUE(position.has_value()) << r.what;
        EXPECT_EQ(*position, r.position) << r.what;
    }
    EXPECT_FALSE(xy::position_for(-3.0, 193, false).has_value()) << "a negative product is not stored";
}

// The side is the smaller of width and height, the travel is 7 less, and the spare space is halved
// to centre the square. The X range slider starts 40 right of the square's left edge and 50 above
// its bottom; the Y one starts 20 right of that edge at the top. Both are side - 50 long and 30
// thick.
TEST(XYPadRules, TheUnitKeepsThePadSquareAndScalesThePoint)
{
    struct Row
    {
        const char* what;
        // `previous_side` is the side for which `x` and `y` were valid. The point scales by new
        // side over previous side, so 93 becomes 93 x 200/100 = 186. Zero means there was no
        // earlier layout, and the point is kept as it is.
        int w, h, previous_side, x, y;
        xy::Square expected;
    };
    const Row rows[] = {
        { "landscape, first layout", 300, 200, 0, 40, 93,
          { 200, 193, 50, 0, 40, 93, { 90, 150, 150, 30 }, { 70, 0, 30, 150 } } },
        { "portrait", 120, 180, 0, 10, 20,
          { 120, 113, 0, 30, 10, 20, { 40, 100, 70, 30 }, { 20, 30, 30, 70 } } },
        { "twice the side", 300, 200, 100, 40, 93,
          { 200, 193, 50, 0, 80, 186, { 90, 150, 150, 30 }, { 70, 0, 30, 150 } } },
        { "three quarters: 69.75 truncates", 150, 150, 200, 40, 93,
          { 150, 143, 0, 0, 30, 69, { 40, 100, 100, 30 }, { 20, 0, 30, 100 } } },
        { "odd spare width: half truncated", 201, 150, 150, 0, 0,
          { 150, 143, 25, 0, 0, 0, { 65, 100, 100, 30 }, { 45, 0, 30, 100 } } },
    };
    for (const auto& r : rows)
    {
        const auto s = xy::square_for(r.w, r.h, r.previous_side, r.x, r.y);
        const auto& e = r.expected;
        EXPECT_EQ(s.side, e.side) << r.what;
        EXPECT_EQ(s.travel, e.travel) << r.what;
        EXPECT_EQ(s.tx, e.tx) << r.what;
        EXPECT_EQ(s.ty, e.ty) << r.what;
        EXPECT_EQ(s.x, e.x) << r.what;
        EXPECT_EQ(s.y, e.y) << r.what;
        EXPECT_EQ(s.range_x, e.range_x) << r.what;
        EXPECT_EQ(s.range_y, e.range_y) << r.what;
    }
}

// The two keys together are a case of their own: they ask for the reset and hold neither axis,
// rather than combining the two single locks.
TEST(XYPadRules, ModifierLocks)
{
    struct Row
    {
        bool shift, command, hold_x, hold_y, take_reset;
    };
    const Row rows[] = {
        { false, false, false, false, false },
        { false, true, true, false, false },
        { true, false, false, true, false },
        { true, true, false, false, true },
    };
    for (const auto& r : rows)
    {
        const auto l = xy::modifier_locks(r.shift, r.command);
        EXPECT_EQ(l.hold_x, r.hold_x) << r.shift << r.command;
        EXPECT_EQ(l.hold_y, r.hold_y) << r.shift << r.command;
        EXPECT_EQ(l.take_reset, r.take_reset) << r.shift << r.command;
    }
}

TEST(XYPadRules, RandomPicksNeverTheFirstName)
{
    // The fixed seed gives the same draws on every run, so the check below that every position
    // turned up cannot fail by chance.
    juce::Random random(20240611);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
    {
        const int position = xy::random_position(random.nextInt(), 5);
        ASSERT_GE(position, 1);
        ASSERT_LE(position, 4);
        seen.insert(position);
    }
    EXPECT_EQ(seen, (std::set<int>{ 1, 2, 3, 4 }));
    // With one name or none there is nothing left once the first is excluded, so the answer is -1
    // instead of a position.
    EXPECT_EQ(xy::random_position(7, 1), -1);
    EXPECT_EQ(xy::random_position(7, 0), -1);
    // Three names leave two choices, 1 and 2. The draw -7 is odd, so it lands on the second; a
    // plain signed remainder would be negative and fall outside the list.
    EXPECT_EQ(xy::random_position(-7, 3), 2) << "any draw maps into the list";
}

// A slot holds position, range start, range end and inversion. The stored id is the position plus
// one, and zero ends and a false inversion are left out, so reading must take an absent attribute
// as 0.
TEST(XYPadRules, TheGlobalSetIsWrittenInAttributesAndReadBack)
{
    xy::Slots slots;
    slots[0] = { 0, 0, 100, false };
    slots[3] = { 4, 20, 0, true };
    slots[5] = { -1, 30, 60, true }; // free: nothing written
    juce::XmlElement parent("xy_global");
    xy::write_global(slots, parent);
    auto* global = parent.getChildByName("GlobalXY");
    ASSERT_NE(global, nullptr);
    // Slot 0 writes its id and max, slot 3 its id, min and inversion: 2 + 3 = 5.
    EXPECT_EQ(global->getNumAttributes(), 5);
    EXPECT_EQ(global->getStringAttribute("id_0"), "1");
    EXPECT_FALSE(global->hasAttribute("min_0"));
    EXPECT_EQ(global->getStringAttribute("max_0"), "100");
    EXPECT_FALSE(global->hasAttribute("inv_0"));
    EXPECT_EQ(global->getStringAttribute("id_3"), "5");
    EXPECT_EQ(global->getStringAttribute("min_3"), "20");
    EXPECT_FALSE(global->hasAttribute("max_3"));
    EXPECT_EQ(global->getStringAttribute("inv_3"), "1");

    xy::Slots back;
    // No names are needed, because this form stores positions. Slot 5 has no id in the element, so
    // `back` keeps its default there and the 30..60 range of the free slot is not carried over.
    ASSERT_TRUE(xy::read_global(back, parent, {}));
    EXPECT_EQ(back[0], slots[0]);
    EXPECT_EQ(back[3], slots[3]);
    EXPECT_EQ(back[5], Slot{});

    // An empty element stands for a set with every axis free.
    juce::XmlElement none("xy_global");
    xy::write_global(xy::Slots{}, none);
    EXPECT_EQ(none.getChildByName("GlobalXY")->getNumAttributes(), 0);
}

// Covers the attribute form and the earlier form with child elements. Ids 0 and 1 both read as
// position 0, and any id below zero as -1.
TEST(XYPadRules, ReadingTheGlobalSet)
{
    // Used only by the earlier form, where the index in this list becomes the position:
    // "/filter1/cutoff" gives 1. An empty or unknown name gives -1.
    const juce::StringArray names{ "/osc1/semi", "/filter1/cutoff", "/amp/level" };
    struct Row
    {
        const char* what;
        const char* xml;
        bool found;
        std::vector<std::pair<int, Slot>> slots; // the others keep their entries
    };
    // Differs from what the rows read in, so a slot that was wrongly overwritten or wrongly
    // skipped shows up. In the earlier form the children fill the slots in order, so three of them
    // leave slot 3 with this entry; an absent range there reads 0..100, not 0..0.
    const Slot kept{ 2, 10, 20, true };
    const Row rows[] = {
        { "id 5 for slot 3 is position 4; absent ends read 0", "<p><GlobalXY id_3='5'/></p>", true,
          { { 3, { 4, 0, 0, false } }, { 0, kept } } },
        { "id 0 reads as position 0", "<p><GlobalXY id_1='0' min_1='5' max_1='6' inv_1='1'/></p>", true,
          { { 1, { 0, 5, 6, true } } } },
        { "a negative id frees the axis", "<p><GlobalXY id_2='-3' min_2='1'/></p>", true, { { 2, { -1, 1, 0, false } } } },
        { "ends clamp to 0..100, a reversed range stays",
          "<p><GlobalXY id_4='2' min_4='140' max_4='-5' id_5='3' min_5='90' max_5='10'/></p>", true,
          { { 4, { 1, 100, 0, false } }, { 5, { 2, 90, 10, false } } } },
        { "the tag in another case", "<p><globalxy id_6='1'/></p>", true, { { 6, { 0, 0, 0, false } } } },
        { "no element leaves the set", "<p><Other id_0='1'/></p>", false, { { 0, kept } } },
        { "the earlier form names its parameters",
          "<p><GlobalXY><Slot param='/filter1/cutoff' min='10' max='90' inv='1'/><Slot param=''/>"
          "<Slot param='/gone' min='0' max='100' inv='0'/></GlobalXY></p>",
          true, { { 0, { 1, 10, 90, true } }, { 1, { -1, 0, 100, false } }, { 2, { -1, 0, 100, false } }, { 3, kept } } },
    };
    for (const auto& r : rows)
    {
        xy::Slots slots;
        slots.fill(kept);
        const auto e = juce::parseXML(r.xml);
        ASSERT_NE(e, nullptr) << r.what;
        EXPECT_EQ(xy::read_global(slots, *e, names), r.found) << r.what;
        for (const auto& [i, expected] : r.slots)
            EXPECT_EQ(slots[(size_t) i], expected) << r.what << " slot " << i;
    }
}

// The height is a tenth of the side, limited with range sliders so that the ascent stays within 15
// pixels: 15 / 0.75 = 20. At side 400 the tenth would be 40 with an ascent of 30, so the limit
// applies; at side 100 the ascent is 7.5 and it does not.
TEST(XYPadRules, TheCaptionsTakeATenthOfTheSideAndStayClearOfTheRangeSliders)
{
    const float ascent = 0.75f; // of a font's height
    const struct
    {
        int side;
        bool ranges;
        float height;
    } cases[] = {
        { 200, false, 20.0f }, { 400, false, 40.0f }, // a tenth, without range sliders
        { 100, true, 10.0f },                         // a tenth already clear of them
        { 200, true, 20.0f },                         // 15 pixels of ascent: just clear
        { 400, true, 20.0f },                         // no taller than the room before them
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(xy::caption_font_height(c.side, c.ranges, ascent), c.height) << c.side << " " << c.ranges;
    // An ascent of zero cannot be divided by, so the limit is dropped even though the sliders are
    // shown.
    EXPECT_FLOAT_EQ(xy::caption_font_height(400, true, 0.0f), 40.0f); // no metrics: the tenth
}
