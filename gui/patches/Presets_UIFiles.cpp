/*
 * Builds the Load and Save menus, decodes the chosen entry and runs the patch, bank or folder
 * operation behind it. Both menus share one set of item ids, and a save flag carried with the
 * choice tells them apart. Loads first ask can_change_preset; single files then pass through one
 * scratch patch, while banks work on the whole preset store. File loads finish in callbacks that
 * check whether the panel still exists before they update the name, the editor, the preset names
 * or the browser. Bank loads and saves both pick their file form in bank_route, so they follow the
 * same rules.
 */
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Presets.h"

// The Load and Save menus and the file operations behind them.
namespace nep_gui
{
using nep_midi::FileIO;

namespace
{
// The bank and folder ids are bases to which a bank index is added, so an index must stay below
// 100 or it would be read as the next range. In the load menu 203 is SysEx bank index 3, and 300
// is the XML folder entry for index 0.
constexpr int id_patch_xml = 1;
constexpr int id_patch_sysex = 2;
constexpr int id_bank_xml = 100;
constexpr int id_bank_sysex = 200;
constexpr int id_folder_xml = 300;
constexpr int id_folder_sysex = 400;

/** Where a bank load or save goes. */
struct Bank_Route
{
    enum Kind
    {
        sysex_bank,
        single_file, // one file into or from the current slot
        xml_bank
    } kind;
    bool with_host = false;    // a SysEx bank the host's own loader or saver may take
    bool as_folder = false;    // a SysEx bank as a folder of files
    bool single_sysex = false; // a single file in SysEx form (else XML)
};

/** SysEx when asked; on a touch screen the viewer's switches may turn it into a SysEx bank or
    one file; otherwise an XML bank. */
Bank_Route bank_route(bool xml, bool folder, bool custom, bool touch, const nep_gui::PresetViewer& viewer)
{
    // A SysEx request stays a SysEx bank whatever the viewer says. The viewer's folder switch can
    // add the folder form on a touch screen but cannot take it away when the caller asked for it.
    if (!xml)
        return { Bank_Route::sysex_bank, custom, folder || (touch && viewer.is_folder()) };
    // On touch an XML request stays an XML bank only if the viewer is set to single, not SysEx and
    // not folder. Not single gives a SysEx bank that bypasses the host's loader or saver. Single
    // with the SysEx or folder switch on gives one file, in SysEx form only if the SysEx switch is
    // on.
    if (touch && (!viewer.is_single() || viewer.is_sysex() || viewer.is_folder()))
    {
        if (!viewer.is_single())
            return { Bank_Route::sysex_bank, false, viewer.is_folder() };
        return { Bank_Route::single_file, false, false, viewer.is_sysex() };
    }
    // The route does not carry the folder argument here; the callers pass their own folder value
    // on to the XML bank functions.
    return { Bank_Route::xml_bank };
}
} // namespace

// Temporary preset 0 serves single loads and saves alike, so each use replaces what the last one
// left in it. The result is null without a preset store, and callers have to test for that.
nep_midi::Preset* Presets_UI::scratch_patch()
{
    return presets != nullptr ? presets->get_temp_preset(0) : nullptr;
}

// Collects the current sound from two sources, this panel's part and then the main window if there
// is one. The name is set last, so the patch leaves with the name shown in the panel.
void Presets_UI::capture_sound(nep_midi::Preset& patch)
{
    patch.save_gui(part_index, false, true);
    if (auto* window = get_main_gui())
        window->save(patch);
    patch.set_name(get_current_name(), false);
}

int Presets_UI::shown_bank()
{
    // A combo box with nothing selected reports index -1, which is raised to 0 so that callers get
    // a usable bank index.
    return use_banks ? juce::jmax(0, bank_selector.getSelectedItemIndex()) : 0;
}

//==============================================================================================
// Menus.

void Presets_UI::add_bank_submenu(juce::PopupMenu& menu, const juce::String& text, int base, bool with_all)
{
    // With fewer than two banks a sub-menu would offer no choice, so one plain item takes the base
    // id and decodes as index 0. This holds even when with_all is set, so no "All" shift applies
    // then.
    if (presets == nullptr || presets->get_num_banks() < 2)
    {
        menu.addItem(base, text, true, false);
        return;
    }
    juce::PopupMenu banks;
    if (with_all)
        banks.addItem(base, "All", true, false);
    // "All" takes the base id itself and pushes the banks up by one: with base 200, "All" is 200
    // and the first bank 201. files_menu_chosen has to undo this shift under the same conditions.
    const int first = base + (with_all ? 1 : 0);
    for (int b = 0; b < presets->get_num_banks(); ++b)
        banks.addItem(first + b, "Bank " + presets->get_bank_name(b), true, false);
    menu.addSubMenu(text, banks);
}

juce::PopupMenu Presets_UI::build_load_menu()
{
    juce::PopupMenu menu;
    const bool tuning = options.tuning_mode;
    if (options.has_load_patch_item)
        menu.addItem(id_patch_xml, tuning ? "Load Table..." : "Load Patch...", true, false);
    // The SysEx entry and the host loader's entry share one id, so only one of them may be in the
    // menu.
    if (options.has_sysex_files)
        menu.addItem(id_patch_sysex, "Load Sysex Patch...", true, false);
    else if (options.custom_patch_loader)
        menu.addItem(id_patch_sysex, options.custom_patch_load_text + "...", true, false);
    // The id comes from the position in the full list, not from the count of items shown. Skipped
    // items therefore leave gaps, and files_menu_chosen can use the offset directly as an index.
    for (size_t i = 0; i < options.load_items.size(); ++i)
        if (options.load_items[i].with_patch_items)
            menu.addItem(extra_item_base + (int) i, options.load_items[i].text, true, false);
    menu.addSeparator();
    add_bank_submenu(menu, tuning ? "Load All Tables..." : "Load Bank...", id_bank_xml, false);
    if (options.has_sysex_files)
        add_bank_submenu(menu, "Load Sysex Bank...", id_bank_sysex, false);
    else if (options.custom_bank_loader)
    {
        // Without the flag the host's loader gets one plain entry, which decodes as bank index 0.
        if (options.custom_bank_load_flag)
            add_bank_submenu(menu, options.custom_bank_load_text + "...", id_bank_sysex, false);
        else
            menu.addItem(id_bank_sysex, options.custom_bank_load_text + "...", true, false);
    }
    menu.addSeparator();
    if (options.has_load_folder_item)
        add_bank_submenu(menu, "Load Folder...", id_folder_xml, false);
    if (options.has_sysex_files)
        add_bank_submenu(menu, "Load Sysex Folder...", id_folder_sysex, false);
    add_extra_items(menu, options.load_items);
    return menu;
}

juce::PopupMenu Presets_UI::build_save_menu()
{
    juce::PopupMenu menu;
    const bool tuning = options.tuning_mode;
    // The host saver's entries use the same ids as the SysEx bank entries and appear only when
    // this is false. files_menu_chosen repeats the condition to know which of the two it is
    // reading, so change both together.
    const bool sysex_banks = options.has_sysex_files && options.has_sysex_bank_save;
    menu.addItem(id_patch_xml, tuning ? "Save Table..." : "Save Patch...", true, false);
    if (options.has_sysex_files)
        menu.addItem(id_patch_sysex, "Save Sysex Patch...", true, false);
    for (size_t i = 0; i < options.save_items.size(); ++i)
        if (options.save_items[i].with_patch_items)
            menu.addItem(extra_item_base + (int) i, options.save_items[i].text, true, false);
    menu.addSeparator();
    add_bank_submenu(menu, tuning ? "Save All Tables..." : "Save Bank...", id_bank_xml, false);
    if (sysex_banks)
        add_bank_submenu(menu, "Save Sysex Bank...", id_bank_sysex, false);
    else if (options.custom_bank_saver)
        add_bank_submenu(menu, options.custom_bank_save_text + "...", id_bank_sysex,
                         options.custom_bank_save_flag);
    menu.addSeparator();
    add_bank_submenu(menu, "Save Folder...", id_folder_xml, false);
    if (sysex_banks)
        add_bank_submenu(menu, "Save Sysex Folder...", id_folder_sysex, false);
    add_extra_items(menu, options.save_items);
    return menu;
}

void Presets_UI::load_popup_menu()
{
    show_files_menu(build_load_menu(), false);
}

void Presets_UI::save_popup_menu()
{
    show_files_menu(build_save_menu(), true);
}

// The callback keeps the save flag because an id alone does not say which menu it came from.
void Presets_UI::show_files_menu(juce::PopupMenu menu, bool save)
{
    show_menu(std::move(menu), [this, save](int id) { files_menu_chosen(id, save); });
}

void Presets_UI::load_menu_chosen(int id)
{
    files_menu_chosen(id, false);
}

void Presets_UI::save_menu_chosen(int id)
{
    files_menu_chosen(id, true);
}

void Presets_UI::files_menu_chosen(int id, bool save)
{
    // JUCE reports 0 when a menu is dismissed without a choice.
    if (id <= 0)
        return;
    const auto bank = [this, save](bool xml, bool folder, int index) {
        if (save)
            process_save_bank(xml, folder, index);
        else
            process_load_bank(xml, folder, index);
    };
    // The ranges are tested from the highest base down, so each test needs only a lower bound.
    // Reordering them would let a low base swallow the ids above it.
    if (id >= extra_item_base)
    {
        const auto& items = save ? options.save_items : options.load_items;
        const auto i = (size_t) (id - extra_item_base);
        if (i < items.size() && items[i].action)
            items[i].action();
    }
    else if (id >= id_folder_sysex)
        bank(false, true, id - id_folder_sysex);
    else if (id >= id_folder_xml)
        bank(true, true, id - id_folder_xml);
    else if (id >= id_bank_sysex)
    {
        // The host saver's "All" entry comes first in its sub-menu and means every bank.
        const bool with_all = save && !(options.has_sysex_files && options.has_sysex_bank_save) &&
                              options.custom_bank_saver && options.custom_bank_save_flag &&
                              presets != nullptr && presets->get_num_banks() >= 2;
        // With the "All" entry present, 200 becomes -1 and 203 becomes bank index 2; without it,
        // 203 is index 3. process_save_bank treats -1 as no particular bank.
        bank(false, false, with_all ? id - id_bank_sysex - 1 : id - id_bank_sysex);
    }
    else if (id >= id_bank_xml)
        bank(true, false, id - id_bank_xml);
    else if (id == id_patch_sysex || id == id_patch_xml)
    {
        if (save)
            process_save_preset(id == id_patch_xml);
        else
            process_load_preset(id == id_patch_xml);
    }
}

//==============================================================================================
// Single patches.

void Presets_UI::apply_loaded_patch(nep_midi::Preset& patch, bool xml)
{
    set_current_name(patch.get_name(false, true), false);
    nep_midi::Preset::LoadGUIOptions o;
    o.part_index = part_index;
    o.preset_listener = preset_listener;
    // True only for XML files, which also get the load_vmacros call below. SysEx files and patches
    // from the host's loader go without both.
    o.load_excluded = xml;
    o.reset_preset_val = true;
    patch.load_gui(o);
    if (xml)
        patch.load_vmacros();
    if (auto* window = get_main_gui())
        window->send_patch_image(patch, -1, -1);
    if (auto* params = parameters())
        params->update_dirty_state(true, nullptr);
    // The sound is the file's, in no slot until the user stores it.
    if (auto* window = get_main_gui(); window != nullptr && !options.tuning_mode)
        window->hold_file_patch(patch);
}

void Presets_UI::process_load_preset(bool xml)
{
    auto watch = alive.watch();
    can_change_preset([this, watch, xml](bool ok) {
        auto* patch = scratch_patch();
        if (!ok || watch.expired() || patch == nullptr)
            return;
        // Makes the completion callback for a file load, with the XML or SysEx treatment fixed in
        // advance. A load that failed or was cancelled arrives as false and leaves the editor
        // untouched.
        auto applied = [this, watch, patch](bool as_xml) {
            return [this, watch, patch, as_xml](bool loaded) {
                if (loaded && !watch.expired())
                    apply_loaded_patch(*patch, as_xml);
            };
        };
        if (!xml && options.custom_patch_loader)
        {
            // The host's loader answers at once, so its patch is applied here rather than in a
            // callback. If it returns false, control drops to the XML file load below.
            if (options.custom_patch_loader(patch))
            {
                apply_loaded_patch(*patch, false);
                return;
            }
        }
        else if (!xml && options.has_sysex_files)
        {
            FileIO::load_single_sysex("syx", patch, true, applied(false));
            return;
        }
        FileIO::load_single("xml", patch, true, applied(true));
    });
}

void Presets_UI::process_save_preset(bool xml)
{
    auto* patch = scratch_patch();
    if (patch == nullptr)
        return;
    capture_sound(*patch);
    patch->set_index(current_index);
    // A SysEx request without SysEx file support is saved as XML.
    if (!xml && options.has_sysex_files)
        FileIO::save_single_sysex("syx", get_midi_proc(), patch, true);
    else
        FileIO::save_single("xml", get_midi_proc(), patch, true);
}

//==============================================================================================
// Banks and folders.

void Presets_UI::refresh_browser(bool browse)
{
    if (!browse)
        return;
    if (auto* window = get_main_gui())
        window->refresh_browsers();
}

// If the store has nothing at current_index, the editor keeps what it shows.
void Presets_UI::apply_current_after_bank_load()
{
    // The held slot may have come with the bank: it is loaded as a selection loads it, so the
    // editor's values, name and marks are that slot's.
    if (presets != nullptr && presets->get(current_index, false, true, false) != nullptr)
        load_preset(current_index, false, false, false);
}

void Presets_UI::process_load_bank(bool xml, bool folder, int bank)
{
    auto* st = state();
    // Read before the question to the user and handed along, so every later step of this load uses
    // the same answer.
    const bool browse = st != nullptr && st->get_switch("has_patch_browse");
    auto watch = alive.watch();
    can_change_preset([this, watch, xml, folder, bank, browse](bool ok) {
        if (ok && !watch.expired())
            load_bank_steps(xml, folder, bank, browse, true, bank);
    });
}

void Presets_UI::load_bank_steps(bool xml, bool folder, int bank, bool browse, bool custom, int custom_bank)
{
    if (presets == nullptr)
        return;
    auto* proc = get_midi_proc();
    auto watch = alive.watch();
    const bool touch = mobile();

    // Completion for SysEx banks: a count of 0 changes neither names nor editor, but the browser
    // is still refreshed if asked.
    auto bank_done = [this, watch, browse](int n) {
        if (watch.expired())
            return;
        if (n != 0)
        {
            set_preset_names(true);
            apply_current_after_bank_load();
        }
        refresh_browser(browse);
    };

    const auto route = bank_route(xml, folder, custom, touch, viewer);
    if (route.kind == Bank_Route::sysex_bank)
    {
        if (route.with_host && options.custom_bank_loader)
        {
            // The host's loader takes no completion callback, so names and browser are refreshed
            // as soon as it returns.
            options.custom_bank_loader(presets, custom_bank);
            set_preset_names(true);
            refresh_browser(browse);
            return;
        }
        FileIO::load_sysex_bank("*.syx", presets, route.as_folder, proc, false, bank, bank_done);
        return;
    }

    if (route.kind == Bank_Route::single_file)
    {
        auto* patch = scratch_patch();
        if (patch == nullptr)
            return;
        auto slot_done = [this, watch, patch, browse](bool loaded) {
            if (!loaded || watch.expired())
                return;
            // The name has to be set before store_preset below, which stores under
            // get_current_name(). Likewise load_gui runs first, so the editor already holds the
            // file's sound when it is stored.
            set_current_name(patch->get_name(false, true));
            nep_midi::Preset::LoadGUIOptions o;
            o.part_index = part_index;
            o.preset_listener = preset_listener;
            o.reset_preset_val = true;
            patch->load_gui(o);
            store_preset(get_current_name(), -1, false);
            if (auto* window = get_main_gui())
                window->send_patch_image(*patch, -1, -1);
            refresh_browser(browse);
        };
        if (route.single_sysex)
            FileIO::load_single_sysex("syx", patch, true, slot_done);
        else
            FileIO::load_single("xml", patch, true, slot_done);
        return;
    }

    FileIO::load_bank(
        "xml", get_app(), presets, folder, true, bank,
        [this, watch, browse](bool loaded) {
            if (!loaded || watch.expired())
                return;
            // Id 0 means no selection in a JUCE combo box. It is cleared silently, so no change
            // callback runs before the names are refilled.
            preset_selector.setSelectedId(0, juce::dontSendNotification);
            set_preset_names(true);
            apply_current_after_bank_load();
            refresh_browser(browse);
        },
        true);
}

void Presets_UI::process_save_bank(bool xml, bool folder, int bank)
{
    // Both stay -1 when banks are not in use or when bank is -1 for "All". Otherwise they mark the
    // bank's slots: with 32 presets per bank, bank 2 gives first 64 and count 32.
    int first = -1, count = -1;
    if (use_banks && bank >= 0)
    {
        first = presets_per_bank * bank;
        count = presets_per_bank;
    }
    save_bank_steps(xml, folder, bank, first, count, true);
}

void Presets_UI::save_bank_steps(bool xml, bool folder, int bank, int first, int count, bool custom)
{
    if (presets == nullptr)
        return;
    auto* proc = get_midi_proc();
    const bool touch = mobile();

    const auto route = bank_route(xml, folder, custom, touch, viewer);
    if (route.kind == Bank_Route::sysex_bank)
    {
        // The host's saver is given the bank index, while the file savers work from the first slot
        // and count.
        if (route.with_host && options.custom_bank_saver)
            options.custom_bank_saver(presets, bank);
        else
            FileIO::save_sysex_bank("syx", presets, route.as_folder, proc, false, first, count);
        return;
    }

    if (route.kind == Bank_Route::single_file)
    {
        auto* patch = scratch_patch();
        if (patch == nullptr)
            return;
        // One file holds the sound as it is in the editor now, not the stored slot, so it is
        // captured into the scratch patch first.
        capture_sound(*patch);
        if (route.single_sysex)
            FileIO::save_single_sysex("syx", proc, patch, true);
        else
            FileIO::save_single("xml", proc, patch, true);
        return;
    }
    FileIO::save_bank("xml", get_app(), presets, folder, true, first, count, {}, true);
}
} // namespace nep_gui
