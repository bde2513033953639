#include "gui/patches/PresetBrowser.h"

#include "app/AppState.h"
#include "gui/patches/BrowserRules.h"
#include "gui/widgets/WidgetColours.h"

// The colour lists of categories and genres: built from the settings, changed through the
// organiser's colour pickers, stored when the selector closes.
namespace nep_gui
{
using namespace browser_rules;

void PresetBrowser::build_colour_lists()
{
    auto* state = get_app_state();
    auto stored = [state](const char* key) { return state != nullptr && state->has_setting(key); };
    auto text = [state](const char* key) {
        return state != nullptr ? state->get_setting(key).toString() : juce::String();
    };
    m_category_colours =
        category_colour_list(stored(category_colours_setting), text(category_colours_setting));
    m_genre_colours = genre_colour_list(stored(genre_colours_setting), text(genre_colours_setting));
}

void PresetBrowser::install_colour_picker(MultiCombo& combo, juce::Array<juce::Colour>& list,
                                          const char* setting)
{
    // Called for a click on an item of the filter's grid, before the item is chosen: with Shift
    // held the item's colour opens in the selector. The click chooses the item either way.
    combo.item_changed_callback = [this, &combo, &list, setting](int index, const juce::String&) {
        if (!juce::ModifierKeys::getCurrentModifiers().isShiftDown() || index < 0)
            return true;
        const auto start = index < list.size() ? list[index] : juce::Colours::transparentBlack;
        juce::Component::SafePointer<PresetBrowser> safe(this);
        show_colour_selector(
            start, index, { colour_selector_x, colour_selector_y, colour_selector_w, colour_selector_h },
            [safe, &combo, &list](int i, juce::Colour c) {
                if (safe != nullptr)
                    safe->colour_picked(combo, list, i, c);
            },
            [safe, &list, setting](int, juce::Colour) {
                if (safe == nullptr)
                    return;
                if (auto* state = safe->get_app_state())
                {
                    state->set_setting(setting, format_colours(list), true);
                    state->save_settings(true);
                }
            });
        return true;
    };
}

void PresetBrowser::colour_picked(MultiCombo& combo, juce::Array<juce::Colour>& list, int index,
                                  juce::Colour colour)
{
    set_colour_at(list, index, colour);
    auto& grid = combo.get_grid();
    grid.refresh_colour_map(false);
    grid.show_selection(false, false);
    if (combo.own_colour)
    {
        const auto c = grid.selected_cell_colour;
        combo.setColour(juce::ComboBox::backgroundColourId, c);
        combo.setColour(juce::ComboBox::textColourId,
                        colour_luma(c) <= 0.5f ? juce::Colours::white : juce::Colours::black);
    }
    refresh_pane_colours();
}

void PresetBrowser::refresh_pane_colours()
{
    for (auto* pane : { &m_left, &m_right })
        pane->refresh_colours();
}
} // namespace nep_gui
