#pragma once

// The small editor inside the keyboard panel with which the user picks, adds, renames, edits
// and deletes custom scales. The scales live in the application's custom-scale store
// (nep_audio_app::CustomScales), which keeps one setting "custom_scale_<n>" per scale; the
// editor changes the store, saves it and tells its listeners.
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"

#include <vector>

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_audio_app
{
class CustomScales;
}

namespace nep_gui
{
/** Message thread only. */
class CustomScale : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Another scale was chosen in the scale selector. */
        virtual void custom_scale_changed(int index) = 0;
        virtual void custom_scale_editing(bool editing) = 0;
        /** An interval of scale `index` changed; `values` is its new value list. */
        virtual void custom_scale_update(int index, const std::vector<int>& values) = 0;
        virtual void custom_scale_removed(int index) = 0;
    };

    static constexpr int num_intervals = 6;
    /** The store reads back no more scales than this. */
    static constexpr int max_scales = 64;
    static constexpr const char* title_text = "Custom Scales";
    static constexpr const char* rename_title = "Rename Scale";
    static constexpr const char* rename_message = "Please enter new name";
    static constexpr const char* new_scale_prefix = "Custom ";

    /** `app` (may be null) gives the settings and the main window that hosts the popups. */
    explicit CustomScale(nep_app::AudioApp_Interface* app);
    ~CustomScale() override;

    /** Shows scale `index`; with `refill` the scale selector is filled again first. An index
        at or beyond the number of scales keeps the current one. */
    void load(int index, bool refill);

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** The values of scale `current`; empty when there is none. */
    std::vector<int> current_values() const;
    int get_current() const { return current; }
    /** The number of stored scales (0 before the store exists). */
    int scale_count() const;
    bool is_editing() const { return editing; }

    /** The value list the six interval items give: the root 0, then each item's value
        (item 0 "N/A" is -1), trailing "N/A" values dropped. */
    static std::vector<int> values_from_items(const std::vector<int>& items);
    /** A selector popup of `columns` by `rows`, its cells as wide as the widest item. */
    static SelectionComponent::Options popup_options(int columns, int rows);
    /** A scale name as stored: ":" separates the stored fields, so it is left out. */
    static juce::String stored_name(const juce::String& name);

    void resized() override;
    void buttonClicked(juce::Button* b) override;
    void comboBoxChanged(juce::ComboBox* c) override;

    // Children, in creation order.
    MyLabel title{ "Title", title_text, false, nullptr };
    MultiCombo scale_selector{ "Custom Scale" };
    MyTextButton edit_button{ "Edit", nullptr };
    MyTextButton rename_button{ "Rename", nullptr };
    MyTextButton add_button{ "+", nullptr };
    MyTextButton delete_button{ "-", nullptr };
    juce::OwnedArray<MultiCombo> interval_selectors;

    const int max_values = 1 + num_intervals; // the root and six intervals

private:
    nep_audio_app::CustomScales* store();
    void save();
    void add_scale();
    void delete_scale();
    void rename_scale();
    void set_interval_items(const std::vector<int>& values);
    std::vector<int> values_from_selectors() const;
    void enable_buttons();
    /** The popups' host: the main window when there is one, else this editor. */
    juce::Component* popup_host();
    void host_popup(MultiCombo& combo);

    nep_app::AudioApp_Interface* app;
    int current = 0;
    bool editing = false;
    bool two_rows = true;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomScale)
};
} // namespace nep_gui
