/*
 * Lets the user try out patch files before storing them. A file highlighted in the browser is read
 * into the set's temporary preset 0 and sent through the main window, and the transfer button then
 * copies that preset into the selected slot. `open` must run first, as it supplies the patch set
 * and the patch panel; without a set there is nothing to lay out, load or store. The cells show
 * one bank at a time, so a slot number is `first_slot` plus the cell index, and changing the bank
 * only moves `first_slot`. Cells can also be clicked to load, shift-clicked to rename and dragged
 * to swap two slots.
 */
#include "gui/patches/Audition.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Presets_UI.h"
#include "gui/widgets/LookAndFeelRules.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

#include <cstring>

namespace nep_gui
{
namespace
{
constexpr int header_max_h = 20, header_margin = 10;
constexpr int bank_max_w = 75;
constexpr int left_max_w = 400, browser_left = 20;
constexpr int row_max_h = 25, row_margin = 5;
constexpr int right_left = 10, right_right = 20;
constexpr int cell_gap = 5;
constexpr int ok_button = 0; // "Ok" is the first button of a prompt
} // namespace

//==============================================================================================
// The file list.

PreviewFileBrowserComponent::PreviewFileBrowserComponent(Audition& o, const juce::File& root,
                                                         FileBrowserFilterState& f)
    : juce::FileBrowserComponent(
          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
              juce::FileBrowserComponent::useTreeView | juce::FileBrowserComponent::filenameBoxIsReadOnly,
          root, &f, nullptr),
      owner(o)
{
    setColour(currentPathBoxBackgroundColourId, juce::Colours::black);
    setColour(currentPathBoxTextColourId, juce::Colours::white);
    setColour(filenameBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour(filenameBoxTextColourId, juce::Colours::white);
    // The browser hands its colours to its boxes when its look changes.
    sendLookAndFeelChange();
    addListener(&link);
}

PreviewFileBrowserComponent::~PreviewFileBrowserComponent()
{
    // Unregistered here, while the browser base class still exists.
    removeListener(&link);
}

void PreviewFileBrowserComponent::audition_highlighted()
{
    // The highlighted entry may also be a folder or nothing at all; `audition_file` sorts those
    // out.
    owner.audition_file(getHighlightedFile());
}

//==============================================================================================
// The panel.

Audition::Audition(nep_midi::MIDIProcessor* m, int per_bank, int bank_count)
    : midi(m), patches_per_bank(juce::jmax(0, per_bank)), banks(juce::jmax(1, bank_count))
{
    for (auto* label : { &title, &hint })
    {
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(label);
    }
    for (auto* b : { &close_button, &transfer_button })
    {
        addAndMakeVisible(b);
        b->addListener(this);
    }
    // There is nothing to transfer until `audition_file` has loaded a file.
    transfer_button.setEnabled(false);
    addChildComponent(bank_selector);
    bank_selector.addListener(this);
    // The cells are created once, for a single bank. Switching banks gives the same cells new
    // texts and slots.
    for (int i = 0; i < patches_per_bank; ++i)
    {
        auto* cell = cells.add(new MyLabel("Label", "Label " + juce::String(i + 1), false, nullptr));
        cell->set_background(juce::Colours::darkgrey);
        cell->drag_description = drag_description;
        addAndMakeVisible(cell);
    }
    // Needed for `keyPressed` to receive Escape.
    setWantsKeyboardFocus(true);
}

Audition::~Audition()
{
    bank_selector.removeListener(this);
    // The browser refers to this panel and to `filter`, so it is destroyed first, whatever the
    // order of the members.
    browser.reset();
}

// Rounds the bank size up to whole columns but the set size down. With 16 cells per column, a bank
// of 20 in a set of 128 gives min(2, 8) = 2 columns; in a set of 20 it gives min(2, 1) = 1. A set
// smaller than one column gives 0.
int Audition::grid_columns(int per_bank, int max_size)
{
    return juce::jmax(
        0, juce::jmin((per_bank + cells_per_column - 1) / cells_per_column, max_size / cells_per_column));
}

// Returns the slot in the whole set, not in the bank, or -1 when the component isn't one of the
// cells.
int Audition::slot_of(const juce::Component* cell) const
{
    const int i = cells.indexOf(dynamic_cast<MyLabel*>(const_cast<juce::Component*>(cell)));
    return i < 0 ? -1 : first_slot + i;
}

// May be called again on the same panel: the browser and the cells are kept, while the set, bank,
// file rules and selection are renewed.
void Audition::open(nep_midi::Presets* s, Presets_UI* p, int slot, int first, const juce::String& type,
                    const juce::File& root)
{
    set = s;
    panel = p;
    first_slot = juce::jmax(0, first);
    // With 32 patches per bank, a first slot of 64 gives bank 2. The test guards the division when
    // the panel has no cells.
    bank = patches_per_bank > 0 ? first_slot / patches_per_bank : 0;
    transfer_button.setEnabled(false);

    juce::StringArray bank_names;
    for (int i = 0; i < banks; ++i)
        bank_names.add(set != nullptr ? set->get_bank_name(i) : juce::String(i + 1));
    bank_selector.owner = this;
    bank_selector.grid_host = this;
    // The grid is a child of this panel rather than of the selector; the test keeps a second
    // `open` from adding it again.
    if (bank_selector.get_grid().getParentComponent() != this)
        addChildComponent(bank_selector.get_grid());
    SelectionComponent::Options o;
    o.columns = 1;
    o.rows = banks;
    bank_selector.init(1, banks, bank_names, o);
    // Silent, because a notification would reach `comboBoxChanged`, which selects the first slot
    // of the bank and loads it into the editor.
    bank_selector.setSelectedItemIndex(bank, juce::dontSendNotification);
    bank_selector.setVisible(banks >= 2);

    // New rules under the filter's lock, then a fresh listing with them.
    FileBrowserFilterState::Rules rules;
    // The first patch serves as the sample for the rules. An empty set keeps the default rules,
    // and the roots for `type` are set in either case.
    if (set != nullptr && set->size() > 0)
        if (const auto* sample = set->get(0, false))
            rules = FileBrowserFilterState::rules_for(*set, *sample);
    rules.roots = FileBrowserFilterState::roots_of_type(type);
    filter.set_up(rules);
    // `root` counts only when the browser is created; later calls just list the files again under
    // the new rules.
    if (browser == nullptr)
    {
        browser = std::make_unique<PreviewFileBrowserComponent>(*this, root, filter);
        addAndMakeVisible(*browser);
    }
    else
        browser->refresh();

    names_watch.watch(set);
    title.setText("Audition " + (set != nullptr ? set->get_plural_name() : juce::String()),
                  juce::dontSendNotification);
    // The order matters: `set_preset_names` resets the cell colours, so the selection is marked
    // after it. `resized` comes last and fits the texts again to the final cell sizes.
    set_preset_names();
    show_selected_preset(slot);
    resized();
}

// Measures at the smallest permitted font height, so the answer is whether the text can be shown
// in full once shrunk, not whether it fits at the present size.
bool Audition::whole_text_fits(const juce::String& text, const juce::Font& font, juce::Rectangle<int> bounds,
                               juce::BorderSize<int> border)
{
    const auto smallest = font.withHeight(juce::jmin(font.getHeight(), laf_rules::smallest_font_height));
    const auto area = laf_rules::fitted_text_area(bounds, border, smallest, text);
    return laf_rules::widest_line(smallest, text) <= (float) area.getWidth();
}

// Works in three passes: choose between number with name and name alone, find the smallest font
// height needed, then apply both to the cells. It depends on the cell bounds, so `resized` calls
// it after the layout.
void Audition::fit_cell_texts()
{
    if (set == nullptr)
        return;
    const int n = juce::jmin(cells.size(), set->get_max_size());
    juce::StringArray wholes, names;
    bool all_whole = true;
    for (int i = 0; i < n; ++i)
    {
        const auto* patch = set->get(first_slot + i, false, true, true);
        const auto name = patch != nullptr ? patch->get_name(false, true) : juce::String();
        const auto whole = patch != nullptr ? patch->get_preset_name(-1, true) + ": " + name : juce::String();
        wholes.add(whole);
        names.add(name);
        auto* cell = cells[i];
        // One cell whose full text can't fit switches the whole grid to bare names. Cells without
        // a width and slots without a patch have no say.
        if (cell->getWidth() > 0 && whole.isNotEmpty())
            all_whole = all_whole && whole_text_fits(whole, cell_font, cell->getLocalBounds(), cell->getBorderSize());
    }
    // One form and one font for the whole grid: the smallest any cell needs.
    const auto& shown = all_whole ? wholes : names;
    // Starts at the normal height and can only shrink: if three cells need 14, 11 and 13, all are
    // drawn at 11.
    float height = cell_font.getHeight();
    for (int i = 0; i < n; ++i)
        if (auto* cell = cells[i]; cell->getWidth() > 0 && shown[i].isNotEmpty())
        {
            const auto area = laf_rules::fitted_text_area(cell->getLocalBounds(), cell->getBorderSize(), cell_font,
                                                          shown[i]);
            height = juce::jmin(height, laf_rules::fitted_font(cell_font, shown[i], area).getHeight());
        }
    for (int i = 0; i < n; ++i)
    {
        auto* cell = cells[i];
        // The tooltip keeps the full form, so the number can still be read when the cells show
        // names only.
        cell->setTooltip(wholes[i]);
        cell->setText(shown[i], juce::dontSendNotification);
        cell->base_text = shown[i];
        cell->setFont(cell_font.withHeight(height));
    }
}

// Refreshes the texts and directs the cells' clicks to this panel, with the cell's index in the
// bank. It also sets the normal colours back to grey, so callers mark the selection again
// afterwards.
void Audition::set_preset_names()
{
    if (set == nullptr)
        return;
    fit_cell_texts();
    for (int i = 0; i < cells.size() && i < set->get_max_size(); ++i)
    {
        auto* cell = cells[i];
        cell->mapping_target = this;
        cell->label_mapping_mode = cell_mode;
        cell->mapping_index = i;
        cell->always_selectable = true;
        cell->colour_index = 0;
        cell->normal_colours = { juce::Colours::darkgrey, juce::Colours::transparentBlack };
    }
}

void Audition::show_slot_names()
{
    set_preset_names();
    // A negative `selected_cell` means nothing in this bank is selected, so there is no highlight
    // to restore.
    if (selected_cell >= 0)
        show_selected_preset(first_slot + selected_cell);
}

// Takes a slot of the whole set. With `first_slot` 32, slot 35 highlights cell 3. Slot 10
// highlights none and leaves `selected_cell` at -22, which `do_transfer` treats as no selection.
void Audition::show_selected_preset(int slot)
{
    const int n = set != nullptr ? juce::jmin(patches_per_bank, set->get_max_size()) : 0;
    for (int i = 0; i < n && i < cells.size(); ++i)
    {
        const auto colour = i == slot - first_slot ? juce::Colour(selected_colour) : juce::Colours::darkgrey;
        cells[i]->normal_colours[0] = colour;
        cells[i]->set_background(colour);
    }
    selected_cell = slot - first_slot;
}

// Does nothing when the panel has no processor or the processor has no application.
void Audition::save_slot(int slot)
{
    if (auto* app = midi != nullptr ? midi->get_app() : nullptr)
        app->do_auto_save_new(slot, false, true, false);
}

void Audition::do_transfer()
{
    if (set == nullptr || selected_cell < 0)
        return;
    const int slot = first_slot + selected_cell;
    auto* target = set->get(slot, false, true, true);
    auto* temp = set->get_temp_preset(0);
    if (target == nullptr || temp == nullptr)
        return;
    // The slot is filled before the panel loads it and before it is saved, so both work on the new
    // contents. The temporary preset is only read, and the same file can be transferred to further
    // slots.
    target->set(*temp, true);
    target->to_sysex(false, false);
    if (panel != nullptr)
        panel->load_preset(slot, true, false, true);
    save_slot(slot);
}

void Audition::audition_file(const juce::File& file)
{
    const auto path = file.getFullPathName();
    // A folder, a missing file or an empty path loads nothing; only the path is stored in the
    // application's settings.
    if (path.isEmpty() || !file.exists() || file.isDirectory())
    {
        auto* app = midi != nullptr ? midi->get_app() : nullptr;
        if (auto* state = app != nullptr ? app->get_app_state() : nullptr)
            state->set_setting(path_setting, path, true);
        return;
    }
    auto* temp = set != nullptr ? set->get_temp_preset(0) : nullptr;
    if (temp == nullptr)
        return;
    nep_midi::Preset::LoadGUIOptions options;
    options.reset_preset_val = true;
    if (file.getFileExtension() == FileBrowserFilterState::xml_extension)
    {
        // A failed read returns before anything is sent, and the transfer button keeps its state.
        if (!nep_midi::FileIO::load_single(file, temp, true))
            return;
        // The two formats run in opposite directions: here the values are read first and the sysex
        // image is made from them, while the other branch fills the image first and reads the
        // values from it.
        temp->load_gui(options, false);
        temp->to_sysex(false, false);
    }
    else
    {
        const auto layout = nep_midi::FileIO::get_image_layout(*temp);
        auto dump = nep_midi::FileIO::load_single_sysex(file, layout.file_size(), layout.pattern, false, {});
        auto& image = temp->get_sysex_buf();
        // Guards both ends of the copy below. With a header of 8 and a length of 256, the dump
        // must hold at least 264 bytes and the preset's image at least 256.
        if (dump == nullptr || image.get_data() == nullptr ||
            dump->getSize() < (size_t) (layout.header + layout.length) || layout.length > image.size)
            return;
        image.changed_bytes.clear();
        std::memcpy(image.get_data(), static_cast<const juce::uint8*>(dump->getData()) + layout.header,
                    (size_t) layout.length);
        dump.reset();
        // The preset is cleared after the new image is in place and before its values are read
        // from it.
        temp->clear_for_read();
        temp->from_sysex(true, false, -1);
        temp->load_gui(options, false);
    }
    // Outside a main window the file is still loaded into the temporary preset and can be
    // transferred, but nothing is sent. `set` can't be null here, because `temp` came from it.
    if (auto* window = findParentComponentOfClass<MainGUI_Base>())
    {
        window->send_patch_image(*temp, set->get_sysex_cat(), 0);
        window->update_dirty_state(false, true);
        window->hold_file_patch(*temp);
    }
    transfer_button.setEnabled(true);
}

// Escape ends the modal state with the same result as the close button. Other keys return false,
// so they can be handled elsewhere.
bool Audition::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    exitModalState(0);
    return true;
}

// Receives clicks on the cells. Shift opens the rename prompt and leaves the selection alone; a
// plain click selects the slot and loads it through the patch panel.
bool Audition::control_selected(juce::Component* c, MappingMode mode, int, int modifiers)
{
    if (mode != cell_mode)
        return false;
    const int slot = slot_of(c);
    if (slot < 0)
        return false;
    if (juce::ModifierKeys(modifiers).isShiftDown())
    {
        rename_slot(slot);
        return true;
    }
    show_selected_preset(slot);
    if (panel != nullptr)
        panel->load_preset(slot, true, false, true);
    return true;
}

void Audition::rename_slot(int slot)
{
    auto* patch = set != nullptr ? set->get(slot, false, true, true) : nullptr;
    if (patch == nullptr)
        return;
    const auto field = Presets_UI::patch_name_field(Presets_UI::store_prompt_field,
                                                    patch->get_name(false, true), &patch->get_sysex_buf());
    // The answer arrives in a callback, when this panel may be gone, hence the safe pointer. The
    // patch is looked up again by slot instead of keeping a pointer to it across the prompt.
    juce::Component::SafePointer<Audition> safe(this);
    nep_app::Dialogs::get().ask_text(
        "Rename " + set->get_patch_name(), Presets_UI::rename_prompt_message, { field }, { "Ok", "Cancel" },
        [safe, slot, length = field.max_chars, allowed = field.allowed_chars](int button,
                                                                              juce::StringArray texts) {
            if (button != ok_button || safe == nullptr || safe->set == nullptr)
                return;
            auto* p = safe->set->get(slot, false, true, true);
            if (p == nullptr)
                return;
            // The typed text is put through the same length and character limits that the prompt
            // field was given.
            const auto name = nep_midi::Sysex_Buffer::hold_name(texts[0], length, allowed);
            p->set_name(name, true);
            safe->save_slot(slot);
            // The editor's name follows when the slot is the one it holds.
            if (auto* listener = safe->panel != nullptr ? safe->panel->preset_listener : nullptr)
                listener->preset_renamed(safe->set->get_sysex_cat(), slot, name);
        });
}

void Audition::buttonClicked(juce::Button* b)
{
    if (b == &close_button)
        exitModalState(0);
    else if (b == &transfer_button)
        do_transfer();
}

void Audition::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &bank_selector)
        return;
    bank = bank_selector.getSelectedItemIndex();
    // Bank 2 with 32 patches per bank starts at slot 64. No selection (-1) counts as bank 0.
    first_slot = juce::jmax(0, bank) * patches_per_bank;
    selected_cell = 0;
    set_preset_names();
    show_selected_preset(first_slot);
    // Changing the bank also loads its first slot into the editor, which `open` does not do.
    if (panel != nullptr)
        panel->load_preset(first_slot, true, false, true);
}

bool Audition::isInterestedInDragSource(const SourceDetails& details)
{
    // The description alone decides here; `itemDropped` then checks that the source really is one
    // of this panel's cells.
    return details.description.toString() == drag_description;
}

void Audition::itemDropped(const SourceDetails& details)
{
    const int s = cells.indexOf(dynamic_cast<MyLabel*>(details.sourceComponent.get()));
    if (s < 0 || set == nullptr)
        return;
    // The drop position and the cell bounds are both relative to this panel, so they compare
    // directly. A drop in a gap between cells or back on the same cell changes nothing.
    int t = -1;
    for (int i = 0; i < cells.size() && t < 0; ++i)
        if (cells[i]->getBounds().contains(details.localPosition))
            t = i;
    if (t < 0 || t == s)
        return;
    auto* a = set->get(first_slot + s, false, true, true);
    auto* b = set->get(first_slot + t, false, true, true);
    if (a == nullptr || b == nullptr)
        return;
    // With `first_slot` 32, dragging cell 2 onto cell 5 exchanges slots 34 and 37.
    a->swap(*b);
    // Both slots are kept, as the organiser's drops are.
    save_slot(first_slot + s);
    save_slot(first_slot + t);
    // The patch panel's selection follows the patch in the editor, when it was one of the two.
    if (panel != nullptr)
    {
        const int current = panel->current_index;
        // If the editor held slot 34 in that example, the panel now points to 37, and the other
        // way round. Any other slot stays as it was.
        if (current == first_slot + s || current == first_slot + t)
            panel->show_editor_patch_at(current == first_slot + s ? first_slot + t : first_slot + s);
    }
    // The highlight follows the dragged patch to its new cell.
    show_selected_preset(first_slot + t);
}

void Audition::resized()
{
    // There is nothing to arrange before `open` has supplied a set; `open` calls this method
    // itself once it has.
    if (set == nullptr)
        return;
    // The nested boxes are referred to, not copied, so all of them must stay alive until
    // `outer.performLayout`.
    juce::FlexBox outer;
    outer.flexDirection = juce::FlexBox::Direction::column;

    juce::FlexBox header;
    header.flexDirection = juce::FlexBox::Direction::row;
    header.items.add(juce::FlexItem(title).withFlex(1.0f));
    header.items.add(juce::FlexItem(bank_selector).withFlex(1.0f).withMaxWidth((float) bank_max_w));
    outer.items.add(juce::FlexItem(header)
                        .withFlex(1.0f)
                        .withMaxHeight((float) header_max_h)
                        .withMargin({ (float) header_margin, 0, (float) header_margin, 0 }));

    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    buttons.items.add(juce::FlexItem().withFlex(2.0f));
    buttons.items.add(juce::FlexItem(close_button).withFlex(2.0f));
    buttons.items.add(juce::FlexItem().withFlex(1.0f));
    buttons.items.add(juce::FlexItem(transfer_button).withFlex(1.0f));

    juce::FlexBox left;
    left.flexDirection = juce::FlexBox::Direction::column;
    if (browser != nullptr)
        left.items.add(juce::FlexItem(*browser).withFlex(1.0f).withMargin({ 0, 0, 0, (float) browser_left }));
    left.items.add(juce::FlexItem(buttons)
                       .withFlex(1.0f)
                       .withMaxHeight((float) row_max_h)
                       .withMargin({ (float) row_margin, 0, (float) row_margin, 0 }));

    // Columns of sixteen cells.
    const int n_columns = grid_columns(patches_per_bank, set->get_max_size());
    // Created at its final size, because the grid items point to the elements and a growing vector
    // would move them.
    std::vector<juce::FlexBox> columns((size_t) n_columns);
    juce::FlexBox grid;
    grid.flexDirection = juce::FlexBox::Direction::row;
    for (int k = 0; k < n_columns; ++k)
    {
        auto& column = columns[(size_t) k];
        column.flexDirection = juce::FlexBox::Direction::column;
        // Column 1 takes cells 16 to 31. The second test ends a column early when the bank isn't a
        // multiple of 16.
        for (int i = k * cells_per_column; i < (k + 1) * cells_per_column && i < cells.size(); ++i)
        {
            const bool last = i == (k + 1) * cells_per_column - 1 || i == cells.size() - 1;
            column.items.add(juce::FlexItem(*cells[i]).withFlex(1.0f).withMargin(
                { 0, 0, last ? 0.0f : (float) cell_gap, 0 }));
        }
        grid.items.add(juce::FlexItem(column).withFlex(1.0f).withMargin(
            { 0, k == n_columns - 1 ? 0.0f : (float) cell_gap, 0, 0 }));
    }
    juce::FlexBox right;
    right.flexDirection = juce::FlexBox::Direction::column;
    right.items.add(juce::FlexItem(grid).withFlex(1.0f));
    right.items.add(juce::FlexItem(hint)
                        .withFlex(1.0f)
                        .withMaxHeight((float) row_max_h)
                        .withMargin({ (float) row_margin, 0, (float) row_margin, 0 }));

    juce::FlexBox main;
    main.flexDirection = juce::FlexBox::Direction::row;
    // The file list stops growing at `left_max_w`; further width goes to the cells.
    main.items.add(juce::FlexItem(left).withFlex(1.0f).withMaxWidth((float) left_max_w));
    main.items.add(
        juce::FlexItem(right).withFlex(1.0f).withMargin({ 0, (float) right_right, 0, (float) right_left }));
    outer.items.add(juce::FlexItem(main).withFlex(1.0f));
    outer.performLayout(getLocalBounds());

    // Cells beyond the whole columns get empty bounds instead of keeping old ones. Their zero
    // width also keeps them out of the decisions in `fit_cell_texts`.
    for (int i = n_columns * cells_per_column; i < cells.size(); ++i)
        cells[i]->setBounds({});
    // Lines the bank selector up with the first column of cells, whose position is known only
    // after the layout above.
    if (!cells.isEmpty())
        bank_selector.setTopLeftPosition(cells[0]->getX(), bank_selector.getY());
    // Last, because the form and font of the texts depend on the cell widths just set.
    fit_cell_texts();
}
} // namespace nep_gui
