#pragma once

// The favourites strip, in its least form: one button per favourite slot showing the slot's
// patch name; a click reports the slot to the listeners (the sub panel). Storing and clearing
// from the strip join it later.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyTextButton.h"

namespace nep_midi
{
class Preset;
}

namespace nep_gui
{
/** Message thread only. */
class Favourites : public UIComponent_Base, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void favourite_selected(int slot, bool plugin) = 0;
        virtual void store_favourite(int slot, bool plugin, nep_midi::Preset* patch) = 0;
        virtual void clear_favourite(int slot, bool plugin) = 0;
    };

    static constexpr const char* component_name = "Favourites";
    static constexpr const char* empty_text = "<Empty>";
    static constexpr int num_slots = 16;

    Favourites();
    ~Favourites() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** The buttons take the names of the application's favourites (`plugin`: the plug-in
        favourites); an empty slot reads "<Empty>" and is disabled. */
    void populate(bool plugin);
    void ui_post_create() override { populate(false); }

    void buttonClicked(juce::Button* b) override;
    void paint(juce::Graphics&) override {}
    void resized() override;

    juce::OwnedArray<MyTextButton> slot_buttons;

private:
    juce::ListenerList<Listener> listeners;
    bool showing_plugin = false;
};
} // namespace nep_gui
