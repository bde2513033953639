#include "gui/patches/Favourites.h"

#include "app/AudioApp_Base.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
Favourites::Favourites() : UIComponent_Base(nullptr, component_name)
{
    for (int i = 0; i < num_slots; ++i)
    {
        auto* b = slot_buttons.add(new MyTextButton(empty_text, nullptr));
        b->setEnabled(false);
        b->addListener(this);
        addAndMakeVisible(b);
    }
}

Favourites::~Favourites()
{
    for (auto* b : slot_buttons)
        b->removeListener(this);
}

void Favourites::populate(bool plugin)
{
    showing_plugin = plugin;
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    auto* set = app == nullptr ? nullptr : plugin ? app->get_plugin_favourites() : app->get_favourites();
    for (int i = 0; i < slot_buttons.size(); ++i)
    {
        const nep_midi::Preset* patch = set != nullptr && i < set->size() ? set->get(i, false) : nullptr;
        auto name = patch != nullptr ? patch->get_name(false, true) : juce::String();
        if (name.isEmpty())
            name = empty_text;
        slot_buttons[i]->setButtonText(name);
        slot_buttons[i]->setEnabled(name != empty_text);
    }
}

void Favourites::buttonClicked(juce::Button* b)
{
    const int slot = slot_buttons.indexOf(static_cast<MyTextButton*>(b));
    if (slot < 0)
        return;
    const bool plugin = showing_plugin;
    listeners.call([slot, plugin](Listener& l) { l.favourite_selected(slot, plugin); });
}

void Favourites::resized()
{
    // Two rows of eight.
    const int per_row = num_slots / 2;
    auto area = getLocalBounds();
    const int row_h = juce::jmin(30, area.getHeight() / 2);
    for (int i = 0; i < slot_buttons.size(); ++i)
    {
        const int row = i / per_row, col = i % per_row;
        const int w = area.getWidth() / per_row;
        slot_buttons[i]->setBounds(juce::Rectangle<int>(col * w, row * row_h, w, row_h).reduced(2));
    }
}
} // namespace nep_gui
