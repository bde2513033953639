#pragma once

// The alert window of every prompt that asks for a name: a styled text editor that takes the
// focus first, dark buttons, and a place a little above the centre of the main display.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
class TonvaneDynamicAlertWindow : public juce::AlertWindow
{
public:
    static const juce::Colour button_colour; // ARGB ff 50 50 50
    static constexpr int raise = 60;
    static constexpr int small_raise = 30;
    static constexpr int raise_threshold = 61;
    static constexpr int tablet_y = 50;

    TonvaneDynamicAlertWindow(const juce::String& title, const juce::String& message,
                              juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon);
    ~TonvaneDynamicAlertWindow() override = default;

    /** `label` (empty: none) is shown beside the editor. */
    void add_text_editor(const juce::String& name, const juce::String& initial_text, int max_length = -1,
                         int font_height = -1, bool focus_first = true, const juce::String& label = {});
    /** The editor `name` takes at most `max_length` characters (-1: any number) and only those
        of `allowed` (empty: any): others are refused as they are typed or pasted. */
    void limit_text(const juce::String& name, int max_length, const juce::String& allowed);
    void add_button(const juce::String& name, int return_value, const juce::KeyPress& key1 = {},
                    const juce::KeyPress& key2 = {});
    /** Places the window and sets the focus order; call before entering the modal state. */
    void pre_launch(bool = false);

    /** The top-left corner for a window of `size` on a display whose user area is `area`. */
    static juce::Point<int> placement(juce::Rectangle<int> area, juce::Point<int> size, bool tablet);

    juce::TextEditor* focus_editor = nullptr;

private:
    /** Widens the window so that an editor's caption `label` fits over it. */
    void make_room_for(const juce::String& label);

    juce::Component caption_room; // an empty component as wide as the widest caption
};
} // namespace nep_app
