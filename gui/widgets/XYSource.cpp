#include "gui/widgets/XYSource.h"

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
} // namespace nep_gui
