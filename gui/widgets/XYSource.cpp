/*
 * Passes a value to whichever control the source holds, and lets an XY pad listen to that same
 * control. `set_value` tries the pointers in a fixed order and stops at the first one set; the
 * standard JUCE widgets notify synchronously. `add_listener` and `remove_listener` both find their
 * widget through `listened_widget`, so the pointers must not change between the two calls.
 */
#include "gui/widgets/XYSource.h"

#include "gui/perform/XYPad.h"
#include "gui/widgets/Radio.h"

namespace nep_gui
{
void XYSource_Interface::set_value(int value)
{
    auto select_item = [value](juce::ComboBox& c) {
        // `value` is an item index, while the box selects by ID. An index outside the list becomes
        // ID 0, which JUCE takes as no selection: with 3 items, 2 picks the last one and 3 clears
        // the box.
        const int id = value >= 0 && value < c.getNumItems() ? c.getItemId(value) : 0;
        c.setSelectedId(id, juce::sendNotificationSync);
    };
    if (auto* s = slider != nullptr ? slider : labelled_slider)
        s->setValue(value, juce::sendNotificationSync);
    else if (auto* c = combo != nullptr ? combo : labelled_combo)
        select_item(*c);
    else if (labelled_multi_combo != nullptr)
        labelled_multi_combo->setSelectedItemIndex(value, juce::sendNotificationSync);
    else if (auto* b = toggle_button != nullptr ? toggle_button : text_button)
        b->setToggleState(value != 0, juce::sendNotificationSync);
    else if (auto* r = radio != nullptr ? radio : labelled_radio)
        r->set_toggle_state(value, true, true, true);
}

juce::Component* XYSource_Interface::listened_widget() const
{
    juce::Slider* s = slider != nullptr ? slider : labelled_slider;
    // A radio is followed through its value slider, so the pad hears it as a slider listener.
    if (auto* r = radio != nullptr ? radio : labelled_radio; s == nullptr && r != nullptr)
        s = &r->value_slider;
    if (s != nullptr)
        return s;
    if (juce::ComboBox* c =
            combo != nullptr ? combo : (labelled_combo != nullptr ? labelled_combo : labelled_multi_combo))
        return c;
    return toggle_button != nullptr ? toggle_button : text_button;
}

namespace
{
/** Runs `op(widget, listener)` with the widget's own type and the pad as its listener type. */
template <typename Op> void with_listener(juce::Component* w, XYPad* pad, Op op)
{
    if (pad == nullptr)
        return;
    if (auto* s = dynamic_cast<juce::Slider*>(w))
    {
        if (auto* l = dynamic_cast<juce::Slider::Listener*>(pad))
            op(*s, l);
    }
    else if (auto* c = dynamic_cast<juce::ComboBox*>(w))
    {
        if (auto* l = dynamic_cast<juce::ComboBox::Listener*>(pad))
            op(*c, l);
    }
    else if (auto* b = dynamic_cast<juce::Button*>(w))
    {
        if (auto* l = dynamic_cast<juce::Button::Listener*>(pad))
            op(*b, l);
    }
}
} // namespace

void XYSource_Interface::add_listener(XYPad* pad)
{
    // A listener list holds each listener once.
    with_listener(listened_widget(), pad, [](auto& widget, auto* l) { widget.addListener(l); });
}

void XYSource_Interface::remove_listener(XYPad* pad)
{
    with_listener(listened_widget(), pad, [](auto& widget, auto* l) { widget.removeListener(l); });
    // A source that meanwhile feeds another pad keeps that pad.
    if (pad != nullptr && xy_pad == pad)
        xy_pad = nullptr;
}
} // namespace nep_gui
