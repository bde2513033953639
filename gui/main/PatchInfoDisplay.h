#pragma once

// The patch information that the main window and the synth page show on the status bar: the
// patch name, the mode text and the category, genre and rating selectors. The status bar
// implements it; the main window holds it as `status_bar`. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace nep_gui
{
class Patch_Info_Display
{
public:
    virtual ~Patch_Info_Display() = default;

    virtual juce::Label& get_name_label() = 0;
    virtual juce::Label& get_mode_label() = 0;
    virtual juce::ComboBox& get_category() = 0;
    virtual juce::ComboBox& get_genre() = 0;
    virtual juce::ComboBox& get_rating() = 0;
    /** The "Help" toggle that shows the help page; null when the display has none. */
    virtual juce::Button* get_help_button() { return nullptr; }
    /** Fills the category list (and the rating list); an empty list keeps what it had. A
        display without lists keeps none. */
    virtual void set_patch_categories(const juce::StringArray&) {}
    virtual void set_patch_genres(const juce::StringArray&) {}

    /** While set, the patch manager stores the current patch under the shown name. */
    bool use_shown_name = false;
};

/** The rating selector's items, best first; the last one stands for no rating. */
constexpr std::array<const char*, 6> rating_item_texts = { "*****", "****", "***", "**", "*", "None" };
constexpr int rating_none_index = 5;
constexpr int max_rating = 4;

/** The rating a selector index stands for: 4 for "*****" ... 0 for "*", -1 for "None". */
constexpr int rating_from_index(int index)
{
    return index >= 0 && index < rating_none_index ? max_rating - index : -1;
}

/** The selector index that shows `rating`; "None" for a rating outside 0..4. */
constexpr int index_from_rating(int rating)
{
    return rating >= 0 && rating <= max_rating ? max_rating - rating : rating_none_index;
}

/** Selects the item at `index` through its id (id 0, no selection, when there is no such item),
    without a change notification. */
inline void select_item_by_index(juce::ComboBox& combo, int index)
{
    combo.setSelectedId(combo.getItemId(index), juce::dontSendNotification);
}
} // namespace nep_gui
