/*
 * Shows one page of a patch set as a grid of labels and turns presses, long presses and drops on
 * them into selecting, storing, renaming and exchanging patches. Cells and slots are converted
 * through first_slot, cells_per_page and m_page, so a change to one of these needs a refill by
 * set_preset_names. A press waits for the panel's consent, then for an asynchronous update, before
 * it selects. The set in presets belongs to others, and without it the cells stay empty and
 * resized lays out nothing.
 */
#include "gui/patches/PresetViewer.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Audition.h"
#include "gui/patches/Presets_UI.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
namespace
{
constexpr int drop_top = 30;  // the drop grid starts 30 pixels down
constexpr int drop_gap_x = 5; // horizontal step beyond a cell's width
constexpr int drop_gap_y = 2; // vertical step beyond a cell's height
constexpr float cell_font_h = 25.0f;
constexpr float phone_cell_font_h = 15.0f;
constexpr int section_presets_category = 2; // no file toggles for section presets
} // namespace

// Cells repeat every w + 5 by h + 2 pixels. With cells of 100 x 20 in four columns, a drop at
// (210, 80) gives column 210 / 105 = 2 and row (80 - 30) / 22 = 2, so cell 2 * 4 + 2 = 10. A drop
// at y = 10 gives -20 / 22 = 0 and still counts as the first row.
int viewer_rules::drop_cell(int x, int y, int w, int h, int cols, int rows)
{
    // Keeps both divisors below positive.
    if (w + drop_gap_x <= 0 || h + drop_gap_y <= 0)
        return -1;
    const int column = x / (w + drop_gap_x);
    const int row = (y - drop_top) / (h + drop_gap_y);
    if (column < 0 || column >= cols || row < 0 || row >= rows)
        return -1;
    return row * cols + column;
}

PresetViewer::PresetViewer(Presets_UI& o, int count)
    : UIComponent_Paged(nullptr, "PresetViewer"), owner(o), total(count)
{
    // Clicks must flip the state themselves, because is_single, is_sysex and the others just read
    // it back.
    for (auto* b : { &sysex_button, &single_button, &folder_button, &switch_button })
        b->setClickingTogglesState(true);
    single_button.setToggleState(true, juce::dontSendNotification);
    switch_button.addListener(this);
    add_touch_buttons();
}

// Called by the constructor and again by set_cells, so the toggles also appear if the touch form
// is turned on in between. The parent of switch_button marks the work as done.
void PresetViewer::add_touch_buttons()
{
    // The toggles belong to the touch forms, which the patch panel lays the viewer out in.
    if (!nep_app::AppState::touch_form() || switch_button.getParentComponent() == this)
        return;
    if (offers_sysex())
        addAndMakeVisible(sysex_button);
    // Added hidden: resized shows it once the category of the set is known.
    addChildComponent(single_button);
    addAndMakeVisible(switch_button);
    // Cells made before the touch form was on get their long press here; later ones get it in
    // add_cell.
    for (auto* cell : cells)
        enable_long_press(*cell);
}

void PresetViewer::enable_long_press(MyLabel& cell)
{
    cell.long_press_listener = &long_press_link;
    cell.long_press_enabled = true;
    cell.long_press_ms = long_press_ms;
}

PresetViewer::~PresetViewer()
{
    // A press may still be waiting, and its update would use the viewer and its owner.
    cancelPendingUpdate();
    switch_button.removeListener(this);
}

bool PresetViewer::offers_sysex() const
{
    return owner.get_options().has_sysex_files;
}

bool PresetViewer::on_phone() const
{
    return nep_app::AppState::m_phone && !nep_app::AppState::m_tablet_as_phone;
}

void PresetViewer::add_cell()
{
    const int number = cells.size() + 1;
    auto* cell = cells.add(new MyLabel(cell_name, "Label " + juce::String(number), false, nullptr));
    cell->setFont(juce::Font(on_phone() ? phone_cell_font_h : cell_font_h, juce::Font::plain));
    cell->set_background(juce::Colours::darkgrey);
    cell->setJustificationType(juce::Justification::centredLeft);
    if (nep_app::AppState::touch_form())
        enable_long_press(*cell);
    addAndMakeVisible(cell);
}

// Cells are added but not removed: going from 64 to 32 per page keeps 32 spare labels, which
// show_selected_preset hides. The names are refilled before the layout because a new page size
// changes the slot each cell stands for.
void PresetViewer::set_cells(int per_page, int r)
{
    cells_per_page = juce::jmax(0, per_page);
    rows = juce::jmax(0, r);
    while (cells.size() < cells_per_page)
        add_cell();
    add_touch_buttons();
    set_preset_names(false, first_slot);
    resized();
}

// Binds a cell to an absolute slot. A missing set or patch gives an empty text, so an old name
// does not linger. The mode set here is the one control_selected accepts.
void PresetViewer::fill_cell(int i, int slot)
{
    auto* cell = cells[i];
    const auto* patch = presets != nullptr ? presets->get(slot, false, true, true) : nullptr;
    cell->setText(patch != nullptr ? patch->get_name(true, true) : juce::String(),
                  juce::dontSendNotification);
    cell->base_text = cell->getText();
    cell->mapping_target = this;
    cell->label_mapping_mode = cell_mode;
    cell->mapping_index = slot;
    cell->always_selectable = true;
    cell->colour_index = 0;
    cell->normal_colours = { juce::Colours::darkgrey, juce::Colours::transparentBlack };
}

void PresetViewer::set_preset_names(bool show_selection, int first)
{
    first_slot = juce::jmax(0, first);
    for (int i = 0; i < cells_per_page && i < cells.size(); ++i)
        fill_cell(i, viewer_rules::cell_slot(first_slot, cells_per_page, m_page, i));
    if (show_selection)
        show_selected_preset(selected_slot);
}

// Recolours the whole page, which also clears the former highlight. With first slot 0 and 64 cells
// per page, slot 70 lights cell 6 on page 1 and nothing on page 0, but it is remembered and lights
// up when its page is shown.
void PresetViewer::show_selected_preset(int slot)
{
    if (slot == -1)
        return;
    for (int i = 0; i < highlight_cells && i < cells.size(); ++i)
    {
        auto* cell = cells[i];
        if (i < cells_per_page)
        {
            const bool selected = cells_per_page * m_page + i == slot - first_slot;
            const auto colour = selected ? selected_colour : juce::Colours::darkgrey;
            cell->normal_colours[0] = colour;
            cell->set_background(colour);
        }
        cell->setVisible(i < cells_per_page);
    }
    selected_slot = slot;
    select_in_patch_selector(slot);
}

// Selector entries count from first_slot: slot 130 with first slot 128 is entry 2. No notification
// is sent, so this does not come back as a choice by the user.
void PresetViewer::select_in_patch_selector(int slot)
{
    const int entry = slot - first_slot;
    if (entry != -1)
        owner.preset_selector.setSelectedItemIndex(entry, juce::dontSendNotification);
}

// The argument is unused: m_page must already hold the new page when this runs.
void PresetViewer::set_page(int)
{
    set_preset_names(true, first_slot);
}

// The panel may answer later, when the viewer or the cell is gone, hence the two safe pointers.
// The slot is worked out from the cell's position at the time of the answer, not from the
// arguments.
bool PresetViewer::control_selected(juce::Component* c, MappingMode mode, int, int)
{
    if (mode != cell_mode)
        return false;
    juce::Component::SafePointer<PresetViewer> safe(this);
    juce::Component::SafePointer<juce::Component> pressed(c);
    owner.can_change_preset([safe, pressed](bool ok) {
        if (!ok || safe == nullptr || pressed == nullptr)
            return;
        const int position = safe->cells.indexOf(dynamic_cast<MyLabel*>(pressed.getComponent()));
        if (position < 0)
            return;
        // The last press before the update wins.
        safe->pending_slot =
            viewer_rules::cell_slot(safe->first_slot, safe->cells_per_page, safe->m_page, position);
        safe->triggerAsyncUpdate();
    });
    // False keeps the cell's long-press timer running.
    return false;
}

// An armed store goes to the slot before it is selected, and the patch view is left last, after
// the selection is complete.
void PresetViewer::handleAsyncUpdate()
{
    const int slot = pending_slot;
    if (slot < 0)
        return;
    if (owner.store_armed)
        owner.store_to(slot);
    show_selected_preset(slot);
    owner.set_selected_preset(slot, true, false);
    if (switch_button.getToggleState())
        if (auto* window = owner.get_main_gui())
            window->show_patches(false);
}

// Only the Switch toggle is handled and remembered here; other clicks go on to the base class.
void PresetViewer::buttonClicked(juce::Button* b)
{
    if (b == &switch_button)
    {
        if (auto* st = owner.get_app_state())
            st->set_setting(autoswitch_setting, switch_button.getToggleState(), true);
        return;
    }
    UIComponent_Paged::buttonClicked(b);
}

// The pressed cell only proves that the press is the viewer's own. The patch renamed is the one in
// selected_slot when the name arrives, which may be after the page or set has changed, so
// everything is looked up again in the callback.
bool PresetViewer::long_press_clicked(juce::Component* c)
{
    if (cells.indexOf(dynamic_cast<MyLabel*>(c)) < 0)
        return false;
    if (presets == nullptr)
        return true;
    // With nothing selected yet (-1), the dialog gets the image of slot 0.
    const auto* patch = presets->get(juce::jmax(0, selected_slot), false, true, true);
    juce::Component::SafePointer<PresetViewer> safe(this);
    owner.get_preset_name(
        "Rename " + presets->get_patch_name(), max_name_chars,
        patch != nullptr ? &patch->get_sysex_buf() : nullptr, [safe](const juce::String& name) {
            if (safe == nullptr || safe->presets == nullptr)
                return;
            const int slot = safe->selected_slot;
            auto* patch = safe->presets->get(slot, false, true, true);
            if (patch == nullptr)
                return;
            patch->set_name(name, true);
            if (safe->preset_listener != nullptr)
                safe->preset_listener->preset_renamed(patch->get_sysex_category(), slot, name);
            safe->owner.store_preset(name, -1, false);
            // Gives -1 when the renamed slot is not on the shown page; its new name then appears
            // at the next refill.
            const int cell =
                viewer_rules::slot_cell(safe->first_slot, safe->cells_per_page, safe->m_page, slot);
            if (cell >= 0 && cell < safe->cells.size())
            {
                safe->cells[cell]->setText(patch->get_name(true, true), juce::dontSendNotification);
                safe->cells[cell]->base_text = safe->cells[cell]->getText();
            }
        });
    return true;
}

bool PresetViewer::isInterestedInDragSource(const SourceDetails& details)
{
    return details.description.toString() == drag_description;
}

// The drop position gives the target slot and the dragged label's Audition parent gives the source
// slot. A label from elsewhere has no such parent and is ignored.
void PresetViewer::itemDropped(const SourceDetails& details)
{
    if (nep_app::AppState::touch_form() || cells.isEmpty() || presets == nullptr)
        return;
    auto* source_cell = dynamic_cast<MyLabel*>(details.sourceComponent.get());
    if (source_cell == nullptr)
        return;
    // The first cell's size stands for all of them, so the grid is taken as even.
    const int cell = viewer_rules::drop_cell(details.localPosition.x, details.localPosition.y,
                                             cells[0]->getWidth(), cells[0]->getHeight(), columns, rows);
    if (cell < 0)
        return;
    const int target = viewer_rules::cell_slot(first_slot, cells_per_page, m_page, cell);
    // An audition cell's slot is the audition's first slot + the cell's position.
    auto* audition = source_cell->findParentComponentOfClass<Audition>();
    const int source = audition != nullptr ? audition->slot_of(source_cell) : -1;
    if (source < 0)
        return;
    if (source == target || !exchange(source, target))
        return;
    // Either slot may be off the shown page. The patches need no null check, as exchange has just
    // found both. Slot 4 reads "5: " and its name.
    for (int slot : { source, target })
    {
        const int shown = viewer_rules::slot_cell(first_slot, cells_per_page, m_page, slot);
        if (shown >= 0 && shown < cells.size())
        {
            cells[shown]->setText(juce::String(slot + 1) + ": " +
                                      presets->get(slot, false, true, true)->get_name(false, true),
                                  juce::dontSendNotification);
            cells[shown]->base_text = cells[shown]->getText();
        }
    }
    select_in_patch_selector(target);
    show_selected_preset(target);
}

// All checks come before the first swapped byte, so a refusal leaves both images unswapped. The
// bytes move between the buffers while each Preset object stays in its slot, so pointers to the
// patches remain valid.
bool PresetViewer::exchange(int source_slot, int target_slot)
{
    if (presets == nullptr || source_slot < 0 || target_slot < 0 || source_slot >= presets->size() ||
        target_slot >= presets->size())
        return false;
    auto* source = presets->get(source_slot, false, true, true);
    auto* target = presets->get(target_slot, false, true, true);
    if (source == nullptr || target == nullptr || source == target)
        return false;
    // Images made from the patches' values first: a patch read from a file may carry none.
    source->to_sysex(false, false);
    target->to_sysex(false, false);
    auto& a = source->get_sysex_buf();
    auto& b = target->get_sysex_buf();
    if (a.size != b.size || a.size <= 0 || a.get_data() == nullptr || b.get_data() == nullptr)
        return false;
    // The recorded changes belong to the contents that are about to be replaced.
    a.changed_bytes.clear();
    b.changed_bytes.clear();
    std::swap_ranges(a.get_data(), a.get_data() + a.size, b.get_data());
    // Each patch takes its new image's values and name, so that what is saved is what moved.
    for (auto* patch : { source, target })
        patch->from_sysex(true, false, -1);
    // Saving comes after from_sysex, so the values saved are the exchanged ones. Without an app
    // the exchange still counts as done.
    if (auto* app = owner.get_app())
        for (int slot : { source_slot, target_slot })
            app->do_auto_save_new(slot, false, true, false);
    return true;
}

void PresetViewer::resized()
{
    if (presets == nullptr)
        return;
    // Sysex and Single are hidden for section presets, while Switch stays.
    const bool file_toggles = presets->get_sysex_cat() != section_presets_category;
    // With Sysex offered, the buttons start at 0, 100 and 200; without it, Single and Switch start
    // at 0 and 100.
    int x = 0;
    if (offers_sysex())
    {
        sysex_button.setBounds(x, 0, button_w, button_h);
        x += button_w;
    }
    single_button.setBounds(x, 0, button_w, button_h);
    switch_button.setBounds(x + button_w, 0, button_w, button_h);

    auto area = getLocalBounds();
    area.removeFromTop(juce::jmin(area.getHeight(), button_h));
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    std::vector<juce::FlexBox> lines;
    const int shown = juce::jmin(cells_per_page, cells.size());
    // Ten cells need 10 / 4 + 1 = 3 lines. The two cells in the last line share its full width, as
    // each has the same flex.
    lines.reserve((size_t) (shown / columns + 1));
    for (int i = 0; i < shown; ++i)
    {
        if (i % columns == 0)
        {
            lines.emplace_back();
            lines.back().flexDirection = juce::FlexBox::Direction::row;
        }
        lines.back().items.add(juce::FlexItem(*cells[i]).withFlex(1.0f).withMargin(1.0f));
        cells[i]->setVisible(i < presets->size());
    }
    // A FlexItem refers to its line by pointer, so the lines are attached once the vector has
    // stopped growing, and it must live until performLayout is done.
    for (auto& line : lines)
        column.items.add(juce::FlexItem(line).withFlex(1.0f));
    column.performLayout(area);

    // The page buttons sit above the last column and take their bounds from its top cell, so this
    // has to follow the layout. The test on shown makes sure that cell exists.
    if (m_num_pages >= 2 && shown >= columns)
        set_page_buttons_bounds({ cells[columns - 1]->getX(), 0, cells[columns - 1]->getWidth(), button_h });
    if (nep_app::AppState::touch_form())
    {
        sysex_button.setVisible(file_toggles && offers_sysex());
        single_button.setVisible(file_toggles);
    }
}
} // namespace nep_gui
