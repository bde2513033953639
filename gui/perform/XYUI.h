#pragma once

// One cell of the XY panel: a pad surface with a Map button, a name label and a range slider per
// axis. The Map buttons start mapping an axis and, with modifier keys, unmap it (Shift), invert
// it (Command) or map it at random (Shift and Command); the range sliders limit the part of the
// parameter's range an axis spans. The unit keeps the pad square and passes its edits on to the
// panel, which owns the stored mappings. Message thread only.
#include "gui/panels/UIComponent_Base.h"
#include "gui/perform/XYPad.h"
#include "gui/widgets/MyTextButton.h"

namespace nep_gui
{
class XYPanel;

class XYUI : public UIComponent_Base, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    static constexpr const char* component_name = "XYUI";
    static constexpr juce::uint32 desktop_button_colour = 0xFF404050;
    static constexpr float label_font_height = 15.0f;

    XYUI();
    ~XYUI() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** A range takes effect when its slider is released. */
    void sliderValueChanged(juce::Slider*) override {}
    /** A long press on a Map button frees the axis in the stored mapping in use. */
    bool long_press_clicked(juce::Component* c) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox*) override {}
    void buttonClicked(juce::Button* button) override;

    XYPanel* panel = nullptr; // the owner, set by the panel
    int pad_index = -1;       // 0 to 3
    int snapshot_x = -1;      // the point saved by the performance page's snapshot mode
    int snapshot_y = -1;
    int mapped_x = -1; // position of the axis's parameter in the panel's name list; -1: none
    int mapped_y = -1;
    bool invert_x = false; // the unit's own toggles behind Command-click
    bool invert_y = false;
    bool map_mode = false;   // the Map buttons show (and on touch forms the labels, not the pad)
    bool range_mode = false; // the range sliders show over the pad, which ignores drags
    bool changed = false;    // the per-patch mapping of this unit changed since the patch came
    juce::Slider range_x{ "Range X" };
    juce::Slider range_y{ "Range Y" };
    XYPad pad;
    MyTextButton map_x{ "Map X", nullptr };
    MyTextButton map_y{ "Map Y", nullptr };
    juce::Label label_x{ "XLabel", xy_rules::no_name };
    juce::Label label_y{ "YLabel", xy_rules::no_name };
    /** Filled by the main window with "[None]" and the mappable names; not read here. */
    juce::StringArray items;

private:
    /** Makes the pad square in its area and places the range sliders over it. */
    void square_pad();
    void set_stored_range(bool y_axis, int lo, int hi);
};
} // namespace nep_gui
