#pragma once

// The paged grid of patch names that the patch panel shows on the phone and tablet forms. It
// starts as what the patch panel needs of it; the patch browser grows it.
#include "gui/panels/UIComponent_Paged.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/SelectionComponent.h"
#include "midi/patches/Preset.h"

namespace nep_midi
{
class Presets;
} // namespace nep_midi

namespace nep_gui
{
class Presets_UI;

/** Message thread only. */
class PresetViewer : public UIComponent_Paged
{
public:
    static constexpr int columns = 4;

    PresetViewer(Presets_UI& owner, int total);
    ~PresetViewer() override;

    /** Highlights the cell of `slot` on the shown page; -1 does nothing. */
    void show_selected_preset(int slot);
    /** Refills the cells from the store, from `first_slot` on. */
    void set_preset_names(bool with_slots, int first_slot);
    /** Cells per page and rows, then lays the grid out again. */
    void set_cells(int cells_per_page, int rows);

    void set_highlight_colour(juce::Colour c);
    void set_autoswitch(bool on) { autoswitch_button.setToggleState(on, juce::dontSendNotification); }
    bool is_autoswitch() const { return autoswitch_button.getToggleState(); }

    // The file-operation choice of the touch forms.
    bool is_single() const { return single_button.getToggleState(); }
    bool is_sysex() const { return sysex_button.getToggleState(); }
    bool is_folder() const { return folder_button.getToggleState(); }

    void set_page(int page) override;
    void resized() override;

    int get_total() const { return total; }
    int get_cells_per_page() const { return cells_per_page; }
    int get_rows() const { return rows; }
    SelectionComponent& get_grid() { return grid; }

    nep_midi::Preset::Listener* preset_listener = nullptr; // not owned
    nep_midi::Presets* presets = nullptr;                  // not owned

private:
    Presets_UI& owner;
    int total = -1;
    int cells_per_page = 0;
    int rows = 0;
    int first_slot = 0;
    bool with_slots = true;
    SelectionComponent grid;
    MyTextButton autoswitch_button{ "Auto", nullptr };
    MyTextButton single_button{ "Single", nullptr };
    MyTextButton sysex_button{ "Sysex", nullptr };
    MyTextButton folder_button{ "Folder", nullptr };
};
} // namespace nep_gui
