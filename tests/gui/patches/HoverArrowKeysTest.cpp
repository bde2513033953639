// The arrow keys step the combo under the mouse: past disabled items, kept at either end, found
// from a child of the combo, refused with a modifier or inside a disabled panel.
#include "gui/patches/HoverArrowKeys.h"
#include "gui/widgets/MyCombo.h"

#include <gtest/gtest.h>

using nep_gui::HoverArrowKeys;

namespace
{
struct Rig
{
    Rig()
    {
        combo.addItemList({ "a", "b", "c", "d" }, 1);
        combo.setItemEnabled(2, false); // "b"
        panel.addAndMakeVisible(combo);
        inside.setName("inside");
        combo.addAndMakeVisible(inside);
        keys.component_under_mouse = [this] { return under; };
        combo.onChange = [this] { ++changes; };
    }

    bool press(int key_code, juce::ModifierKeys mods = {})
    {
        return keys.keyPressed(juce::KeyPress(key_code, mods, 0), nullptr);
    }

    juce::Component panel;
    nep_gui::MyCombo combo;
    juce::Label inside; // stands for the combo's own text label
    juce::Component* under = &inside;
    HoverArrowKeys keys;
    int changes = 0;
};

const int up = juce::KeyPress::upKey;
const int down = juce::KeyPress::downKey;
} // namespace

TEST(HoverArrowKeys, StepsTheComboUnderTheMousePastDisabledItems)
{
    struct Case
    {
        int from; // index; -1: nothing selected
        int key;
        bool used;
        int to;
    };
    const Case cases[] = {
        { 0, down, true, 2 },  // "b" is disabled: on to "c"
        { 2, up, true, 0 },    // back over "b"
        { 0, up, true, 0 },    // first item: used, kept
        { 3, down, true, 3 },  // last item: used, kept
        { -1, down, true, 0 }, // nothing selected: the first enabled item
        { -1, up, true, -1 },  // nothing selected, up: used, nothing changes
    };
    for (const auto& c : cases)
    {
        Rig r;
        if (c.from >= 0)
            r.combo.setSelectedItemIndex(c.from, juce::dontSendNotification);
        EXPECT_EQ(r.press(c.key), c.used) << c.from << " " << c.key;
        EXPECT_EQ(r.combo.getSelectedItemIndex(), c.to) << c.from << " " << c.key;
        // The change reaches the combo's listeners before the key handler returns.
        EXPECT_EQ(r.changes, c.to != c.from ? 1 : 0) << c.from << " " << c.key;
    }
}

TEST(HoverArrowKeys, KeysThatAreNotUsed)
{
    struct Case
    {
        const char* what;
        std::function<void(Rig&)> set_up;
        int key;
        juce::ModifierKeys mods;
    };
    const Case cases[] = {
        { "Shift", {}, up, juce::ModifierKeys::shiftModifier },
        { "Ctrl", {}, down, juce::ModifierKeys::ctrlModifier },
        { "Alt", {}, down, juce::ModifierKeys::altModifier },
        { "another key", {}, juce::KeyPress::leftKey, {} },
        { "disabled combo", [](Rig& r) { r.combo.setEnabled(false); }, down, {} },
        { "disabled panel", [](Rig& r) { r.panel.setEnabled(false); }, down, {} },
        { "no combo under the mouse", [](Rig& r) { r.under = &r.panel; }, down, {} },
        { "nothing under the mouse", [](Rig& r) { r.under = nullptr; }, down, {} },
    };
    for (const auto& c : cases)
    {
        Rig r;
        r.combo.setSelectedItemIndex(2, juce::dontSendNotification);
        if (c.set_up)
            c.set_up(r);
        EXPECT_FALSE(r.press(c.key, c.mods)) << c.what;
        EXPECT_EQ(r.combo.getSelectedItemIndex(), 2) << c.what;
    }
}

TEST(HoverArrowKeys, AttachMovesTheListenerAndForgetsADeletedComponent)
{
    HoverArrowKeys keys;
    auto first = std::make_unique<juce::Component>();
    juce::Component second;
    keys.attach(first.get());
    EXPECT_EQ(keys.get_attached(), first.get());
    keys.attach(&second);
    EXPECT_EQ(keys.get_attached(), &second);
    keys.attach(first.get());
    first.reset();
    EXPECT_EQ(keys.get_attached(), nullptr);
    keys.attach(&second); // nothing to remove from the deleted one
    EXPECT_EQ(keys.get_attached(), &second);
}
