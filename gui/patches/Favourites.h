#pragma once

// The favourites strip: two groups of sixteen slots (global and plug-in), each slot a number,
// a "+" that stores the editor's patch, a name button that loads the stored patch and an "X"
// that clears it. The strip holds no patches: it shows the names of the application's two
// favourites stores, follows their names and hands every press to its listeners, which keep
// the stores.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
/** Message thread only. */
class Favourites : public UIComponent_Base
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** `patch` null: the patch now in the editor (the strip always passes null). */
        virtual void store_favourite(int index, bool plugin, nep_midi::Preset* patch) = 0;
        virtual void clear_favourite(int index, bool plugin) = 0;
        virtual void favourite_selected(int index, bool plugin) = 0;
    };

    /** One slot of a group. */
    class Favourite : public juce::Component, public juce::Button::Listener
    {
    public:
        static constexpr int max_side_w = 30; // the number, "+" and "X" cells

        Favourite(Favourites& owner, int index, bool plugin);
        ~Favourite() override;

        void resized() override;
        void buttonClicked(juce::Button* b) override;

        Favourites& owner;
        MyLabel index_label{ "Index", nullptr };
        MyTextButton store_button{ "+", nullptr };
        MyTextButton name_button{ "Name", nullptr };
        MyTextButton clear_button{ "X", nullptr };
        const int index;
        const bool plugin;
    };

    static constexpr const char* component_name = "Favourites";
    static constexpr const char* empty_text = "<Empty>";
    static constexpr const char* global_caption_text = "Global";
    static constexpr const char* plugin_caption_text = "Plugin";
    static constexpr int num_slots = 16;
    static constexpr int caption_max_h = 15;
    static inline const juce::Colour ground{ 0xff181818 };

    Favourites();
    ~Favourites() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** Names and enabled states of one group from the application's favourites store
        (`plugin`: the plug-in store). A slot named exactly "<Empty>" is empty. */
    void populate(bool plugin);
    /** The global group, and in plug-in builds the plug-in group. */
    void ui_post_create() override;

    /** A dark ground of its own, so that the white slot numbers read wherever the strip sits. */
    void paint(juce::Graphics&) override;
    void resized() override;

    /** True in VST, VST3 and AU builds: the plug-in group is laid out and captioned. */
    static bool plugin_build();

    Favourite* slot(int index, bool plugin) const { return (plugin ? plugin_slots : global_slots)[index]; }

    juce::OwnedArray<Favourite> global_slots;
    juce::OwnedArray<Favourite> plugin_slots;
    juce::Label global_caption{ global_caption_text, global_caption_text };
    juce::Label plugin_caption{ plugin_caption_text, plugin_caption_text };

private:
    friend class Favourite;
    void pressed(const Favourite& slot, juce::Button* b);

    juce::ListenerList<Listener> listeners;
    // Each group follows its store's names, whoever stores into it or clears it.
    nep_midi::Presets::Names_Watch global_names{ [this] { populate(false); } };
    nep_midi::Presets::Names_Watch plugin_names{ [this] { populate(true); } };
};
} // namespace nep_gui
