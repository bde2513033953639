/*
 * Builds a JUCE alert window step by step: the caller adds editors and buttons, may restrict what
 * an editor accepts, and calls `pre_launch` last, because the position and the focus order depend
 * on the final size and children. `focus_editor` links the steps: adding an editor can record it
 * there, and `pre_launch` gives it the first place in the focus order.
 */
#include "gui/widgets/TonvaneDynamicAlertWindow.h"

#include "app/AppState.h"

namespace nep_app
{
const juce::Colour TonvaneDynamicAlertWindow::button_colour{ 0xff505050u };

TonvaneDynamicAlertWindow::TonvaneDynamicAlertWindow(const juce::String& title, const juce::String& message,
                                                     juce::MessageBoxIconType icon)
    : juce::AlertWindow(title, message, icon, nullptr)
{
}

void TonvaneDynamicAlertWindow::add_text_editor(const juce::String& name, const juce::String& initial_text,
                                                int max_length, int font_height, bool focus_first,
                                                const juce::String& label)
{
    addTextEditor(name, initial_text, label, false);
    auto* editor = getTextEditor(name);
    if (editor == nullptr)
        return;
    make_room_for(label);
    if (font_height != -1)
    {
        // A height of 0 becomes 0.1, so the font height stays positive; -1 skips the whole block
        // and leaves the font alone.
        const float h = juce::jlimit(0.1f, 10000.0f, (float) (font_height == 0 ? 0.1f : font_height));
        editor->applyFontToAllText(juce::Font(h));
        // Half of what the font leaves of 20 pixels becomes the top indent: height 14 gives 3,
        // while 24 gives -2, which is raised to 0 below.
        const int indent = (20 - font_height) / 2;
        if (editor->getTopIndent() != indent)
        {
            editor->setIndents(editor->getLeftIndent(), juce::jmax(0, indent));
            editor->resized();
            editor->repaint();
        }
    }
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor->setColour(juce::TextEditor::textColourId, juce::Colours::white);
    editor->setColour(juce::TextEditor::highlightColourId, juce::Colours::white);
    editor->setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::white);
    // `setColour` affects only text inserted later, so the initial text has to be recoloured
    // separately.
    editor->applyColourToAllText(juce::Colours::white);
    if (max_length != -1)
        editor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(max_length, {}), true);
    if (initial_text.isNotEmpty())
        editor->setCaretPosition(initial_text.length());
    // If several editors ask for the focus, the last one added gets it.
    if (focus_first)
        focus_editor = editor;
}

void TonvaneDynamicAlertWindow::make_room_for(const juce::String& label)
{
    // The layout gives an editor and its caption four fifths of the window's width, and makes the
    // window as wide as a component it holds needs.
    const int needed = (int) std::ceil(getLookAndFeel().getAlertWindowFont().getStringWidthFloat(label)) + 4;
    // The room only grows: after a caption that needs 84 pixels, one that needs 64 changes
    // nothing.
    if (label.isEmpty() || needed <= caption_room.getWidth())
        return;
    caption_room.setSize(needed, 0);
    // Adding the component lays the window out by itself. Once it is in place, adding it again
    // would list it twice, so only the layout is repeated.
    if (getNumCustomComponents() == 0 || getCustomComponent(getNumCustomComponents() - 1) != &caption_room)
        addCustomComponent(&caption_room);
    else
        lookAndFeelChanged(); // lays the window out again
}

void TonvaneDynamicAlertWindow::limit_text(const juce::String& name, int max_length,
                                           const juce::String& allowed)
{
    if (auto* editor = getTextEditor(name))
    {
        editor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(max_length, allowed),
                               true);
        // What was there already is held to the same rule.
        const auto text = editor->getText();
        // With digits allowed and a limit of 4, "ab12345" becomes "12345" and then "1234";
        // filtering first keeps refused characters from using up the length.
        const auto held = (allowed.isEmpty() ? text : text.retainCharacters(allowed))
                              .substring(0, max_length < 0 ? text.length() : max_length);
        if (held != text)
            editor->setText(held, false);
    }
}

void TonvaneDynamicAlertWindow::add_button(const juce::String& name, int return_value,
                                           const juce::KeyPress& key1, const juce::KeyPress& key2)
{
    addButton(name, return_value, key1, key2);
    // `addButton` hands back no pointer, so the new button is looked up by its name among the
    // children.
    for (auto* child : getChildren())
        if (child->getName() == name)
            if (auto* b = dynamic_cast<juce::TextButton*>(child))
                b->setColour(juce::TextButton::buttonColourId, button_colour);
}

juce::Point<int> TonvaneDynamicAlertWindow::placement(juce::Rectangle<int> area, juce::Point<int> size,
                                                      bool tablet)
{
    const int x = area.getX() + area.getWidth() / 2 - size.x / 2;
    const int centred_y = area.getY() + area.getHeight() / 2 - size.y / 2;
    // In an area 800 high that starts at 0, a window 200 high is centred at 300 and raised to 240.
    // A centred position of 61 ends at 1, while 60 takes the smaller raise and ends at 30.
    const int y = centred_y >= raise_threshold ? centred_y - raise : centred_y - small_raise;
    return { x, tablet ? tablet_y : y };
}

void TonvaneDynamicAlertWindow::pre_launch(bool)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1280, 800);
    const auto pos = placement(area, { getWidth(), getHeight() }, AppState::m_tablet);
    setBounds(pos.x, pos.y, getWidth(), getHeight());
    setEscapeKeyCancels(true);

    int order = 1;
    if (focus_editor != nullptr)
        focus_editor->setExplicitFocusOrder(order++);
    // Numbers start at 1 because JUCE reads 0 as no explicit order and places such components
    // after the numbered ones.
    for (auto* child : getChildren())
        if (child != focus_editor)
            child->setExplicitFocusOrder(child->getWantsKeyboardFocus() && child->isEnabled() ? order++ : 0);
}
} // namespace nep_app
