/*
 * Connects the patch panel to a store of patches and keeps its drop-down selectors in step with
 * it. set_presets takes over the store, works out the bank layout, fills the bank, upload and
 * patch selectors, registers the panel as a listener and guards the selectors' popup requests.
 * Later rebuilds of the patch list go through fill_names, which reads the shared presets,
 * use_banks, presets_per_bank and current_index and the bank selector's choice, so these have to
 * be set first. Labels for the morph and random controls are built from the same store and pushed
 * to the main window's controls.
 */
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/RandControls.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"

// Binding a patch store, filling the selectors from it, and the menu entries of the options.
namespace nep_gui
{
void Presets_UI::Options::add_load_item(const juce::String& text, std::function<void()> action,
                                        bool with_patch_items)
{
    load_items.push_back({ text, std::move(action), with_patch_items });
}

void Presets_UI::Options::add_save_item(const juce::String& text, std::function<void()> action,
                                        bool with_patch_items)
{
    save_items.push_back({ text, std::move(action), with_patch_items });
}

// Menu ids are extra_item_base plus the position in the full list, skipped entries included, so
// subtracting the base from an id gives the index into items. With three items of which the first
// has with_patch_items set, the menu gets base + 1 and base + 2.
void Presets_UI::add_extra_items(juce::PopupMenu& menu, const std::vector<Options::ExtraItem>& items, bool)
{
    bool separated = false;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].with_patch_items)
            continue;
        // The separator waits for the first entry that is really added, so a list with nothing to
        // show leaves no stray line in the menu.
        if (!separated)
            menu.addSeparator();
        separated = true;
        menu.addItem(extra_item_base + (int) i, items[i].text, true, false);
    }
}

// JUCE clips a component to its parent's bounds, so a selector grid is parented to the main window
// where possible, which gives it more room than the panel. The panel itself is the last resort.
juce::Component* Presets_UI::grid_host()
{
    if (auto* window = get_main_gui())
        return window;
    if (auto* window = findParentComponentOfClass<MainGUI_Base>())
        return window;
    return this;
}

// Null while there is no MIDI processor, so callers have to cope with that.
nep_midi::Parameters* Presets_UI::parameters()
{
    if (auto* proc = get_midi_proc())
        return proc->get_parameters();
    return nullptr;
}

juce::String Presets_UI::slot_label(int slot) const
{
    // Through the scratch patch: the label needs no slot file.
    return presets != nullptr ? presets->format_bank_and_patch(0, slot, true) : juce::String();
}

void Presets_UI::fill_selector_grid(MultiCombo& box, int columns, int rows, const juce::StringArray& items)
{
    auto* host = grid_host();
    box.owner = this;
    box.grid_host = host;
    auto& grid = box.grid_component();
    // The host can differ from the one of an earlier fill, for example once the panel has been
    // placed inside a main window, so the grid is moved. addChildComponent adds it without making
    // it visible.
    if (grid.getParentComponent() != host)
    {
        if (auto* old = grid.getParentComponent())
            old->removeChildComponent(&grid);
        host->addChildComponent(grid);
    }
    SelectionComponent::Options o;
    o.columns = columns;
    o.rows = rows;
    box.init(columns, rows, items, o);
}

// Options and tuning mode are taken over even when the store is null or already bound, while the
// listener is stored only when a different store is bound. A guard given earlier stays in force
// when the new options bring none.
void Presets_UI::set_presets(nep_midi::Preset::Listener* listener, bool, nep_midi::Presets* store, int,
                             const Options& o, const juce::String&, bool)
{
    options = o;
    tuning_mode = o.tuning_mode;
    if (o.change_guard)
        change_guard = o.change_guard;
    if (store == nullptr)
        return;
    // Binding the same store again resets the part index and leaves the selectors, the current
    // slot and the listeners as they are.
    if (store == presets)
    {
        part_index = 0;
        return;
    }

    // Hosted inside a plain component (the sub panel, the status bar), the panel finds the
    // application through the main window above it.
    if (get_app() == nullptr)
        if (auto* window = findParentComponentOfClass<MainGUI_Base>())
            UIComponent_Base::init(window, window->get_midi_proc());

    num_banks = store->get_num_banks();
    num_write_banks = store->get_num_write_banks();
    presets_per_bank = per_bank(store->get_max_size(), num_banks);
    // A store with a single bank is shown as one flat list, even if banks were requested.
    use_banks = use_banks_requested && num_banks >= 2;
    const int noted = store->get_current();
    // Assigned before any labels are built, because slot_label, morph_and_rand_labels and
    // fill_names all read this member.
    presets = store;

    // A panel built without a store gets its bank selector when a store brings banks.
    if (use_banks && bank_selector.getParentComponent() != this)
    {
        addAndMakeVisible(bank_selector);
        bank_selector.addListener(this);
    }

    const int n = use_banks ? presets_per_bank : store->size();
    // The upload selector is a plain numbered grid over one bank, or over the whole store without
    // banks. A first_patch_number of -1 leaves the grid's default first number alone.
    SelectionComponent::Options numbered;
    if (options.first_patch_number != -1)
        numbered.first_number = options.first_patch_number;
    const auto [columns, rows] = upload_grid_dims(n);
    numbered.columns = columns;
    numbered.rows = rows;
    auto* host = grid_host();
    upload_patch_selector.owner = this;
    upload_patch_selector.grid_host = host;
    upload_patch_selector.init(columns, rows, numbered, n);

    juce::StringArray bank_names;
    for (int b = 0; b < num_banks; ++b)
        bank_names.add(store->get_bank_name(b));
    for (auto* box : { &bank_selector, &upload_bank_selector })
        fill_selector_grid(*box, 1, num_banks, bank_names);
    if (upload_patch_selector.grid_component().getParentComponent() != host)
        host->addChildComponent(upload_patch_selector.grid_component());

    tablet_button.setButtonText("Patches");

    auto* proc = get_midi_proc();
    store->midi_proc = proc;
    // Without an application or a storage root there is no file location to bind the attributes
    // to, so they are simply marked as loaded.
    if (auto* app = get_app(); app != nullptr && app->get_storage_root().isNotEmpty())
        store->get_attributes().bind(juce::File(app->get_storage_root()), store->get_set_name());
    else
        store->get_attributes().loaded = true;

    preset_listener = listener;
    names_watch.watch(store);
    current_index = noted;
    // With 128 patches per bank, slot 130 gives bank 1. A current index of -1 is raised to 0 and
    // so gives bank 0, and the zero test keeps the division defined.
    current_bank =
        use_banks && presets_per_bank != 0 ? juce::jmax(0, current_index.load()) / presets_per_bank : 0;
    sysex_cat = store->get_sysex_cat();
    part_index = 0;
    // fill_names derives its first slot from this selection, so the bank has to be chosen before
    // set_preset_names runs below.
    if (use_banks)
        bank_selector.setSelectedItemIndex(current_bank, juce::dontSendNotification);

    // The panel hears dirty marks and names from the synth.
    if (proc != nullptr)
    {
        // Registration moves only when the source has changed, and the old source is released
        // first, so the panel is not left listening to two parameter sets at once.
        if (auto* params = proc->get_parameters(); params != params_listened)
        {
            if (params_listened != nullptr)
                params_listened->remove_listener(this);
            params_listened = params;
            if (params != nullptr)
                params->add_listener(this);
        }
        if (auto* sysex = proc->get_sysex_processor(); sysex != sysex_listened)
        {
            if (sysex_listened != nullptr)
                sysex_listened->remove_listener(this);
            sysex_listened = sysex;
            if (sysex != nullptr)
                sysex->add_listener(this);
        }
    }

    perform_layout(-1);
    presets_use_tablet_browser = true;

    if (!options.tuning_mode)
        fill_morph_and_rand(morph_and_rand_labels());

    perform_layout(-1);
    set_preset_names(true);
    if (store->size() == 0)
        return;
    // The noted index can be -1 or lie past the end, in which case no number is shown. Slots count
    // from 0 and the label from 1, so slot 4 reads 5.
    if (juce::isPositiveAndBelow(noted, store->size()))
    {
        patch_number_label.setText(juce::String(noted + 1), juce::dontSendNotification);
        if (const auto* patch = store->get(noted, false, true, true))
            set_current_name(patch->get_name(false, true));
    }
    install_selection_guards();
}

std::pair<int, int> Presets_UI::morph_grid_dims(int n)
{
    return { morph_rules::preset_columns, morph_rules::preset_rows(n) };
}

juce::StringArray Presets_UI::morph_and_rand_labels() const
{
    juce::StringArray labels;
    if (presets == nullptr)
        return labels;
    const auto names = presets->get_plain_names();
    // The name list may be shorter than the store. Missing names become empty text, which keeps
    // one label per slot and the label's position equal to the slot number.
    for (int i = 0; i < presets->size(); ++i)
        labels.add(slot_label(i) + ": " + (i < names.size() ? names[i] : juce::String()));
    return labels;
}

// With keep_choices the two preset selectors of each control only get new texts through
// show_preset_names; otherwise the control's fill_presets is called. A control whose switch is off
// is treated as absent, and without a window or state nothing happens.
void Presets_UI::fill_morph_and_rand(const juce::StringArray& labels, bool keep_choices)
{
    auto* window = get_main_gui();
    if (window == nullptr)
        window = findParentComponentOfClass<MainGUI_Base>();
    auto* state = get_app_state();
    if (window == nullptr || state == nullptr)
        return;
    auto* rand = state->get_switch("has_rand") ? window->rand_controls.get() : nullptr;
    auto* morph = state->get_switch("has_morph") ? window->morph_controls.get() : nullptr;
    if (keep_choices)
    {
        if (rand != nullptr)
            show_preset_names(rand->preset_1, rand->preset_2, labels);
        if (morph != nullptr)
            show_preset_names(morph->preset_1, morph->preset_2, labels);
        return;
    }
    if (rand != nullptr)
        rand->fill_presets(labels, morph_grid_dims(labels.size()).second);
    if (morph != nullptr)
        morph->fill_presets(labels);
}

void Presets_UI::install_selection_guards()
{
    auto watch = alive.watch();
    // The request hands over a continuation that takes the yes or no answer. If the panel has
    // gone, the continuation is dropped uncalled. change_guard is looked up when the request
    // arrives, so a guard replaced later still takes effect.
    auto guard = [this, watch](std::function<void(bool)> k) {
        if (watch.expired())
            return;
        if (change_guard)
            change_guard(std::move(k));
        else
            can_change_preset(std::move(k));
    };
    preset_selector.popup_request = guard;
    bank_selector.popup_request = guard;
}

void Presets_UI::set_preset_names(bool with_slots)
{
    fill_names(with_slots, true);
}

// Relabels the lists after names have changed, in the style last used, without touching the
// current patch name or the morph and random choices.
void Presets_UI::show_slot_names()
{
    fill_names(names_with_slots, false);
    if (!options.tuning_mode)
        fill_morph_and_rand(morph_and_rand_labels(), true);
}

void Presets_UI::fill_names(bool with_slots, bool take_current_name)
{
    // Remembered before the early returns, so later refreshes keep the same label style even if
    // this one had no store to list.
    names_with_slots = with_slots;
    preset_selector.clear(juce::dontSendNotification);
    if (presets == nullptr)
        return;
    const int size = presets->size();
    const int n = use_banks ? juce::jmin(presets_per_bank, size) : size;
    const int first = use_banks ? juce::jmax(0, bank_selector.getSelectedItemIndex()) * presets_per_bank : 0;
    if (n <= 0)
        return;

    // A patch of no slot in the editor keeps its own name.
    if (take_current_name)
    {
        // The lock covers just the read of name_of_slot; the flag then decides for the whole loop
        // whether the current slot's name is taken over.
        const juce::ScopedLock hold(name_lock);
        take_current_name = name_of_slot;
    }
    juce::StringArray entries;
    // The second test handles a last bank that is only partly filled. With 200 slots, 128 per bank
    // and bank 1 chosen, first is 128 and the loop ends after slot 199 with 72 entries.
    for (int i = 0; i < n && first + i < size; ++i)
    {
        const int slot = first + i;
        const auto* patch = presets->get(slot, false, true, true);
        const auto name = patch != nullptr ? patch->get_name(false, true) : juce::String();
        if (slot == current_index && take_current_name)
            set_current_name(name);
        entries.add(with_slots ? slot_label(slot) + ": " + name : name);
    }
    if (auto* proc = get_midi_proc())
        proc->send_osc(true);
    const auto form = layout_state().form;
    if (form != Form::desktop)
        viewer.set_preset_names(true, first);
    const auto [a, b] = name_grid_dims(n, form, options.tuning_mode);
    fill_selector_grid(preset_selector, a, b, entries);
    // Id 0 means no selection in a JUCE combo box. Otherwise the slot is reduced to its position
    // within the bank: slot 130 with 128 per bank selects entry 2. Without banks n is the store
    // size, so the index is unchanged.
    if (current_index == -1)
        preset_selector.setSelectedId(0, juce::dontSendNotification);
    else
        preset_selector.setSelectedItemIndex(current_index % n, juce::dontSendNotification);
}

// An index of -1 stands for the current slot. For any other slot the selected text is left alone
// and the rebuild at the end brings the new name in. With nothing selected the call does nothing.
void Presets_UI::update_preset_name(const juce::String& name, int index, bool)
{
    const int selected = preset_selector.getSelectedItemIndex();
    if (selected < 0)
        return;
    if (index == -1 || index == current_index)
    {
        const auto text = names_with_slots ? slot_label(current_index) + ": " + name : name;
        preset_selector.changeItemText(preset_selector.getItemId(selected), text);
        preset_selector.setText(text, juce::sendNotificationAsync);
    }
    if (mobile())
        viewer.set_preset_names(false, viewer.get_first_slot());
    set_preset_names(names_with_slots);
}

void Presets_UI::sl_set_preset_name(const juce::String& name)
{
    if (!tuning_mode)
        set_current_name(name, false);
}

// Only a panel in tuning mode reacts. The reload is posted as a command first, and the dirty mark
// follows only if it is not already shown.
void Presets_UI::sl_tuning_table_received(int)
{
    if (!tuning_mode)
        return;
    post_command(cmd_reload);
    if (!dirty_shown)
        post_command(cmd_show_dirty);
}
} // namespace nep_gui
