#include "gui/patches/PresetViewer.h"

#include "midi/patches/Presets.h"

namespace nep_gui
{
namespace
{
constexpr int choice_row_h = 25;
} // namespace

PresetViewer::PresetViewer(Presets_UI& o, int t)
    : UIComponent_Paged(nullptr, "PresetViewer"), owner(o), total(t)
{
    addAndMakeVisible(grid);
    for (auto* b : { &autoswitch_button, &single_button, &sysex_button, &folder_button })
    {
        b->setClickingTogglesState(true);
        addAndMakeVisible(b);
    }
    single_button.setToggleState(true, juce::dontSendNotification);
}

PresetViewer::~PresetViewer() = default;

void PresetViewer::set_cells(int cells, int r)
{
    cells_per_page = juce::jmax(0, cells);
    rows = juce::jmax(0, r);
    set_preset_names(with_slots, first_slot);
    resized();
}

void PresetViewer::set_highlight_colour(juce::Colour c)
{
    grid.selected_colour = c;
    grid.repaint();
}

void PresetViewer::set_preset_names(bool with, int first)
{
    with_slots = with;
    first_slot = juce::jmax(0, first);
    juce::StringArray names;
    if (presets != nullptr && cells_per_page > 0)
    {
        const int start = first_slot + m_page * cells_per_page;
        const int end = juce::jmin(presets->size(), start + cells_per_page);
        for (int i = start; i < end; ++i)
            names.add(with_slots ? presets->get_name(i, {})
                                 : presets->get_name(i, {}).fromFirstOccurrenceOf(": ", false, false));
    }
    SelectionComponent::Options o;
    o.columns = columns;
    o.rows = juce::jmax(1, rows);
    o.auto_width = false;
    o.fit_width = true;
    o.fit_height = true;
    grid.init(names, o);
}

void PresetViewer::show_selected_preset(int slot)
{
    if (slot < 0 || cells_per_page <= 0)
        return;
    const int start = first_slot + m_page * cells_per_page;
    if (slot >= start && slot < start + cells_per_page)
        grid.set_selected_item_index(slot - start, false);
}

void PresetViewer::set_page(int page)
{
    m_page = page;
    set_preset_names(with_slots, first_slot);
}

void PresetViewer::resized()
{
    auto area = getLocalBounds();
    auto choices = area.removeFromBottom(choice_row_h);
    const int w = choices.getWidth() / 4;
    for (auto* b : { &autoswitch_button, &single_button, &sysex_button, &folder_button })
        b->setBounds(choices.removeFromLeft(w).reduced(1));
    area.removeFromTop(48); // page buttons
    grid.setBounds(area);
}
} // namespace nep_gui
