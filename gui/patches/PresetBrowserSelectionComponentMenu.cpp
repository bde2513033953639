// The pane's context menu and what it does with the chosen cells: init, upload, attributes,
// favourites, copy, paste and rename.
#include "gui/patches/PresetBrowserSelectionComponent.h"

#include "app/AppState.h"
#include "app/AudioAppState.h"
#include "app/AudioApp_Base.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/PaneMenu.h"
#include "gui/patches/Presets_UI.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

namespace nep_gui
{
namespace
{
// Position of "Ok" in the button list that rename passes to ask_text; the answer is compared with
// it, so the two must change together.
constexpr int rename_ok = 0;
/** The image whose name field limits a patch name: the patch image of the first part. */
constexpr int name_image_part = 1;

// A null set gives an empty list, and a slot whose patch cannot be fetched adds no entry, so the
// result can be shorter than the set.
juce::StringArray plain_names(nep_midi::Presets* set)
{
    juce::StringArray names;
    if (set != nullptr)
        for (int i = 0; i < set->size(); ++i)
            if (const auto* patch = set->get(i, false, true, true))
                names.add(patch->get_name(false, true));
    return names;
}
} // namespace

//==============================================================================================
// Cells and slots.

std::vector<int> PresetBrowserSelectionComponent::selected_items() const
{
    // A multi-select grid keeps one flag per item, other grids a single index. Both are bounded by
    // cell_texts, so a flag left on an item beyond the last listing is ignored: with 10 cells
    // listed, a flag at item 12 is not returned.
    std::vector<int> out;
    if (grid.get_options().multi_select)
    {
        const auto& flags = grid.get_item_flags();
        for (int k = 0; k < flags.size() && k < cell_texts.size(); ++k)
            if (flags[k])
                out.push_back(k);
    }
    else if (const int k = grid.get_selected_index(); k >= 0 && k < cell_texts.size())
        out.push_back(k);
    return out;
}

// A click outside a multiple selection still acts on that selection: with cells 2, 3 and 5
// selected, clicking 9 gives {2, 3, 5}. With just cell 4 selected, clicking 9 gives {9}.
std::vector<int> PresetBrowserSelectionComponent::chosen_cells(int clicked) const
{
    auto selected = selected_items();
    if (selected.size() <= 1)
        return { clicked };
    return selected;
}

// In the Internal view a filter can leave gaps between the listed slots, so a cell number is not a
// slot number: with listed_slots {4, 9, 17}, cells {0, 2} become {4, 17}. Cells outside the
// listing are dropped, so callers must expect a shorter or empty result. Other views pass cells
// through without a range check.
std::vector<int> PresetBrowserSelectionComponent::slots_of(const std::vector<int>& cells) const
{
    std::vector<int> slots;
    for (int cell : cells)
    {
        if (view_mode != Internal)
            slots.push_back(cell);
        else if (cell >= 0 && cell < (int) listed_slots.size())
            slots.push_back(listed_slots[(size_t) cell]);
    }
    return slots;
}

// A negative bank filter means no bank is chosen, and the listing then starts at slot 0. With 128
// patches per bank, bank 2 starts at slot 256.
int PresetBrowserSelectionComponent::bank_offset()
{
    auto* set = browser_set();
    if (view_mode != Internal || filter_options.bank < 0 || set == nullptr)
        return 0;
    return set->get_per_bank_size() * filter_options.bank;
}

// Null outside the External view, without a database, or when the cell has no key in the last
// listing. show_rhm passes that null on to the menu hooks, and copy tests for it.
const nep_app::BrowserDB_Interface::Entry* PresetBrowserSelectionComponent::entry_of(int cell)
{
    auto* db = database();
    if (db == nullptr || view_mode != External || !juce::isPositiveAndBelow(cell, database_keys.size()))
        return nullptr;
    // The filter's pack number is one lower than the one get_entry takes: a filter value of -1
    // asks for pack 0, and 0 asks for pack 1.
    return db->get_entry(filter_options.pack + 1, database_keys[cell]);
}

juce::StringArray PresetBrowserSelectionComponent::attribute_names(nep_app::AppState* state,
                                                                   nep_app::BrowserDB_Interface* db,
                                                                   bool genre)
{
    // Genres and categories are decided separately, so a database that names its own genres can
    // still leave the categories to the edition.
    if (db != nullptr && (genre ? db->has_custom_genre() : db->has_custom_category()))
        return genre ? db->get_genres() : db->get_categories();
    // The cast gives null for a null state as well as for a state of another type, so both end in
    // an empty list.
    auto* edition = dynamic_cast<nep_audio_app::AppState*>(state);
    if (edition == nullptr)
        return {};
    return genre ? edition->get_patch_genres() : edition->get_patch_categories();
}

juce::StringArray PresetBrowserSelectionComponent::get_categories()
{
    return attribute_names(get_app_state(), database(), false);
}

juce::StringArray PresetBrowserSelectionComponent::get_genres()
{
    return attribute_names(get_app_state(), database(), true);
}

//==============================================================================================
// The menu.

pane_menu::Input PresetBrowserSelectionComponent::menu_input(int index, const juce::String& name,
                                                             const std::vector<int>& cells)
{
    // Gathers the menu's facts into one record, so that pane_menu::build needs neither the pane
    // nor its widgets. Fields that are not filled here keep the defaults of Input.
    pane_menu::Input in;
    // True where attributes are read from the patch itself; in the other views get_attribute looks
    // them up in the database by key.
    const bool patch_flag = view_mode == Internal || view_mode == User;
    in.view = view_mode;
    in.organiser = organiser;
    // Several selected cells make the menu a group menu, which gets no current rating and no
    // favourites below.
    in.single = cells.size() == 1 && selected_items().size() <= 1;
    in.count = in.single ? 1 : (int) cells.size();
    in.clicked_text = name;
    auto* state = get_app_state();
    in.rating_switch = state != nullptr && state->get_switch("browser_has_rating");
    in.upload_switch = state != nullptr && state->get_switch("browser_has_upload");
    if (auto* set = pane_set())
        for (int b = 0; b < set->get_num_banks(); ++b)
            in.bank_names.add(set->get_bank_name(b));
    const bool patch_modes = view_mode == Internal || view_mode == User;
    // The has_categories and has_genres options count just for the views that hold patches, while
    // custom names bring the menu up in whichever view is shown.
    in.category_menu = (patch_modes && options.has_categories) || is_custom_category();
    in.genre_menu = (patch_modes && options.has_genres) || is_custom_genre();
    if (in.category_menu)
    {
        in.categories = get_categories();
        // The current value is that of the clicked cell, even when the menu will act on several
        // cells with differing values.
        in.current_category = get_attribute(Attribute::custom_category_attrib, index, patch_flag);
    }
    if (in.genre_menu)
    {
        in.genres = get_genres();
        in.current_genre = get_attribute(Attribute::custom_genre_attrib, index, patch_flag);
    }
    if (in.single)
        in.current_rating = get_attribute(Attribute::rating_attrib, index, patch_flag);
    if (in.single)
        if (auto* app = app_base())
        {
            in.favourites = plain_names(app->get_favourites());
            in.plugin_build = nep_app::AppState::plugin_build();
            if (in.plugin_build)
                in.plugin_favourites = plain_names(app->get_plugin_favourites());
        }
    for (auto* patch : clipboard)
        in.clipboard.add(patch->get_name(false, true));
    if (auto* db = database())
        for (const auto& field : db->get_custom_fields())
            if (field.desc.isNotEmpty())
                in.custom_fields.add(field.desc);
    return in;
}

// Three stages: collect the cells and facts, build the popup, then wait for the choice, which
// reaches menu_chosen after this method has returned.
void PresetBrowserSelectionComponent::show_rhm(int index, const juce::String& name)
{
    // An installed rhm_fn replaces the whole menu, so neither the standard items nor append_rhm_fn
    // come into play.
    if (rhm_fn)
        return rhm_fn(index, name, entry_of(index));

    const auto cells = chosen_cells(index);
    const auto in = menu_input(index, name, cells);
    auto menu = pane_menu::to_popup(pane_menu::build(in));
    // The hook adds its own items to the finished popup, for a single cell alone; their ids come
    // back through append_rhm_callback.
    if (in.single && append_rhm_fn)
        append_rhm_fn(mode_combo.getText(), index, name, entry_of(index), menu);

    const bool patch_flag = view_mode == Internal || view_mode == User;
    // The pane can be deleted while the menu is open, so the callback holds a SafePointer. The
    // cells and the patch flag are captured by value, because the selection and the view may
    // change before the choice arrives.
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options(), [safe, cells, patch_flag, index](int id) {
        if (safe != nullptr)
            safe->menu_chosen(id, cells, patch_flag, index);
    });
}

void PresetBrowserSelectionComponent::menu_chosen(int id, const std::vector<int>& cells, bool patch_flag,
                                                  int clicked)
{
    using pane_menu::Action;
    // The id carries both the kind of action and its value, such as a bank, a rating or a
    // favourite's index.
    const auto action = pane_menu::decode(id);
    const auto slots = slots_of(cells);
    switch (action.kind)
    {
    case Action::none:
        return;
    case Action::append:
        // The undecoded id is handed over, since the hook that added the item chose that id.
        if (append_rhm_callback)
            append_rhm_callback(id);
        return;
    case Action::custom:
        if (listener != nullptr)
            listener->pb_custom_op(action.value, slots, [] {});
        return;
    case Action::init_selected:
    case Action::init_all:
    case Action::init_bank:
        return act_init(action, slots);
    case Action::upload_selected:
    case Action::upload_all:
    case Action::upload_bank:
        return act_upload(action, slots);
    case Action::genre:
        // The attribute actions take cells rather than slots, because set_attribute needs cell
        // numbers to find database keys and converts them to slots itself for patches.
        return set_attribute(Attribute::custom_genre_attrib, cells, action.value, patch_flag);
    case Action::category:
        return set_attribute(Attribute::custom_category_attrib, cells, action.value, patch_flag);
    case Action::rating:
        return set_attribute(Attribute::rating_attrib, cells, action.value, patch_flag);
    case Action::favourite:
    case Action::plugin_favourite: {
        // Stays null outside the User view, so the listener is given a patch just when the source
        // is the user bank.
        nep_midi::Preset* patch = nullptr;
        if (view_mode == User && user_bank != nullptr && !slots.empty())
            patch = user_bank->get(slots.front(), false, true, true);
        if (listener != nullptr)
            listener->pb_store_favourite(action.value, action.kind == Action::plugin_favourite, patch);
        return;
    }
    case Action::paste:
        // The first chosen slot is where pasting starts; how many slots are written depends on the
        // clipboard, not on the selection.
        if (!slots.empty())
            paste(slots.front());
        return;
    case Action::copy:
        return copy(slots);
    case Action::rename: {
        // Renaming goes by the clicked cell, even when other cells are selected. External cells
        // are keys without a slot, so that view is left out.
        const auto clicked_slots = slots_of({ clicked });
        if (view_mode != External && !clicked_slots.empty())
            rename(clicked_slots.front());
        return;
    }
    }
}

void PresetBrowserSelectionComponent::act_init(const pane_menu::Action& action, const std::vector<int>& slots)
{
    using pane_menu::Action;
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    if (view_mode == User)
    {
        // A user bank has one bank: its bank items do nothing.
        if (action.kind == Action::init_bank || browser_listener == nullptr)
            return;
        // An empty list stands for the whole bank. A selection cannot be mistaken for it, because
        // in this view slots_of passes the chosen cells through and there is at least the clicked
        // one.
        browser_listener->pbsc_init_user_bank(action.kind == Action::init_all ? std::vector<int>() : slots);
        // The panel's handler could have deleted the pane, so this is checked before members are
        // used again.
        if (safe == nullptr)
            return;
        populate();
        refresh_colours();
        return;
    }
    // External cells are database keys, not slots: there is nothing selected to initialise.
    if (listener == nullptr || (action.kind == Action::init_selected && view_mode == External))
        return;
    // Handed to the listener to call once the initialisation is done, which may be after the pane
    // has gone. The pane relists first, then the panel is asked to refresh.
    auto done = [safe] {
        if (safe == nullptr)
            return;
        safe->populate();
        if (safe->browser_listener != nullptr)
            safe->browser_listener->pbsc_needs_refresh(safe);
    };
    // The three forms differ by their arguments: everything is (true, -1, no slots), a selection
    // is (false, -1, slots), and a bank is (false, bank, no slots), so bank 2 is sent as (false,
    // 2, {}).
    if (action.kind == Action::init_all)
        listener->pb_init_preset(true, -1, {}, done);
    else if (action.kind == Action::init_selected)
        listener->pb_init_preset(false, -1, slots, done);
    else
        listener->pb_init_preset(false, action.value, {}, done);
}

void PresetBrowserSelectionComponent::act_upload(const pane_menu::Action& action,
                                                 const std::vector<int>& slots)
{
    using pane_menu::Action;
    // A selection of External cells holds no slots to send, but uploading everything or a bank
    // does not depend on the cells and goes ahead in that view too.
    if (listener == nullptr || (action.kind == Action::upload_selected && view_mode == External))
        return;
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    auto done = [safe] {
        if (safe != nullptr)
            safe->populate();
    };
    // Uses the same argument forms as act_init. The selection passes an empty callback, which the
    // listener must test before calling, and so the grid is not relisted afterwards.
    if (action.kind == Action::upload_all)
        listener->pb_upload_preset(true, -1, {}, action.burn, done);
    else if (action.kind == Action::upload_selected)
        listener->pb_upload_preset(false, -1, slots, action.burn, nullptr);
    else
        listener->pb_upload_preset(false, action.value, {}, action.burn, done);
}

//==============================================================================================
// Attributes.

int PresetBrowserSelectionComponent::get_attribute(Attribute attribute, int index, bool from_patch)
{
    // Returns -1 for "no value" on both paths: no database or key here, no set, slot or patch
    // below.
    if (!from_patch)
    {
        auto* db = database();
        if (db == nullptr || !juce::isPositiveAndBelow(index, database_keys.size()))
            return -1;
        return db->get_custom_attribute(attribute, database_keys[index]);
    }
    const auto slots = slots_of({ index });
    auto* set = pane_set();
    const auto* patch = set != nullptr && !slots.empty() ? set->get(slots.front(), true) : nullptr;
    if (patch == nullptr)
        return -1;
    switch (attribute)
    {
    case Attribute::rating_attrib:
        return patch->get_rating();
    case Attribute::custom_genre_attrib:
        // set_attribute passes the same negated flag to set_genre, so the value read here is the
        // one written there; change both together.
        return patch->get_genre(!is_custom_genre());
    case Attribute::custom_category_attrib:
        return category_of(*patch);
    }
    return -1;
}

void PresetBrowserSelectionComponent::set_attribute(Attribute attribute, std::vector<int> cells, int value,
                                                    bool on_patch)
{
    // The listener called through report may delete the pane, and report itself captures this.
    // Both loops therefore test the pointer after reporting, before they touch the pane again.
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    auto report = [this](Attribute a, int slot, int v) {
        if (listener == nullptr)
            return;
        if (a == Attribute::rating_attrib)
            listener->pb_rating_updated(slot, v);
        else if (a == Attribute::custom_genre_attrib)
            listener->pb_genre_updated(slot, v);
        else
            listener->pb_category_updated(slot, v);
    };
    if (on_patch)
    {
        auto* set = pane_set();
        // Cells without a slot have been dropped by slots_of, and slots without a patch are
        // skipped, so the remaining patches are still changed.
        for (int slot : slots_of(cells))
        {
            auto* patch = set != nullptr ? set->get(slot, false, true, true) : nullptr;
            if (patch == nullptr)
                continue;
            // A rating is kept by name: it rates every patch of that name.
            if (attribute == Attribute::rating_attrib)
                patch->set_rating(value, true);
            else if (attribute == Attribute::custom_genre_attrib)
                patch->set_genre(value, !is_custom_genre(), true, true);
            else
                patch->set_category(value, !is_custom_category(), true, true);
            report(attribute, slot, value);
            if (safe == nullptr)
                return;
        }
    }
    else if (auto* db = database())
        for (int cell : cells)
        {
            if (!juce::isPositiveAndBelow(cell, database_keys.size()))
                continue;
            const auto key = database_keys[cell];
            db->set_custom_attribute(attribute, key, value, true);
            // Slot -1 tells the listener that the change concerns the patch loaded from the
            // database, not a slot. Other keys are stored without a report.
            if (key == loaded_entry_name)
                report(attribute, -1, value);
            if (safe == nullptr)
                return;
        }
    // Done once after the loop, not per cell: relisting may change which cells pass the filter,
    // and so rebuild database_keys and listed_slots while the loop still relies on them.
    populate();
}

//==============================================================================================
// Clipboard and names.

void PresetBrowserSelectionComponent::copy(const std::vector<int>& slots)
{
    // OwnedArray deletes what it removes, and going from the end avoids shifting the rest. The old
    // content is gone even when the method then returns early for lack of an app or a set.
    for (int i = clipboard.size(); --i >= 0;)
        clipboard.remove(i);
    auto* app = app_base();
    auto* set = pane_set();
    if (app == nullptr || set == nullptr)
        return;
    // One temporary patch serves all External cells, so each must be copied out before the next
    // entry is read into it.
    auto* temp = set->get_temp_preset(0);
    for (int s : slots)
    {
        nep_midi::Preset* source = nullptr;
        if (view_mode == External)
        {
            // The entry is read into the set's temporary patch without becoming current; without
            // an entry the temporary patch is copied as it is.
            if (const auto* entry = entry_of(s); entry != nullptr && listener != nullptr)
                listener->pb_storage_selection(entry, false);
            source = temp;
        }
        else
            source = set->get(s, false, true, true);
        if (source == nullptr)
            continue;
        // The index is the clipboard's current size, so copies are numbered 0, 1, 2 without gaps
        // even when a source was skipped.
        auto* patch = app->create_new_preset(clipboard.size(), source->get_name(false, true), false);
        if (patch == nullptr)
            continue;
        // The clipboard gets its own copy and owns it, so later edits to the source slot do not
        // change what will be pasted.
        patch->set(*source, true);
        clipboard.add(patch);
    }
}

// Clipboard entry i goes to slot + i: with 128 slots, pasting four patches at 126 fills 126 and
// 127 and leaves two out. A slot without a patch is skipped together with its entry. The clipboard
// is kept, so it can be pasted again.
void PresetBrowserSelectionComponent::paste(int slot)
{
    auto* set = pane_set();
    if (set == nullptr || slot < 0)
        return;
    // Nothing is written past the set's last slot.
    for (int i = 0; i < clipboard.size() && slot + i < set->size(); ++i)
        if (auto* patch = set->get(slot + i, false, true, true))
        {
            patch->set(*clipboard[i], true);
            save_slot(slot + i);
        }
    populate();
}

// Called by paste and rename after they change a patch, so that the change is stored as well as
// held in memory.
void PresetBrowserSelectionComponent::save_slot(int slot)
{
    // The user bank is written by its Save button; only the synth's set saves each slot.
    if (view_mode != Internal)
        return;
    if (auto* app = app_base())
        app->do_auto_save_new(slot, false, true, false);
}

void PresetBrowserSelectionComponent::rename(int slot)
{
    auto* set = pane_set();
    auto* patch = set != nullptr ? set->get(slot, false, true, true) : nullptr;
    if (patch == nullptr)
        return;
    // Stays null when a link in this chain is missing; the field is then built without an image.
    const nep_midi::Sysex_Buffer* image = nullptr;
    if (auto* app = app_base())
        if (auto* midi = app->get_midi_processor())
            if (auto* sysex = midi->get_sysex_processor())
                image = sysex->get_sysex_info(name_image_part, 0);

    const auto field = Presets_UI::patch_name_field(rename_field, patch->get_name(false, true), image);
    // The dialog answers later, so the callback keeps the slot number rather than the patch
    // pointer, and looks up the set and the patch again before writing.
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    nep_app::Dialogs::get().ask_text(
        rename_title + set->get_patch_name(), rename_message, { field }, { "Ok", "Cancel" },
        [safe, slot, length = field.max_chars, allowed = field.allowed_chars](int button,
                                                                              juce::StringArray texts) {
            // Does nothing when the pane has gone or a button other than Ok was pressed.
            if (safe == nullptr || button != rename_ok)
                return;
            auto* s = safe->pane_set();
            auto* p = s != nullptr ? s->get(slot, false, true, true) : nullptr;
            if (p == nullptr)
                return;
            // An empty name is applied as it is.
            const auto name = nep_midi::Sysex_Buffer::hold_name(texts[0], length, allowed);
            // The name is set before save_slot so that the new one is stored, and before populate
            // so that the cell shows it.
            p->set_name(name, false);
            safe->save_slot(slot);
            safe->populate();
            // The window shows names of the synth's set; a user bank slot is not
            // one of them.
            if (safe->view_mode == Internal && safe->listener != nullptr)
                safe->listener->pb_preset_renamed(slot, name);
            // Tested again because the listener's handler just above may have deleted the pane.
            if (safe != nullptr && safe->browser_listener != nullptr)
                safe->browser_listener->pbsc_needs_refresh(safe);
        });
}
} // namespace nep_gui
