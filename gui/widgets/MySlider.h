#pragma once

// The slider of every editor panel: bound to a parameter, value-box texts by display kind,
// optional caption label and combo box above it, assignment mode, mapping menu, long press and
// spring-back.
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/UIControl.h"
#include "gui/widgets/XYSource.h"

#include <memory>
#include <optional>

namespace nep_gui
{
/** How the value box writes a value (`display_kind`). */
namespace Display_Kind
{
constexpr int automatic = 0;  // MSB form for 14-bit NRPN parameters, else the number
constexpr int msb = 1;        // value / 128 with hundredths: 64.50
constexpr int tenths = 2;     // 12.5
constexpr int split = 3;      // 30 : 70
constexpr int split_rev = 4;  // 70 : 30
constexpr int reversed = 5;   // maximum - value
constexpr int hundredths = 6; // 1.25
} // namespace Display_Kind

class MySlider : public juce::Slider,
                 public UIControl,
                 public XYSource_Interface,
                 public juce::ComboBox::Listener,
                 public Touch_Base
{
public:
    static constexpr int default_text_size = 15;
    static constexpr float label_inset = 0.03f;
    static constexpr float label_span = 0.94f;
    static const juce::String not_available_text; // "N/A"

    /** `text_box` is where the value box starts; a slider that gets its box later starts without
        one, so none is built only to be thrown away. */
    MySlider(const juce::String& name, bool centred_bar = false, nep_midi::Parameter* = nullptr,
             juce::Slider::TextEntryBoxPosition text_box = juce::Slider::TextBoxLeft);
    ~MySlider() override;

    /** "64.07": value / 128, then hundredths of the remainder. */
    static juce::String msb_text(int iv);
    /** Tenths with the sign kept for -0.9 .. -0.1. */
    static juce::String tenths_text(double x);

    void set_param(nep_midi::Parameter* p) override;
    /** The mapping shown goes to the skins as properties (they draw its fill under the slider). */
    void publish_mapping();
    void set_has_label(bool has, int text_size, const juce::String& label_text);
    void set_has_combo(juce::Component* parent, const juce::StringArray& items,
                       const SelectionComponent::Options& options, bool has, int label_width, int text_size,
                       int label_height);
    void set_mapping_target(nep_app::Mapping_Interface* target, nep_app::Mapping_Interface::MappingMode mode,
                            bool selected) override;
    void set_mapping_target_selected(bool selected) override;
    int get_min() const override { return (int) getMinimum(); }
    int get_max() const override { return (int) getMaximum(); }

    juce::String getTextFromValue(double v) override;
    juce::String value_text(int value) override { return text_of(value); }
    double getValueFromText(const juce::String& t) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void valueChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    /** The arrow keys are the window's: they step the control under the pointer, not a slider
        that holds the focus (or whose caption does) from an earlier click. */
    bool keyPressed(const juce::KeyPress& key) override;
    void timerCallback(int id) override { Touch_Base::timerCallback(id); }

    void ci_show_step_auto(bool show) override
    {
        show_step_auto = show;
        getProperties().set(laf_keys::step_auto, show);
    }
    void ci_set_value(int value, bool notify) override;
    void ci_set_double_click(bool enable, double value) override;
    juce::Component* ci_get_real_control() override { return nullptr; }

    MyLabel* get_label() const { return label.get(); }
    MultiCombo* get_combo() const { return combo.get(); }

    bool centred_bar = false;
    bool show_step_auto = false;
    bool has_label = false;
    bool has_combo = false;
    bool reset_on_release = false;
    int label_width = -1;
    juce::var label_text_size{ default_text_size };
    int label_colour_index = -1;
    int base_text_size = default_text_size;
    int reset_value = 0;
    int released_value = 0;
    bool msb_display = false;
    bool label_shown = true;
    bool body_visible = true;
    int display_kind = Display_Kind::automatic;
    int display_min = -1;
    int display_max = -1;
    juce::StringArray value_names;
    juce::StringArray combo_item_names;
    juce::String shift_option;

    static MySlider* m_p_last_selected;

private:
    bool automatic_msb() const;
    // While set, a colour set does not rebuild the slider's parts (value box): the caller does
    // that once for all its colours.
    bool holding_colours = false;
    // The colour set_param gave the thumb and the fill, while no other colour of the slider has
    // changed since: the toolkit's colour look-up goes through a global string pool, and every
    // look-and-feel change asks again.
    std::optional<juce::Colour> param_colour;
    /** The text the slider shows for `v`, without touching its combo. */
    juce::String text_of(double v);
    double display_value(double v) const;
    double inverse_display(double u) const;
    int label_row_height() const;
    /** Height of the caption and combo rows above a knob; 0 when there are none. */
    int top_rows_height() const;
    void paint_body(juce::Graphics& g);
    void select_combo_index(int index);

    std::unique_ptr<MyLabel> label;
    std::unique_ptr<MultiCombo> combo;
};
} // namespace nep_gui
