/*
 * Presses reach handle_press() first, which gives them to the mapping menu or to a running
 * assignment and leaves the rest to juce::ComboBox. The mapping target, mode and selected flag
 * together decide the box and text colours, so set_combo_colour() runs after each change to them
 * here. Layout goes through resized(): it publishes caption and box measures as component
 * properties under laf_keys, lets the base class lay itself out, then places the caption. The
 * caption setters end by calling it for that reason.
 */
#include "gui/widgets/MyCombo.h"

#include "gui/widgets/LookAndFeelKeys.h"

namespace nep_gui
{
const juce::Colour MyCombo::box_colour{ 0xff202020u };

MyCombo::MyCombo(const juce::String& name) : juce::ComboBox(name), label_text(name)
{
    XYSource_Interface::kind = kind_combo;
    combo = this;
    text_box_look_and_feel = &getLookAndFeel(); // the base class made its text box with it
}

void MyCombo::parentHierarchyChanged()
{
    if (&getLookAndFeel() != text_box_look_and_feel)
        juce::ComboBox::parentHierarchyChanged();
}

void MyCombo::lookAndFeelChanged()
{
    // Recorded before the base call, so that a later parentHierarchyChanged() with the same
    // look-and-feel finds them equal and does nothing.
    text_box_look_and_feel = &getLookAndFeel();
    juce::ComboBox::lookAndFeelChanged();
}

MyCombo::~MyCombo()
{
    unbind();
}

// Assign mode shows the selected frame colour whatever the flag says; randomise and morph follow
// the flag and grey the text when it is off. Without a target, or in another mode, the box is
// plain with white text.
void MyCombo::set_combo_colour()
{
    auto text_colour = juce::Colours::white;
    auto box = box_colour;
    if (mapping_target != nullptr)
    {
        if (mapping_mode == nep_app::Mapping_Interface::mapping_assign)
            box = frame_colour_selected;
        else if (mapping_mode == nep_app::Mapping_Interface::mapping_randomise ||
                 mapping_mode == nep_app::Mapping_Interface::mapping_morph)
        {
            box = mapping_target_selected ? frame_colour_selected : frame_colour_unselected;
            if (!mapping_target_selected)
                text_colour = juce::Colours::grey;
        }
    }
    setColour(juce::ComboBox::backgroundColourId, box);
    setColour(juce::ComboBox::textColourId, text_colour);
}

// A font size of -1 keeps the present sizes; any other value becomes both font size and row
// height, so 12 sets both to 12. Each call makes a new caption and destroys the previous one.
void MyCombo::set_has_label_top(bool, int width, int font_size, int)
{
    label_width = width;
    has_label_row = true;
    label_on_top = true;
    if (font_size != -1)
        label_font_size = label_height = font_size;
    label = std::make_unique<MyLabel>("Label", "Label", false, nullptr);
    addAndMakeVisible(*label);
    label->setFont(juce::Font(juce::jlimit(0.1f, 10000.0f, (float) label_font_size), juce::Font::plain));
    label->setJustificationType(juce::Justification::centredTop);
    label->setColour(juce::Label::textColourId, juce::Colours::white);
    label->setText(label_text, juce::dontSendNotification);
    label->setBorderSize(juce::BorderSize<int>(1));
    // Makes the caption fail its hit test, so a press on it reaches the combo underneath.
    label->click_through = true;
    resized();
}

void MyCombo::set_label_height(int height)
{
    if (label == nullptr || height <= 0 || height == label_height)
        return;
    label_font_size = label_height = height;
    label->setFont(juce::Font((float) height, juce::Font::plain));
    resized();
}

void MyCombo::set_mapping_target(nep_app::Mapping_Interface* target,
                                 nep_app::Mapping_Interface::MappingMode mode, bool selected)
{
    UIControl::set_mapping_target(target, mode, selected);
    set_combo_colour();
}

void MyCombo::set_mapping_target_selected(bool selected)
{
    mapping_target_selected = selected;
    set_combo_colour();
}

// A left press during an assignment never opens the popup: assign mode reports a cancel to the
// target, other modes flip this combo's selection and report 1 or 0.
bool MyCombo::handle_press(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        mark_host_choice();
    if (is_map_request(e))
    {
        show_map_rhm();
        juce::ComboBox::mouseDown(e);
        return true;
    }
    if (e.mods.isLeftButtonDown() && mapping_target != nullptr)
    {
        if (mapping_mode == nep_app::Mapping_Interface::mapping_assign)
            mapping_target->control_selected(this, nep_app::Mapping_Interface::mapping_cancel, 0, 0);
        else
        {
            mapping_target_selected = !mapping_target_selected;
            mapping_target->control_selected(this, mapping_mode, mapping_target_selected ? 1 : 0, 0);
            set_combo_colour();
        }
        return true;
    }
    return false;
}

bool MyCombo::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey))
        return false;
    return juce::ComboBox::keyPressed(key);
}

void MyCombo::mouseDown(const juce::MouseEvent& e)
{
    if (!handle_press(e))
        juce::ComboBox::mouseDown(e);
}

void MyCombo::resized()
{
    auto& look = getProperties();
    look.set(laf_keys::multi_combo, true);
    look.set(laf_keys::has_label, has_label());
    look.set(laf_keys::label_left, is_label_left());
    look.set(laf_keys::label_w, label_width == -1 ? getWidth() : label_width);
    look.set(laf_keys::label_h, get_label_h());
    look.set(laf_keys::label_gap, label_gap);
    look.set(laf_keys::box_height, box_height);
    look.set(laf_keys::arrow, arrow);
    juce::ComboBox::resized();
    if (has_label_row && label != nullptr)
    {
        const int w = label_width == -1 ? getWidth() : label_width;
        // The cast truncates: label_span is a float just below 0.94, so a width of 100 gives a
        // caption of 93 pixels.
        label->setBounds(0, label_on_top ? 0 : 2, (int) (w * (double) label_span), getHeight() - 4);
    }
}
} // namespace nep_gui
