#pragma once

// The part of a parameter-bound control through which an XY pad axis sets the control's value.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
class XYPad;
class Radio;

/** Filled by each control's constructor; exactly one control pointer is set. Message thread. */
class XYSource_Interface
{
public:
    enum Kind
    {
        kind_none = 0,
        kind_slider = 1,
        kind_combo = 2,
        kind_toggle_button = 3,
        kind_text_button = 4,
        kind_radio = 5
    };

    virtual ~XYSource_Interface() = default;

    /** Sets the control's value; its listeners hear of it before this returns. */
    void set_value(int value);

    /** Makes `pad` follow the control: a slider source (a radio's value slider too) takes it as
        a slider listener, a combo source as a combo listener, a button source as a button
        listener, when the pad is one. Registered once however often it is called; null does
        nothing. */
    void add_listener(XYPad* pad);
    /** Undoes `add_listener` and clears `xy_pad` when it is `pad`. */
    void remove_listener(XYPad* pad);
    /** The widget whose slider, combo-box or button listener a pad becomes; null for none. */
    juce::Component* listened_widget() const;

    int kind = kind_none;
    juce::Slider* slider = nullptr;
    juce::Slider* labelled_slider = nullptr; // inner slider of a labelled wrapper
    juce::ComboBox* combo = nullptr;
    juce::ComboBox* labelled_combo = nullptr;
    juce::ComboBox* labelled_multi_combo = nullptr; // selected by item index
    juce::Button* toggle_button = nullptr;
    juce::Button* text_button = nullptr;
    Radio* radio = nullptr;
    Radio* labelled_radio = nullptr;
    XYPad* xy_pad = nullptr; // the pad this source feeds, set by the pad
};
} // namespace nep_gui
