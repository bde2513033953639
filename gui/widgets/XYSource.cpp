#include "gui/widgets/XYSource.h"

#include "gui/perform/XYPad.h"
#include "gui/widgets/Radio.h"

namespace nep_gui
{
void XYSource_Interface::set_value(int value)
{
    auto select_item = [value](juce::ComboBox& c) {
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

void XYSource_Interface::add_listener(XYPad* pad)
{
    if (pad == nullptr)
        return;
    juce::Slider* s = slider != nullptr ? slider : labelled_slider;
    if (auto* r = radio != nullptr ? radio : labelled_radio; s == nullptr && r != nullptr)
        s = &r->value_slider;
    if (s != nullptr)
    {
        if (auto* l = dynamic_cast<juce::Slider::Listener*>(pad))
            s->addListener(l); // a listener list holds each listener once
        return;
    }
    juce::ComboBox* c = combo != nullptr ? combo : (labelled_combo != nullptr ? labelled_combo : labelled_multi_combo);
    if (c != nullptr)
    {
        if (auto* l = dynamic_cast<juce::ComboBox::Listener*>(pad))
            c->addListener(l);
        return;
    }
    if (auto* b = toggle_button != nullptr ? toggle_button : text_button)
        if (auto* l = dynamic_cast<juce::Button::Listener*>(pad))
            b->addListener(l);
}
} // namespace nep_gui
