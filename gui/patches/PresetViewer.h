#pragma once

// The paged grid of patch names that the patch panel shows in its expanded (touch-form) patch
// view: one page of the panel's patch set in four columns of cells. A press selects the slot
// once the panel agrees (and stores into it first while the panel is armed for storing), a
// long press renames, and a cell of the audition panel dropped on the grid exchanges two
// patches. Slot numbers are absolute positions in the set.
#include "gui/panels/UIComponent_Paged.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/patches/Preset.h"

namespace nep_midi
{
class Presets;
} // namespace nep_midi

namespace nep_gui
{
class Presets_UI;

/** Pure arithmetic of the viewer's grid. */
namespace viewer_rules
{
/** The slot that cell `cell` of page `page` shows. */
inline int cell_slot(int first_slot, int cells_per_page, int page, int cell)
{
    return first_slot + cells_per_page * page + cell;
}
/** The cell of the shown page that shows `slot`; -1 when the page does not show it. */
inline int slot_cell(int first_slot, int cells_per_page, int page, int slot)
{
    const int cell = slot - first_slot - cells_per_page * page;
    return cell >= 0 && cell < cells_per_page ? cell : -1;
}
/** The cell (row x columns + column) under a drop at (x, y) over cells of `w` x `h`; -1
    outside the grid. Quotients truncate toward zero, as C++ division does. */
int drop_cell(int x, int y, int w, int h, int columns, int rows);
} // namespace viewer_rules

/** Message thread only. */
class PresetViewer : public UIComponent_Paged,
                     public juce::DragAndDropContainer,
                     public juce::DragAndDropTarget,
                     private juce::AsyncUpdater
{
public:
    static constexpr int columns = 4;
    /** Mapping mode of a cell press. */
    static constexpr auto cell_mode = (nep_app::Mapping_Interface::MappingMode) 8;
    static constexpr const char* cell_name = "PVLabel";
    static constexpr const char* drag_description = "Audition";
    static constexpr const char* autoswitch_setting = "presetviewer_autoswitch";
    static constexpr juce::uint32 default_selected_colour = 0xff909090;
    static constexpr int button_w = 100, button_h = 32;
    static constexpr int long_press_ms = 500;
    static constexpr int max_name_chars = 16;
    /** Cells the highlighting step colours (and shows or hides). */
    static constexpr int highlight_cells = 64;

    PresetViewer(Presets_UI& owner, int count);
    ~PresetViewer() override;

    /** Stores the first slot and refills the cells of the shown page; with `show_selection`
        highlights the selected slot again. */
    void set_preset_names(bool show_selection, int first);
    /** Highlights the cell of `slot` (-1: nothing) and tells the window and the patch panel. */
    void show_selected_preset(int slot);
    /** Cells per page and rows; makes the cells a page needs. */
    void set_cells(int cells_per_page, int rows);

    void set_highlight_colour(juce::Colour c) { selected_colour = c; }
    void set_autoswitch(bool on) { switch_button.setToggleState(on, juce::dontSendNotification); }
    bool is_autoswitch() const { return switch_button.getToggleState(); }

    // The file-operation choice of the touch forms, read by the patch panel.
    bool is_single() const { return single_button.getToggleState(); }
    bool is_sysex() const { return sysex_button.getToggleState(); }
    bool is_folder() const { return folder_button.getToggleState(); }

    void set_page(int page) override;
    void resized() override;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void buttonClicked(juce::Button* b) override;
    bool control_selected(juce::Component* cell, MappingMode mode, int slot, int modifiers) override;
    bool long_press_clicked(juce::Component* cell) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    /** Exchanges the patches of two slots (the drop of an audition cell): images of equal
        length swap, each patch takes the name in its new image and both slots are saved.
        False when a slot is missing or the image lengths differ. */
    bool exchange(int source_slot, int target_slot);

    int get_total() const { return total; }
    int get_cells_per_page() const { return cells_per_page; }
    int get_rows() const { return rows; }
    int get_first_slot() const { return first_slot; }
    int get_selected_slot() const { return selected_slot; }
    MyLabel* get_cell(int i) const { return cells[i]; }
    int num_cells() const { return cells.size(); }

    nep_midi::Preset::Listener* preset_listener = nullptr; // not owned
    nep_midi::Presets* presets = nullptr;                  // not owned

    MyTextButton sysex_button{ "Sysex", nullptr };
    MyTextButton single_button{ "Single", nullptr };
    MyTextButton folder_button{ "Folder", nullptr };
    MyTextButton switch_button{ "Switch", nullptr };

private:
    struct Long_Press_Link : Touch_Base::Listener
    {
        explicit Long_Press_Link(PresetViewer& v) : viewer(v) {}
        void long_press_clicked(juce::Component* c) override { viewer.long_press_clicked(c); }
        void long_press_released(juce::Component*) override {}
        void option_button_clicked(juce::Component*, const juce::String&) override {}
        PresetViewer& viewer;
    };

    void handleAsyncUpdate() override;
    void add_cell();
    void add_touch_buttons();
    void enable_long_press(MyLabel& cell);
    void fill_cell(int cell, int slot);
    void select_in_patch_selector(int slot);
    bool offers_sysex() const;
    bool on_phone() const;

    Presets_UI& owner;
    int total = -1;
    juce::OwnedArray<MyLabel> cells;
    juce::Colour selected_colour{ default_selected_colour };
    int selected_slot = -1;
    int pending_slot = -1;
    int rows = 16;
    int cells_per_page = 0;
    int first_slot = 0;
    Long_Press_Link long_press_link{ *this };
};
} // namespace nep_gui
