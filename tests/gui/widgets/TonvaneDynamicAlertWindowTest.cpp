// The name-entry alert window: its place on the display, its editor and its focus order.
#include "gui/widgets/TonvaneDynamicAlertWindow.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <map>

using nep_app::TonvaneDynamicAlertWindow;

TEST(AlertWindow, PlacedALittleAboveTheCentre)
{
    // The display area, the window's size, the tablet flag and the expected top left corner.
    struct Case
    {
        juce::Rectangle<int> area;
        juce::Point<int> size;
        bool tablet;
        juce::Point<int> at;
    };
    // The window is centred and then raised: by 60 when the centred y is above 60, otherwise by
    // 30. In the first row 25 + (875 - 200) / 2 is 362 and gives 302; 61 gives 1, but 60 gives 30.
    // On a tablet x stays centred and y is 50.
    const Case cases[] = {
        { { 0, 25, 1440, 875 }, { 400, 200 }, false, { 520, 302 } }, // centred y 362
        { { 0, 0, 400, 280 }, { 200, 200 }, false, { 100, 10 } },    // centred y 40
        { { 0, 0, 400, 322 }, { 200, 200 }, false, { 100, 1 } },     // centred y 61
        { { 0, 0, 400, 320 }, { 200, 200 }, false, { 100, 30 } },    // centred y 60
        { { 0, 25, 1440, 875 }, { 400, 200 }, true, { 520, 50 } },
        { { 0, 0, 401, 301 }, { 201, 201 }, false, { 100, 20 } }, // halves truncated
    };
    for (const auto& c : cases)
        EXPECT_EQ(TonvaneDynamicAlertWindow::placement(c.area, c.size, c.tablet), c.at) << c.area.toString();
}

TEST(AlertWindow, EditorTakesFocusFirstAndKeepsItsLength)
{
    TonvaneDynamicAlertWindow w("Store", "Name:");
    w.add_text_editor("name", "Pad", 16);
    w.add_button("OK", 1);
    w.add_button("Cancel", 0);
    // Hands out the focus order, so it comes after the editor and the buttons have been added.
    w.pre_launch();

    auto* editor = w.getTextEditor("name");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(w.focus_editor, editor);
    EXPECT_EQ(editor->getExplicitFocusOrder(), 1);
    // The caret stands after the three letters of "Pad", ready to type on.
    EXPECT_EQ(editor->getCaretPosition(), 3);
    EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId), juce::Colours::black);

    // The buttons follow the editor's 1 in the order they were added.
    juce::StringArray orders;
    for (auto* child : w.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(child))
        {
            orders.add(b->getName() + ":" + juce::String(b->getExplicitFocusOrder()));
            EXPECT_EQ(b->findColour(juce::TextButton::buttonColourId), juce::Colour(0xff505050u));
        }
    EXPECT_EQ(orders.joinIntoString(","), "OK:2,Cancel:3");

    editor->setText({});
    // Inserting at the caret passes the editor's input filter, as typing does, so 26 letters are
    // cut to the 16 allowed.
    editor->insertTextAtCaret("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(editor->getText(), "abcdefghijklmnop");
}

TEST(AlertWindow, ADisabledButtonGetsNoFocusOrder)
{
    TonvaneDynamicAlertWindow w("Store", "Name:");
    w.add_button("OK", 1);
    w.add_button("Cancel", 0);
    // Disabled before the launch step, because that is when the numbers are given.
    for (auto* child : w.getChildren())
        if (child->getName() == "OK")
            child->setEnabled(false);
    w.pre_launch();
    // Keyed by name, so the order of the child components does not matter. An order of 0 means
    // none was set.
    std::map<juce::String, int> orders;
    for (auto* child : w.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(child))
            orders[b->getName()] = b->getExplicitFocusOrder();
    // The disabled "OK" is left out; "Cancel" is the first to take the focus.
    EXPECT_EQ(orders, (std::map<juce::String, int>{ { "Cancel", 1 }, { "OK", 0 } }));
}
