// The bar-row editor: the value mapping of unipolar and bipolar bars, mouse editing with fine
// steps, value labels, and a typed value that reaches the listeners like a drag.
#include "gui/perform/MultiSlider.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using nep_gui::MultiSlider;
using nep_gui::MultiSliderPanel;
namespace bars = nep_gui::bar_rules;
using tonvane_test::mouse_at;

namespace
{
bars::Mapping bipolar_1024()
{
    bars::Mapping m;
    m.minimum = -512;
    m.maximum = 512;
    m.range = 1024;
    m.bipolar = true;
    m.height = 100;
    return m;
}

struct Slider_Recorder : MultiSlider::Listener
{
    void slider_updated(MultiSlider*, int index, int value) override { calls.push_back({ index, value }); }
    void enabled_changed(MultiSlider*, bool, int, bool) override {}
    std::vector<std::pair<int, int>> calls;
};

/** A row of 16 bipolar bars, -512..512 reported as 0..1024, each bar 20 x 100 pixels. */
struct Row_Rig
{
    explicit Row_Rig(bool labels = false)
    {
        row.show_value_labels = labels;
        auto& p = row.panel;
        p.minimum = -512;
        p.maximum = 512;
        p.value_range = 1024;
        p.bipolar_centre = 0;
        p.gap = 0;
        row.set_num_sliders(16);
        row.listeners.add(&recorder);
        row.setBounds(0, 0, 320, labels ? 125 : 100);
        p.setBounds(0, 0, 320, 100);
        p.resized();
    }
    void press(float x, float y,
               juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        row.panel.mouseDown(mouse_at(row.panel, { x, y }, mods));
    }
    void drag(float x, float y,
              juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        row.panel.mouseDrag(mouse_at(row.panel, { x, y }, mods));
    }

    MultiSlider row{ nullptr };
    Slider_Recorder recorder;
};
} // namespace

TEST(BarMapping, BipolarAndUnipolarValuesAndHeights)
{
    const auto m = bipolar_1024();
    struct Case
    {
        int y, level, value;
    } cases[] = {
        { 25, 75, 256 },  { 50, 50, 0 },    { 0, 100, 512 },  { -40, 100, 512 },
        { 100, 0, -512 }, { 170, 0, -512 }, { 75, 25, -256 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(bars::level_from_y(m, c.y, false), c.level);
        EXPECT_EQ(bars::value_from_level(m, c.level), c.value);
    }
    EXPECT_EQ(bars::level_from_y(m, 25, true), 0);
    EXPECT_EQ(bars::bar_height(m, 256), 75);
    EXPECT_EQ(bars::bar_height(m, -512), 0);
    EXPECT_EQ(bars::bar_height(m, 0), 50);

    bars::Mapping u; // 0..127 over 100 pixels
    EXPECT_EQ(bars::value_from_level(u, 50), 63);
    EXPECT_EQ(bars::bar_height(u, 127), 100);
    u.height = 0; // no area yet: the height is the value
    EXPECT_EQ(bars::bar_height(u, 42), 42);
    EXPECT_EQ(bars::fine_step(m, 512, true), 512);
    EXPECT_EQ(bars::fine_step(m, -512, false), -512);
}

TEST(BarRowMouse, AClickSetsTheBarAndReportsOnceInReportedUnits)
{
    Row_Rig r;
    r.press(45, 25); // bar 2, y' 25: internal 256, reported 768
    EXPECT_EQ(r.recorder.calls, (std::vector<std::pair<int, int>>{ { 2, 768 } }));
    EXPECT_EQ(r.row.values[2], 768);
    EXPECT_EQ(r.row.panel.values[2], 256);
    EXPECT_EQ(r.row.panel.bar_heights[2], 75);
    // The same level again sends nothing.
    r.drag(45, 25);
    EXPECT_EQ(r.recorder.calls.size(), 1u);
    // Above clamps to the top, below to the bottom; left of the offset is ignored.
    r.drag(45, -30);
    r.drag(65, 300);
    EXPECT_EQ(r.recorder.calls.back(), std::make_pair(3, 0));
    EXPECT_EQ(r.recorder.calls[1], std::make_pair(2, 1024));
    r.row.panel.left_offset = 10;
    const auto n = r.recorder.calls.size();
    r.drag(5, 10);
    EXPECT_EQ(r.recorder.calls.size(), n);
}

TEST(BarRowMouse, ShiftMovesOneStepPerEventInTheDirectionOfMovement)
{
    Row_Rig r;
    r.press(5, 50); // centre: 0
    r.row.panel.mouseUp(mouse_at(r.row.panel, { 5, 50 }));
    r.recorder.calls.clear();
    const auto shift = tonvane_test::left_shift();
    r.drag(5, 60, shift); // remembers y only
    EXPECT_TRUE(r.recorder.calls.empty());
    r.drag(5, 30, shift);  // up by 1, whatever the distance
    r.drag(5, 30, shift);  // no movement
    r.drag(5, 31, shift);  // down by 1
    r.drag(25, 10, shift); // the next bar goes on with the remembered y
    EXPECT_EQ(r.recorder.calls, (std::vector<std::pair<int, int>>{ { 0, 513 }, { 0, 512 }, { 1, 513 } }));
    r.row.panel.mouseUp(mouse_at(r.row.panel, { 5, 50 }));
    EXPECT_EQ(r.row.panel.last_fine_y, -1);
}

TEST(BarRowLabels, LabelsOnlyUpToSixteenBarsAndATypedValueFlowsLikeADrag)
{
    Row_Rig r(true);
    EXPECT_TRUE(r.row.value_labels_present);
    ASSERT_EQ(r.row.num_value_labels(), 16);
    EXPECT_EQ(r.row.get_value_label(3)->getName(), "Val3");

    auto* label = r.row.get_value_label(3);
    label->setText("300", juce::sendNotificationSync);
    EXPECT_EQ(r.recorder.calls, (std::vector<std::pair<int, int>>{ { 3, 812 } }));
    EXPECT_EQ(r.row.panel.values[3], 300);
    EXPECT_EQ(r.row.values[3], 812);
    // Clamped to the range, and written back.
    label->setText("9000", juce::sendNotificationSync);
    EXPECT_EQ(label->getText(), "512");
    EXPECT_EQ(r.recorder.calls.back(), std::make_pair(3, 1024));

    // A drag shows its value in the label (internal units).
    r.press(5, 25);
    EXPECT_EQ(r.row.get_value_label(0)->getText(), "256");

    r.row.set_num_sliders(17);
    EXPECT_FALSE(r.row.value_labels_present);
    EXPECT_EQ(r.row.num_value_labels(), 0);
}

TEST(BarRowValues, SetValsAndShowBarSendNothingAndStayInsideTheRow)
{
    Row_Rig r;
    std::vector<int> raw(16, 512);
    raw[4] = 1024;
    r.row.set_vals(raw, {}, true);
    EXPECT_EQ(r.row.panel.values[4], 512);
    EXPECT_EQ(r.row.panel.bar_heights[4], 100);
    EXPECT_EQ(r.row.panel.bar_heights[0], 50);

    EXPECT_TRUE(r.row.show_bar(5, 0));
    EXPECT_EQ(r.row.panel.values[5], -512);
    EXPECT_FALSE(r.row.show_bar(16, 512)); // past the bars
    EXPECT_FALSE(r.row.show_bar(-1, 512));
    EXPECT_FALSE(r.row.show_bar(2, 1025)); // past the range
    EXPECT_FALSE(r.row.show_bar(2, -1));
    EXPECT_EQ(r.row.panel.values[2], 0);
    EXPECT_TRUE(r.recorder.calls.empty());
}
