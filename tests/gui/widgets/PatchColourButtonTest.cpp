// The patch colour palette, the button's dot and the picker's cells, hover and pick.
#include "gui/widgets/PatchColourButton.h"

#include <gtest/gtest.h>

using nep_gui::PatchColourButton;
using namespace nep_gui::patch_colour_rules;

namespace
{
juce::MouseEvent mouse_at(juce::Component& c, juce::Point<float> p, bool dragged = false)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0, 0, 0, 0, &c, &c,
                            juce::Time(), p, juce::Time(), 1, dragged);
}

juce::Colour pixel(juce::Component& c, int x, int y)
{
    const auto image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    return image.getPixelAt(x, y);
}
} // namespace

TEST(PatchColourPalette, EntriesByHand)
{
    const auto& p = nep_gui::asm_patch_colours();
    ASSERT_EQ(p.size(), 32);
    const std::pair<int, juce::uint32> cases[] = {
        { 0, 0xFFFF0000 },  { 9, 0xFFFFFF20 },  { 17, 0xFF40FFFF }, { 24, 0xFF4E00FF },
        { 29, 0xFFFF4761 }, { 30, 0xFF808080 }, { 31, 0xFFFFFFFF },
    };
    for (auto [i, argb] : cases)
        EXPECT_EQ(p[i].getARGB(), argb) << i;
}

TEST(PatchColourPalette, ValueToIndexAndPickerGeometry)
{
    // Value 1 is index 0, 32 is 31; values outside are shown clamped.
    const std::pair<int, int> values[] = { { 1, 0 }, { 32, 31 }, { 0, 0 }, { -7, 0 }, { 33, 31 }, { 500, 31 }, { 5, 4 } };
    for (auto [v, i] : values)
        EXPECT_EQ(shown_index(v, 1, 32), i) << v;

    EXPECT_EQ(picker_size(32), juce::Rectangle<int>(0, 0, 208, 104));
    EXPECT_EQ(picker_size(33).getHeight(), 130); // a part row adds a row
    EXPECT_EQ(picker_size(8).getHeight(), 26);

    struct Cell
    {
        int x, y, size, index;
    };
    const Cell cells[] = {
        { 0, 0, 32, 0 },     { 25, 25, 32, 0 },  { 26, 0, 32, 1 },   { 207, 103, 32, 31 }, { 30, 60, 32, 17 },
        { -1, 5, 32, -1 },   { 5, -1, 32, -1 },  { 5, 104, 32, -1 }, // below the last row
        { 100, 30, 10, -1 }, // right of the last colour of a part row (index 11 of 10)
        { 208, 0, 32, -1 },  // right of the grid: not the next row's first cell
    };
    for (const auto& c : cells)
        EXPECT_EQ(cell_at(c.x, c.y, c.size), c.index) << c.x << "," << c.y;

    EXPECT_EQ(cell_tooltip(4), "Colour 5");
    EXPECT_EQ(cell_tooltip(-1), "");
    EXPECT_EQ(dot_bounds(9), juce::Rectangle<int>(30, 30, 18, 18));
    EXPECT_EQ(ring_bounds(9), juce::Rectangle<int>(28, 28, 22, 22));
}

TEST(PatchColourButton, ShowsTheParameterValueAsADot)
{
    PatchColourButton b;
    b.setSize(20, 20);
    b.setOpaque(false);
    b.ci_set_value(1, false);
    EXPECT_EQ(pixel(b, 10, 10).getARGB(), 0u); // no palette: nothing drawn

    b.colours = nep_gui::asm_patch_colours();
    b.ci_set_value(1, false);
    EXPECT_EQ(b.current_index, 0);
    EXPECT_EQ(pixel(b, 10, 10), juce::Colour(0xFFFF0000));
    b.ci_set_value(32, false);
    EXPECT_EQ(pixel(b, 10, 10), juce::Colours::white);
    // Out of range: shown clamped, the stored index kept.
    b.ci_set_value(40, false);
    EXPECT_EQ(b.current_index, 39);
    EXPECT_EQ(pixel(b, 10, 10), juce::Colours::white);
    b.ci_set_value(-3, false);
    EXPECT_EQ(pixel(b, 10, 10), juce::Colour(0xFFFF0000));
    // The halo: the colour at alpha 0x40 between the dot (diameter 9) and 1.8 times it.
    b.ci_set_value(31, false);
    const auto halo = pixel(b, 10, 3);
    EXPECT_EQ(halo.getAlpha(), 0x40);
    EXPECT_FALSE(b.ci_can_map());
    EXPECT_EQ(b.ci_get_real_control(), nullptr);
}

TEST(PatchColourButton, PickerHoverAndPick)
{
    PatchColourButton b;
    std::vector<int> sent;
    b.value_callback = [&](int v) { sent.push_back(v); };
    EXPECT_EQ(b.make_picker(), nullptr); // an empty palette opens nothing

    b.colours = nep_gui::asm_patch_colours();
    b.ci_set_value(3, false);
    auto picker = b.make_picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getWidth(), 208);
    EXPECT_EQ(picker->getHeight(), 104);

    picker->mouseMove(mouse_at(*picker, { 110, 5 }));
    EXPECT_EQ(picker->get_hovered(), 4);
    EXPECT_EQ(picker->getTooltip(), "Colour 5");
    picker->mouseExit(mouse_at(*picker, { 300, 5 }));
    EXPECT_EQ(picker->get_hovered(), -1);

    // The current entry carries a white ring; a hovered one a grey ring.
    picker->mouseMove(mouse_at(*picker, { 5, 30 }));
    EXPECT_EQ(picker->get_hovered(), 8);
    const auto image = picker->createComponentSnapshot(picker->getLocalBounds(), true, 1.0f);
    // Top of the rings of entries 2 and 8 (their edges are smoothed: the colour, not the alpha).
    EXPECT_EQ(image.getPixelAt(2 * 26 + 13, 2).withAlpha((juce::uint8) 255), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(13, 26 + 2).withAlpha((juce::uint8) 255), juce::Colours::grey);
    EXPECT_EQ(image.getPixelAt(3 * 26 + 13, 2).getAlpha(), 0); // no ring on entry 3

    picker->mouseUp(mouse_at(*picker, { 60, 80 })); // row 3, column 2: index 26
    EXPECT_EQ(sent, std::vector<int>{ 27 });
    EXPECT_EQ(b.current_index, 26);
    picker->mouseUp(mouse_at(*picker, { 60, 200 })); // outside: nothing
    EXPECT_EQ(sent.size(), 1u);
}

TEST(PatchColourButton, PickerOfAPartRowIgnoresTheEmptyCells)
{
    juce::Array<juce::Colour> ten;
    for (int i = 0; i < 10; ++i)
        ten.add(nep_gui::asm_patch_colours()[i]);
    int picked = -1;
    PatchColourButton::Picker picker(ten, 0, [&](int i) { picked = i; });
    EXPECT_EQ(picker.getHeight(), 52);
    picker.mouseMove(mouse_at(picker, { 100, 30 }));
    EXPECT_EQ(picker.get_hovered(), -1);
    EXPECT_EQ(picker.getTooltip(), "");
    picker.mouseUp(mouse_at(picker, { 100, 30 }));
    EXPECT_EQ(picked, -1);
}
