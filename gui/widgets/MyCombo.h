#pragma once

// The combo box of choice parameters: bound to a parameter, assignment-mode colours, mapping
// menu, caption above or left of the box.
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/UIControl.h"
#include "gui/widgets/XYSource.h"

#include <memory>

namespace nep_gui
{
class MyCombo : public juce::ComboBox, public UIControl, public XYSource_Interface
{
public:
    static const juce::Colour box_colour; // ARGB ff 20 20 20
    static constexpr float label_span = 0.94f;

    explicit MyCombo(const juce::String& name = {});
    ~MyCombo() override;

    void set_combo_colour();
    /** The up and down arrows are left to the control under the mouse (`HoverArrowKeys`). */
    bool keyPressed(const juce::KeyPress& key) override;
    void set_has_label_top(bool, int label_width, int font_size, int = -1);

    virtual bool is_label_left() const { return !label_on_top; }
    virtual int get_label_h() const { return label_height; }
    /** A caption made by `set_has_label_top` takes this height and font size. */
    void set_label_height(int height);
    virtual bool has_label() const { return label != nullptr && label_shown; }

    void set_mapping_target(nep_app::Mapping_Interface* target, nep_app::Mapping_Interface::MappingMode mode,
                            bool selected) override;
    void set_mapping_target_selected(bool selected) override;
    int get_min() const override { return 0; }
    int get_max() const override { return getNumItems() - 1; }

    void mouseDown(const juce::MouseEvent& e) override;
    void resized() override;
    /** A new parent remakes the text box only when it brings another look-and-feel: a window
        is built bottom-up, and every level added would otherwise remake it. */
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

    MyLabel* get_label() const { return label.get(); }

    bool arrow = true;
    bool has_label_row = false;
    int label_width = -1;
    int label_height = 15;
    int label_gap = 2;
    int label_font_size = 15;
    int box_height = -1;
    bool label_on_top = true;
    bool label_shown = true;
    juce::String label_text;

protected:
    /** The press handling of the plain combo; true when the press was taken. */
    bool handle_press(const juce::MouseEvent& e);

    std::unique_ptr<MyLabel> label;

private:
    const juce::LookAndFeel* text_box_look_and_feel = nullptr; // the one the text box was made by
};
} // namespace nep_gui
