#pragma once

// The alert window of every message and question: JUCE's, with its text laid out again in the
// room its icon leaves. JUCE lays the text out at a width of its own before it makes room for
// the icon and then caps the window's width, which cuts long lines off at the right.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
class MessageWindow : public juce::AlertWindow
{
public:
    MessageWindow(const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);
    ~MessageWindow() override = default;

    /** Call once the buttons are added: with an icon, the text is laid out in the room beside
        it, and the window grows by what that layout needs more. */
    void fit_text();

    void paint(juce::Graphics& g) override;

    /** The text's area as JUCE's layout gives it: 10 pixels of edge, none at the bottom. */
    juce::Rectangle<int> text_area() const;

private:
    juce::String message;
    juce::TextLayout fitted;
    bool is_fitted = false;
    juce::Component spacer; // takes the height the fitted text needs more
};
} // namespace nep_app
