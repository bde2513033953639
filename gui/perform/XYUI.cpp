/*
 * Arranges one pad cell and turns its input into changes of the mapping. A layout pass shares the
 * area out between pad, buttons and labels according to mode and form, then squares the pad if it
 * shows. Clicks on the two map buttons branch on the modifier keys and go to the owning panel,
 * except inversion, which goes straight to the pad. A released range slider writes its limits both
 * to the panel's slot in use and to the pad's own axis, so the two copies have to change together.
 * Without a panel, clicks and long presses do nothing.
 */
#include "gui/perform/XYUI.h"

#include "app/AppState.h"
#include "gui/perform/XYPanel.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
XYUI::XYUI() : UIComponent_Base(nullptr, component_name)
{
    for (auto* r : { &range_x, &range_y })
    {
        // The two-value style has to be set before the limits below, since a JUCE slider takes a
        // separate minimum and maximum only in such a style.
        r->setSliderStyle(r == &range_x ? juce::Slider::TwoValueHorizontal : juce::Slider::TwoValueVertical);
        r->setRange(0.0, 100.0, 0.0);
        r->setMinValue(0.0, juce::sendNotificationAsync);
        r->setMaxValue(100.0, juce::sendNotificationAsync);
        r->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        r->setColour(juce::Slider::thumbColourId, juce::Colours::white);
        r->addListener(this);
    }
    const bool desktop = !nep_app::AppState::touch_form();
    for (auto* b : { &map_x, &map_y })
    {
        // JUCE flips the toggle state before it calls the listener, so buttonClicked sees the
        // state after the click.
        b->setClickingTogglesState(true);
        b->setColour(juce::TextButton::buttonOnColourId, juce::Colours::white);
        if (desktop)
            b->setColour(juce::TextButton::buttonColourId, juce::Colour(desktop_button_colour));
        // These three texts name the actions that buttonClicked picks for the same modifier keys;
        // change both together.
        b->shift_text = "Unmap";
        b->command_text = "Invert";
        b->shift_command_text = "Rand";
        b->addListener(this);
    }
    for (auto* l : { &label_x, &label_y })
    {
        l->setFont(juce::Font(label_font_height, juce::Font::plain).withTypefaceStyle("Regular"));
        l->setColour(juce::Label::textColourId, juce::Colours::white);
    }
    // Later children lie in front of earlier ones, so the range sliders have to follow the pad
    // they cover.
    for (juce::Component* c : { (juce::Component*) &pad, (juce::Component*) &map_x, (juce::Component*) &map_y,
                                (juce::Component*) &label_x, (juce::Component*) &label_y,
                                (juce::Component*) &range_x, (juce::Component*) &range_y })
        addAndMakeVisible(c);
}

XYUI::~XYUI()
{
    for (auto* r : { &range_x, &range_y })
        r->removeListener(this);
    for (auto* b : { &map_x, &map_y })
        b->removeListener(this);
}

void XYUI::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

//==============================================================================================
// Layout.

void XYUI::resized()
{
    const bool touch = nep_app::AppState::touch_form();
    auto* app = get_app();
    auto* state = app != nullptr ? app->get_app_state() : nullptr;
    const bool rhm = state != nullptr && state->get_switch("has_control_rhm");

    map_x.setVisible(map_mode);
    map_y.setVisible(map_mode);
    label_x.setVisible(map_mode && touch);
    label_y.setVisible(map_mode && touch);

    // With a basis of zero, sizes follow from the grow values alone: 0.3 and 0.7 share a 200 pixel
    // row as 60 and 140.
    auto item = [](juce::Component& c, float grow) { return juce::FlexItem(c).withFlex(grow, 1.0f, 0.0f); };
    juce::FlexBox box;
    juce::FlexBox rows[2];
    if (map_mode && touch)
    {
        box.flexDirection = juce::FlexBox::Direction::column;
        rows[0].items.add(item(map_x, 0.3f));
        rows[0].items.add(item(label_x, 0.7f));
        rows[1].items.add(item(map_y, 0.3f));
        rows[1].items.add(item(label_y, 0.7f));
        // A FlexItem keeps a pointer to the nested box, so this loop needs references, and `rows`
        // must live until performLayout has run.
        for (auto& r : rows)
            box.items.add(juce::FlexItem(r).withFlex(1.0f, 1.0f, 0.0f));
        pad.setVisible(false);
    }
    else if (map_mode)
    {
        box.flexDirection = juce::FlexBox::Direction::column;
        box.items.add(item(pad, 0.8f));
        if (!rhm)
        {
            box.items.add(item(map_x, 0.1f));
            box.items.add(item(map_y, 0.1f));
        }
    }
    else
    {
        box.flexDirection = juce::FlexBox::Direction::row;
        box.items.add(item(pad, 1.0f));
        pad.setVisible(true);
    }
    box.performLayout(getLocalBounds());

    // Squaring works from the size the pad has just been given, so it has to follow the layout.
    if (pad.isVisible())
        square_pad();
    label_x.setVisible(map_mode && touch);
    label_y.setVisible(map_mode && touch);
}

void XYUI::square_pad()
{
    // The previous side and positions go in and the new ones come out, so `pad.side` must not be
    // overwritten before this call.
    const auto s = xy_rules::square_for(pad.getWidth(), pad.getHeight(), pad.side, pad.axis(false).position,
                                        pad.axis(true).position);
    pad.axis(false).position = s.x;
    pad.axis(true).position = s.y;
    pad.side = s.side;
    pad.travel = s.travel;
    pad.axis(false).max_position = s.travel;
    pad.axis(true).max_position = s.travel;
    pad.refresh_position();
    pad.setTransform(juce::AffineTransform::translation((float) s.tx, (float) s.ty));
    range_x.setVisible(pad.axis(false).source != nullptr && range_mode);
    range_x.setBounds(s.range_x);
    range_y.setVisible(pad.axis(true).source != nullptr && range_mode);
    range_y.setBounds(s.range_y);
}

//==============================================================================================
// Map buttons.

void XYUI::buttonClicked(juce::Button* button)
{
    if (panel == nullptr || (button != &map_x && button != &map_y))
        return;
    const bool y_axis = button == &map_y;
    const auto mods = juce::ModifierKeys::currentModifiers;
    const bool shift = mods.isShiftDown(), command = mods.isCommandDown();
    // The click has already flipped the button: one that was off now passes its pad number, one
    // that was on passes -1 and so ends the mapping.
    const int pad_or_none = button->getToggleState() ? pad_index : -1;
    if (shift && command)
    {
        panel->map(pad_or_none, y_axis, nullptr, true);
        // A random mapping is complete at once, so the button does not stay lit. A notification
        // would count as another click and re-enter this method.
        button->setToggleState(false, juce::dontSendNotification);
    }
    else if (shift)
    {
        // Neither Shift nor Command starts mapping: the button stays as it was.
        button->setToggleState(!button->getToggleState(), juce::dontSendNotification);
        panel->unmap(pad_index, y_axis);
        if (auto* params = get_parameters())
            params->update_dirty_state(true, nullptr);
    }
    else if (command)
    {
        button->setToggleState(!button->getToggleState(), juce::dontSendNotification);
        bool& toggle = y_axis ? invert_y : invert_x;
        toggle = !toggle;
        pad.set_inverted(y_axis, toggle);
    }
    else
        panel->map(pad_or_none, y_axis, nullptr, false);
}

bool XYUI::long_press_clicked(juce::Component* c)
{
    if (panel == nullptr || (c != &map_x && c != &map_y))
        return false;
    const bool y_axis = c == &map_y;
    auto& slot = panel->slots_in_use()[(size_t) xy_rules::slot_of(pad_index, y_axis)];
    // An id of -1 marks the axis as free. The limits go back to the full range with it, so none of
    // the old ones stays in the slot.
    slot.id = -1;
    slot.min = 0;
    slot.max = xy_rules::full_percent;
    panel->mark_edited(pad_index);
    return true;
}

//==============================================================================================
// Range sliders.

void XYUI::sliderDragEnded(juce::Slider* slider)
{
    if (slider != &range_x && slider != &range_y)
        return;
    // The sliders move without steps while the limits are whole numbers; the casts drop the
    // fraction, so 33.9 is stored as 33.
    set_stored_range(slider == &range_y, (int) slider->getMinValue(), (int) slider->getMaxValue());
    // Has to come after the new limits are in the pad's axis.
    pad.refresh_position();
}

void XYUI::set_stored_range(bool y_axis, int lo, int hi)
{
    if (panel != nullptr)
    {
        // The slot belongs to whichever set is in use at this moment; the other set keeps its own
        // limits.
        auto& slot = panel->slots_in_use()[(size_t) xy_rules::slot_of(pad_index, y_axis)];
        slot.min = lo;
        slot.max = hi;
        panel->mark_edited(pad_index);
    }
    pad.axis(y_axis).range_min = lo;
    pad.axis(y_axis).range_max = hi;
}
} // namespace nep_gui
