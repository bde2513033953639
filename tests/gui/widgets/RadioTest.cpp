// The radio group's layout, its one-change-per-press rule and assignment mode (with the toggle
// button's assignment frame); the XY source setting each kind of control; where the touch
// select button opens its grid.
#include "gui/widgets/Radio.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/MyToggleButton.h"
#include "gui/widgets/TouchSelectButton.h"
#include "midi/params/Parameter.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using nep_gui::Radio;

namespace
{
struct Radio_Target : nep_app::Mapping_Interface
{
    bool control_selected(juce::Component*, MappingMode, int, int) override { return true; }
};

juce::Array<juce::Rectangle<int>> button_bounds(const Radio& r)
{
    juce::Array<juce::Rectangle<int>> out;
    for (auto* b : r.buttons)
        out.add(b->getBounds());
    return out;
}
} // namespace

TEST(RadioLayout, RowsColumnsAndWeights)
{
    Radio r("r");
    r.set_buttons({ "A", "B", "C", "D", "E" });
    r.widest_text = 0; // no width cap
    r.setBounds(0, 0, 500, 40);
    auto one_row = button_bounds(r);
    for (auto& b : one_row)
    {
        EXPECT_EQ(b.getY(), one_row[0].getY());
        EXPECT_NEAR(b.getWidth(), one_row[0].getWidth(), 1);
    }

    r.row_direction = 2; // one column, a button per row
    r.setBounds(0, 0, 100, 200);
    r.layout();
    auto column = button_bounds(r);
    for (int i = 1; i < column.size(); ++i)
        EXPECT_GT(column[i].getY(), column[i - 1].getY());

    Radio three("three");
    three.set_buttons({ "A", "B", "C" });
    three.widest_text = 0;
    three.rows = { { 1.0f, 1.0f }, { 2.0f } };
    three.setBounds(0, 0, 200, 60);
    three.layout();
    auto grid = button_bounds(three);
    EXPECT_EQ(grid[0].getY(), grid[1].getY());
    EXPECT_NEAR(grid[0].getWidth(), grid[1].getWidth(), 1);
    EXPECT_GT(grid[2].getY(), grid[0].getY());
    EXPECT_GE(grid[2].getWidth(), grid[0].getWidth() + grid[1].getWidth() - 2);
}

TEST(RadioLayout, NarrowButtonsGiveUpTheirSideIndentBeforeCuttingTheirTexts)
{
    // A key row: twelve buttons in 340 px are about 27 px wide, too narrow for "C#" at the
    // button font with the usual side indent.
    Radio keys("keys");
    keys.set_buttons({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    keys.setBounds(0, 0, 340, 160);
    EXPECT_EQ(keys.buttons[1]->lr_indent, 1);

    keys.widest_text = 0; // no width cap: wide buttons keep the usual indent
    keys.setBounds(0, 0, 1200, 160);
    keys.layout();
    for (auto* b : keys.buttons)
        EXPECT_EQ(b->lr_indent, -1) << b->getButtonText();
}

TEST(RadioPress, OnlyAnotherButtonSendsOneChange)
{
    Radio r("r");
    r.set_buttons({ "A", "B", "C" });
    std::vector<int> changes;
    r.on_change = [&](int, int v) { changes.push_back(v); };
    r.ci_set_value(0, false);
    EXPECT_TRUE(changes.empty()); // a model value is no press
    r.buttons[0]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(changes.empty());
    r.set_toggle_state(2);
    EXPECT_EQ(changes, std::vector<int>{ 2 });
    EXPECT_TRUE(r.buttons[2]->getToggleState());
    EXPECT_FALSE(r.buttons[0]->getToggleState());
    r.set_toggle_state(7); // no such button
    EXPECT_EQ(changes.size(), 1u);
}

TEST(RadioPress, ARightClickOnAButtonChangesNothing)
{
    // Bound (the group carries a parameter), without an application: no menu to open either.
    nep_midi::Parameter p("/voice/keylock");
    Radio r("r");
    r.set_buttons({ "A", "B", "C" });
    r.param = &p;
    r.setBounds(0, 0, 300, 30);
    std::vector<int> changes;
    r.on_change = [&](int, int v) { changes.push_back(v); };
    r.ci_set_value(0, false);
    auto& b = *r.buttons[2];
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    b.mouseDown(tonvane_test::mouse_at(b, { 5.0f, 5.0f }, right));
    b.mouseUp(tonvane_test::mouse_at(b, { 5.0f, 5.0f }, juce::ModifierKeys()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(r.get_value(), 0);
    EXPECT_FALSE(b.getToggleState());
}

TEST(RadioPress, AssignmentModeDisablesTheButtonsAndShowsTheProxy)
{
    Radio r("r");
    r.set_buttons({ "A", "B" });
    Radio_Target t;
    r.set_mapping_target(&t, nep_app::Mapping_Interface::mapping_randomise, false);
    EXPECT_FALSE(r.buttons[0]->isEnabled());
    EXPECT_TRUE(r.mapping_proxy.isVisible());
    r.set_mapping_target(nullptr, nep_app::Mapping_Interface::mapping_randomise, false);
    EXPECT_TRUE(r.buttons[1]->isEnabled());
    EXPECT_FALSE(r.mapping_proxy.isVisible());
}

TEST(RadioPress, RadiosAndTogglesFrameThemselvesInAssignmentModeDimmedWhenNotChosen)
{
    Radio_Target t;
    Radio radio("r");
    radio.set_buttons({ "A", "B" });
    nep_gui::MyToggleButton toggle("t");
    const std::pair<juce::Component*, nep_gui::UIControl*> widgets[] = { { &radio, &radio },
                                                                         { &toggle, &toggle } };
    using Mode = nep_app::Mapping_Interface::MappingMode;
    for (auto [component, control] : widgets)
    {
        component->setBounds(0, 0, 120, 30);
        auto probe = [&, c = component, u = control](Mode mode, bool selected) {
            u->set_mapping_target(&t, mode, selected);
            return c->createComponentSnapshot(c->getLocalBounds()).getPixelAt(100, 15);
        };
        const auto chosen = probe(nep_app::Mapping_Interface::mapping_randomise, true);
        const auto not_chosen = probe(nep_app::Mapping_Interface::mapping_randomise, false);
        EXPECT_NE(chosen, not_chosen) << component->getName();
        EXPECT_EQ(probe(nep_app::Mapping_Interface::mapping_morph, false), not_chosen)
            << component->getName();
        EXPECT_EQ(probe(nep_app::Mapping_Interface::mapping_morph, true), chosen) << component->getName();
        // Assigning knows no choice: the frame is never dimmed.
        EXPECT_EQ(probe(nep_app::Mapping_Interface::mapping_assign, false), chosen) << component->getName();
        control->set_mapping_target(nullptr, nep_app::Mapping_Interface::mapping_assign, false);
    }
    // Over the toggle's empty right end the frame is all there is.
    const auto plain = toggle.createComponentSnapshot(toggle.getLocalBounds()).getPixelAt(100, 15);
    EXPECT_EQ(plain.getAlpha(), 0);
}

TEST(XYSource, SetsEachKindOfControlWithNotification)
{
    nep_gui::MySlider slider("s");
    slider.setRange(0, 127, 1);
    int slider_heard = 0;
    slider.onValueChange = [&] { ++slider_heard; };
    slider.set_value(64);
    EXPECT_EQ((int) slider.getValue(), 64);
    EXPECT_EQ(slider_heard, 1);

    nep_gui::MultiCombo combo("c");
    combo.addItem("A", 10);
    combo.addItem("B", 20);
    combo.addItem("C", 30);
    combo.set_value(2);
    EXPECT_EQ(combo.getSelectedId(), 30);
    combo.set_value(5);
    EXPECT_EQ(combo.getSelectedId(), 0);

    nep_gui::MyTextButton button("b", nullptr);
    button.set_value(3);
    EXPECT_TRUE(button.getToggleState());
    button.set_value(0);
    EXPECT_FALSE(button.getToggleState());

    Radio radio("r");
    radio.set_buttons({ "A", "B" });
    radio.set_value(1);
    EXPECT_TRUE(radio.buttons[1]->getToggleState());
}

TEST(TouchSelectButton, OpensRightAlignedOrAboveNearTheEdges)
{
    using nep_gui::TouchSelectButton;
    struct Case
    {
        juce::Rectangle<int> button;
        juce::Rectangle<int> grid;
    };
    const Case cases[] = {
        { { 10, 10, 80, 20 }, { 10, 30, 200, 100 } },   // room below and right
        { { 350, 10, 40, 20 }, { 190, 30, 200, 100 } }, // right-aligned with the button
        { { 10, 250, 80, 20 }, { 10, 150, 200, 100 } }, // above the button
    };
    for (const auto& c : cases)
        EXPECT_EQ(TouchSelectButton::popup_bounds(c.button, { 200, 100 }, { 400, 300 }, {}), c.grid)
            << c.button.toString();
    // A grid larger than the parent shrinks to what is left.
    EXPECT_EQ(TouchSelectButton::popup_bounds({ 0, 0, 50, 20 }, { 500, 100 }, { 400, 300 }, {}),
              juce::Rectangle<int>(0, 20, 400, 100));
}
