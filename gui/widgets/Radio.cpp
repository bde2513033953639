/*
 * Implements a button group in which one button is on, with the chosen index held in `value` and
 * mirrored in a hidden slider. Changes from outside arrive through ci_set_value or the slider's
 * Value and end in show_value, which updates the display silently. A press arrives in
 * buttonClicked, which updates both copies and then reports the choice. The layout nests flex
 * boxes built from `rows`, and button indents are fitted once the buttons have their bounds.
 */
#include "gui/widgets/Radio.h"
#include "gui/widgets/LookAndFeelRules.h"

#include "gui/widgets/ParamBinding.h"

namespace nep_gui
{
namespace
{
constexpr int widest_text_pad = 15;

// Any number outside 1 to 3 falls back to a plain row.
juce::FlexBox::Direction direction_of(int d)
{
    switch (d)
    {
    case 1:
        return juce::FlexBox::Direction::rowReverse;
    case 2:
        return juce::FlexBox::Direction::column;
    case 3:
        return juce::FlexBox::Direction::columnReverse;
    default:
        return juce::FlexBox::Direction::row;
    }
}
} // namespace

Radio::Radio(const juce::String& name) : UIComponent_Base(nullptr, name)
{
    kind = kind_radio;
    radio = this;
    value_slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    value_slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    value_slider.setRange(0.0, 127.0, 1.0);
    value_slider.can_map = false;
    // Listening to the Value object lets the group follow a change made through the slider,
    // including one by another holder of the same Value.
    value_slider.getValueObject().addListener(this);
    addChildComponent(value_slider);
    addChildComponent(mapping_proxy);
    addChildComponent(caption);
}

Radio::~Radio()
{
    // The listener comes off while the slider member still exists; members are destroyed after
    // this body.
    value_slider.getValueObject().removeListener(this);
    unbind();
    release_bindings();
}

// The first button's font size stands for the whole group, with 15 when it is unset. Widths are
// rounded up before the pad is added, so a widest text of 41.2 gives 42 + 15 = 57.
int Radio::measured_button_width() const
{
    if (buttons.isEmpty())
        return 0;
    juce::Font font(buttons[0]->font_size > 0 ? (float) buttons[0]->font_size : 15.0f);
    int widest = 0;
    for (auto* b : buttons)
        widest = juce::jmax(widest, (int) std::ceil(font.getStringWidthFloat(b->getButtonText())));
    return widest + widest_text_pad;
}

void Radio::valueChanged(juce::Value&)
{
    // JUCE tells Value listeners later, even after a setValue with dontSendNotification. The
    // group's own writes therefore come back here, but `value` was set first, so they compare
    // equal and stop.
    const int v = (int) value_slider.getValue();
    if (v != value)
        show_value(v);
}

void Radio::set_buttons(const juce::StringArray& texts)
{
    buttons.clear();
    widest_text = 0;
    juce::Font font(15.0f);
    for (const auto& t : texts)
    {
        auto* b = buttons.add(new MyTextButton(t, nullptr));
        b->setClickingTogglesState(true);
        // JUCE turns off the other siblings with the same group id when one goes on, which is what
        // keeps a single button lit.
        b->setRadioGroupId(radio_group_id, juce::dontSendNotification);
        b->addListener(this);
        addAndMakeVisible(b);
        widest_text = juce::jmax(widest_text, (int) std::ceil(font.getStringWidthFloat(t)) + widest_text_pad);
    }
    // Starts with one row in which all buttons grow equally; a caller that wants several rows
    // replaces `rows` afterwards and lays out again.
    rows.assign(1, std::vector<float>((size_t) texts.size(), 1.0f));
    // The lower bound of 1 keeps the slider's range from being empty when there are no buttons.
    value_slider.setRange(0.0, (double) juce::jmax(1, buttons.size()), 1.0);
    layout();
}

// An index without a button is ignored and the old choice stays. Nothing is reported, so a value
// pushed from outside doesn't return to its sender as an edit.
void Radio::show_value(int v)
{
    if (!juce::isPositiveAndBelow(v, buttons.size()))
        return;
    value = v;
    buttons[v]->setToggleState(true, juce::dontSendNotification);
    value_slider.setValue((double) v, juce::dontSendNotification);
}

void Radio::set_toggle_state(int index, bool, bool, bool)
{
    if (!juce::isPositiveAndBelow(index, buttons.size()))
        return;
    // The synchronous notification runs buttonClicked before this returns. A button that is
    // already on changes nothing, so nothing is reported.
    buttons[index]->setToggleState(true, juce::sendNotificationSync);
}

void Radio::ci_set_value(int v, bool)
{
    show_value(v);
}

void Radio::buttonClicked(juce::Button* b)
{
    // When a press switches the group, the button going off sends a click as well; only the one
    // now on counts.
    if (!b->getToggleState())
        return;
    const int i = buttons.indexOf(dynamic_cast<MyTextButton*>(b));
    // Pressing the lit button again also gets here, and is dropped because the index hasn't
    // changed.
    if (i < 0 || i == value)
        return;
    // Both copies of the value are updated before anyone is told, so a callback that reads the
    // group sees the new choice.
    value = i;
    value_slider.setValue((double) i, juce::dontSendNotification);
    mark_host_choice();
    if (auto* binding = get_binding())
        binding->widget_edited(i, i);
    if (on_change)
        on_change(control_id, i);
    if (param_index != -1)
        control_moved(param_index, i, true);
}

void Radio::set_mapping_target(nep_app::Mapping_Interface* target,
                               nep_app::Mapping_Interface::MappingMode mode, bool selected)
{
    UIControl::set_mapping_target(target, mode, selected);
    mapping_proxy.set_mapping_target(target, mode, selected);
    mapping_proxy.setVisible(target != nullptr);
    for (auto* b : buttons)
    {
        // Disabled buttons can't toggle, so the choice stays put while a mapping is being
        // assigned. A null target enables them again.
        b->setEnabled(target == nullptr);
        b->set_mapping_target(target, mode, false);
        b->repaint();
    }
    repaint();
}

void Radio::layout()
{
    const int w = getWidth(), h = getHeight();
    if (w == 0 || h == 0)
        return;
    // With a widest_text of 57 and a margin of 10 no button grows past 67 pixels; a widest_text of
    // 0 removes the cap.
    const float cap = widest_text == 0 ? juce::FlexItem::notAssigned : (float) (widest_text + text_margin);
    auto item_for = [cap](MyTextButton& b, float grow) {
        juce::FlexItem item(b);
        item.flexGrow = grow;
        item.flexShrink = 1.0f;
        // A basis of 0 makes widths follow the grow factors alone: factors 2 and 1 share 90 pixels
        // as 60 and 30, before margins and cap.
        item.flexBasis = 0.0f;
        item.minWidth = 0.0f;
        item.maxWidth = cap;
        item.margin = juce::FlexItem::Margin(0, 1, 0, 0);
        return item;
    };

    juce::FlexBox outer;
    outer.justifyContent = juce::FlexBox::JustifyContent::center;
    std::vector<juce::FlexBox> boxes;
    // A FlexItem keeps a pointer to its nested box. Reserving up front stops the vector from
    // moving boxes that items already refer to; both loops below stay within max_rows.
    boxes.reserve(max_rows + 1);
    // A single row set to run downwards is split into one box per button, so each button is
    // centred on its own line.
    if (row_direction == 2 && rows.size() == 1)
    {
        outer.flexDirection = juce::FlexBox::Direction::column;
        for (int i = 0; i < juce::jmin(buttons.size(), max_rows); ++i)
        {
            boxes.emplace_back();
            boxes.back().justifyContent = juce::FlexBox::JustifyContent::center;
            boxes.back().items.add(item_for(*buttons[i], 1.0f));
            juce::FlexItem row(boxes.back());
            row.flexGrow = 1.0f;
            row.flexShrink = 1.0f;
            row.margin = juce::FlexItem::Margin(0, 0, 1, 0);
            outer.items.add(row);
        }
    }
    else
    {
        outer.flexDirection =
            row_direction == 0 ? juce::FlexBox::Direction::column : juce::FlexBox::Direction::row;
        // `next` runs on across the rows: factors {1, 1} and {1} put buttons 0 and 1 in the first
        // row and button 2 in the second. Factors left over once the buttons run out are skipped.
        int next = 0;
        for (size_t k = 0; k < rows.size() && k < (size_t) max_rows; ++k)
        {
            boxes.emplace_back();
            auto& box = boxes.back();
            box.flexDirection = direction_of(row_direction);
            box.justifyContent = juce::FlexBox::JustifyContent::center;
            for (float grow : rows[k])
                if (next < buttons.size())
                    box.items.add(item_for(*buttons[next++], grow));
            juce::FlexItem row(box);
            row.flexGrow = k < row_weights.size() ? row_weights[k] : 1.0f;
            row.flexShrink = 1.0f;
            outer.items.add(row);
        }
    }

    // Equal minimum and maximum heights pin the caption, and the button area takes the rest.
    if (caption_flag)
    {
        caption.setVisible(true);
        juce::FlexBox top;
        top.flexDirection = juce::FlexBox::Direction::column;
        top.items.add(juce::FlexItem(caption)
                          .withFlex(1.0f)
                          .withMinHeight((float) caption_height)
                          .withMaxHeight((float) caption_height));
        top.items.add(juce::FlexItem(outer).withFlex(1.0f));
        top.performLayout(juce::Rectangle<int>(0, 0, w, h));
    }
    else
        outer.performLayout(juce::Rectangle<int>(0, 0, w, h));
    fit_button_texts();
}

void Radio::fit_button_texts()
{
    // A row of narrow buttons (the note names of a key row) loses the side indent before its
    // texts would be cut to "...".
    constexpr int narrow_indent = 1;
    for (auto* b : buttons)
    {
        const juce::Font font(laf_rules::text_button_font_height(b->getHeight(), b->font_size));
        // Measuring uses the default indents (-1) rather than the button's current one, so a
        // button that has become wide enough gets its normal indent back.
        const auto area = laf_rules::button_text_area(b->getWidth(), b->getHeight(), font.getHeight(),
                                                      b->isConnectedOnLeft(), -1, -1);
        const bool fits = font.getStringWidthFloat(b->getButtonText()) <= (float) area.area.getWidth();
        b->lr_indent = fits ? -1 : narrow_indent;
    }
}

void Radio::paint(juce::Graphics&)
{
}

void Radio::paintOverChildren(juce::Graphics& g)
{
    // Drawn after the children, since the buttons would cover a frame painted in paint().
    paint_assignment_frame(g, getLocalBounds().toFloat());
}

bool Radio::control_changed(int index, int v)
{
    auto* panel = dynamic_cast<UIComponent_Base*>(getParentComponent());
    return panel != nullptr && panel->control_changed(index, v);
}

void Radio::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        mark_host_choice();
    // A map request ends here even if the group can't be mapped, so it isn't also taken as a
    // mapping selection.
    if (is_map_request(e))
    {
        if (ci_can_map())
            show_map_rhm();
        return;
    }
    if (e.mods.isLeftButtonDown() && mapping_target != nullptr)
    {
        if (mapping_mode != nep_app::Mapping_Interface::mapping_assign)
            toggle_mapping_selection();
        else
            mapping_target->control_selected(this, nep_app::Mapping_Interface::mapping_cancel, 0, 0);
    }
}
} // namespace nep_gui
