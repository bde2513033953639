#pragma once

// A parameter with a handful of named values as a group of buttons of which one is on.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/XYSource.h"

namespace nep_gui
{
/** The buttons are children of the group; the group's value lives in `value` and in the hidden
    value slider, which a performance copy shares. A press on a button reports the index to the
    binding (or to `on_change`) and, once the radio has bound itself through its own panel base
    (`param_index` set), passes it on as its own `control_moved`. Message thread. */
class Radio : public UIComponent_Base,
              public UIControl,
              public XYSource_Interface,
              private juce::Button::Listener,
              private juce::Value::Listener
{
public:
    static constexpr int radio_group_id = 1;
    static constexpr int max_rows = 8;

    explicit Radio(const juce::String& name = {});
    ~Radio() override;

    /** One button per text, in value order. */
    void set_buttons(const juce::StringArray& texts);

    /** Turns button `index` on with notifications, so a press is reported; nothing for an
        index that is no button. */
    void set_toggle_state(int index, bool = true, bool = true, bool = true);
    int get_value() const { return value; }

    void set_mapping_target(nep_app::Mapping_Interface* target, nep_app::Mapping_Interface::MappingMode mode,
                            bool selected) override;
    nep_app::AudioApp_Interface* get_app(bool = false) { return UIComponent_Base::get_app(); }

    /** The widest button text + the pad: the uniform button width. */
    int measured_button_width() const;

    void ci_set_value(int v, bool notify) override;
    bool ci_can_map() const override { return can_map; }
    /** The hidden value slider: the model records the values it pushes against it. */
    juce::Component* ci_get_real_control() override { return &value_slider; }
    /** A change inside the group is its panel's change. */
    bool control_changed(int index, int value) override;

    void layout();
    void fit_button_texts();
    void resized() override { layout(); }
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    juce::OwnedArray<MyTextButton> buttons;
    MyTextButton mapping_proxy{ "RadioToggle", nullptr };
    MySlider value_slider{ "Radio_Hidden" };
    MyLabel caption{ "Label", nullptr };
    bool caption_flag = false;
    int text_margin = 10;
    int caption_height = 14;
    int control_id = -1;
    int row_direction = 0; // juce::FlexBox::Direction order: row, row reversed, column, column reversed
    std::vector<std::vector<float>> rows;
    std::vector<float> row_weights;
    int widest_text = 0;  // 0: no cap on the button width
    int param_index = -1; // the parameter the radio bound itself to
    int button_size = -1;
    std::function<void(int id, int value)> on_change;

private:
    void buttonClicked(juce::Button* b) override;
    void valueChanged(juce::Value& v) override;
    void show_value(int v);
    int value = -1;
};
} // namespace nep_gui
