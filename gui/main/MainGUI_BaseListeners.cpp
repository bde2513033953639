// The main window as listener of the patch browser, the MIDI monitor, the parameters and the
// engine, and its maintenance walks over the section panels.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyCombo.h"
#include "gui/widgets/MySlider.h"
#include "midi/db/BrowserDB.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

namespace nep_gui
{
namespace
{
/** The value object that carries a control's value, by the control's kind; null for others. */
juce::Value* control_value(juce::Component* c)
{
    // A labelled control hands out the value of the widget inside it, so a listener hears the
    // inner slider or combo directly. A null control fails each cast and ends at the null result.
    // The pointer leads into the control and is valid only as long as the control is.
    if (auto* s = dynamic_cast<MySlider*>(c))
        return &s->getValueObject();
    if (auto* ls = dynamic_cast<LabelSlider*>(c))
        return &ls->m_slider.getValueObject();
    if (auto* combo = dynamic_cast<MyCombo*>(c))
        return &combo->getSelectedIdAsValue();
    if (auto* b = dynamic_cast<MyTextButton*>(c))
        return &b->getToggleStateValue();
    if (auto* lc = dynamic_cast<LabelMultiCombo*>(c))
        return &lc->m_combo.getSelectedIdAsValue();
    return nullptr;
}
} // namespace

// True means the call has been queued and the caller must return at once. False means the caller
// should carry on itself, because it is already on the message thread or no message manager
// exists. Callers pass a lambda that enters the same method again; on that second entry the thread
// test gives false and the real work runs.
bool MainGUI_Base::post_to_message_thread(std::function<void(MainGUI_Base&)> call)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        return false;
    // A SafePointer turns null when its component is deleted, so a call that is delivered after
    // the window has gone does nothing.
    juce::Component::SafePointer<MainGUI_Base> safe(this);
    juce::MessageManager::callAsync([safe, call = std::move(call)] {
        if (auto* w = safe.getComponent())
            call(*w);
    });
    return true;
}

//==============================================================================================
// Patch browser.

void MainGUI_Base::pb_storage_selection(const nep_app::BrowserDB_Interface::Entry* entry, bool load)
{
    if (entry == nullptr)
        return;
    // Only a load replaces the patch being edited, so only a load passes the guard's question. A
    // plain selection goes straight through with the caller's own entry.
    if (load)
    {
        // The entry is copied: the database may be filled again while the question is open.
        change_patch_guarded([this, picked = *entry] { load_storage_entry(picked, true); });
        return;
    }
    load_storage_entry(*entry, false);
}

// Serves both the selection and the load of a database entry. The database is told in both cases;
// the window's name, dirty state and attributes change only when load is true.
void MainGUI_Base::load_storage_entry(const nep_app::BrowserDB_Interface::Entry& entry_copy, bool load)
{
    const auto* entry = &entry_copy;
    auto* db = browser_db();
    if (db == nullptr)
        return;
    // This call must come before the early return, since a mere selection also has to reach the
    // database. The name it gives back is used only after a load.
    const auto name = db->load_file(entry, load);
    if (!load)
        return;
    show_preset_changed(-1, 0, name, false, false);
    // The database's patch replaces a file's; its attributes are the database's.
    release_held_patch();
    update_dirty_state(true, true);
    presets_ui_set_store_name(name);
    // The database's own category and genre, which its lists filter by.
    show_attributes(entry->custom_category, entry->custom_genre, entry->rating);
}

void MainGUI_Base::pb_user_selection(nep_midi::Preset& patch)
{
    // The user bank lives with the window, which the guard checks.
    change_patch_guarded([this, p = &patch] { load_user_patch(*p); });
}

void MainGUI_Base::load_user_patch(nep_midi::Preset& patch)
{
    // The owner may be something other than a Presets, or null; the cast then gives null and the
    // category below becomes -1.
    auto* set = dynamic_cast<nep_midi::Presets*>(patch.get_owner());
    Patch_Load how;
    // The window shows the change itself, below, with the patch's own name.
    how.window_listens = false;
    // Category and slot matter only when load_patch sends the patch: it passes them on to
    // send_patch_image and otherwise ignores them.
    how.sysex_category = set != nullptr ? set->get_sysex_cat() : -1;
    how.sysex_slot = 0;
    load_patch(patch, how);
    // Must follow load_patch, which was given no listener here, so the window would otherwise keep
    // the previous patch's name.
    show_preset_changed(-1, 0, patch.get_name(false, true), false, true);
    load(patch);
    // A store keeps it under the name shown.
    presets_ui_set_store_name(patch.get_name(false, true));
}

void MainGUI_Base::pb_store_favourite(int slot, bool plugin, nep_midi::Preset* patch)
{
    store_favourite(slot, plugin, patch);
}

// An index of -1 addresses whatever patch is shown; another index counts only if it is the current
// one. With patch 5 shown, updates for 5 and -1 move the list and one for 7 is dropped. The test
// runs on the message thread, so it compares with the patch shown at delivery, not at the time of
// the call.
void MainGUI_Base::pb_category_updated(int index, int value)
{
    if (post_to_message_thread([index, value](MainGUI_Base& w) { w.pb_category_updated(index, value); }))
        return;
    auto* db = browser_db();
    if (status_bar == nullptr || db == nullptr || !db->has_custom_category())
        return;
    if (index == -1 || index == presets_ui_current_index())
        select_item_by_index(status_bar->get_category(), value);
}

void MainGUI_Base::pb_genre_updated(int index, int value)
{
    if (post_to_message_thread([index, value](MainGUI_Base& w) { w.pb_genre_updated(index, value); }))
        return;
    auto* db = browser_db();
    // Without a genre of the database's own the update is dropped, as the list would then not show
    // the database's values.
    if (status_bar == nullptr || db == nullptr || !db->has_custom_genre())
        return;
    if (index == -1 || index == presets_ui_current_index())
        select_item_by_index(status_bar->get_genre(), value);
}

void MainGUI_Base::pb_rating_updated(int index, int value)
{
    if (post_to_message_thread([index, value](MainGUI_Base& w) { w.pb_rating_updated(index, value); }))
        return;
    // Unlike category and genre, a rating needs no database behind it, so only the status bar is
    // tested.
    if (status_bar == nullptr)
        return;
    // The list is selected by position, so the rating is first turned into an index.
    if (index == -1 || index == presets_ui_current_index())
        select_item_by_index(status_bar->get_rating(), index_from_rating(value));
}

void MainGUI_Base::pb_patch_loaded(const juce::String& name)
{
    if (post_to_message_thread([name](MainGUI_Base& w) { w.pb_patch_loaded(name); }))
        return;
    // Runs after the patch has been loaded elsewhere: only the window's state and name are brought
    // up to date here, and no parameter is written.
    update_dirty_state(false, true);
    show_preset_changed(-1, 0, name, false, false);
    // The file view reads into the working patch of the set in use.
    auto* set = presets_in_use();
    // With no set in use, or no working patch in it, nothing is held and the patch held before
    // stays as it was.
    if (auto* patch = set != nullptr ? set->get_temp_preset(0) : nullptr)
        hold_file_patch(*patch);
}

void MainGUI_Base::pb_export_user_bank(const juce::String& name, nep_midi::Presets* bank)
{
    // The window only forwards the request; when the application is not of the expected kind,
    // app_base_of yields null and nothing is exported.
    if (auto* a = nep_audio_app::app_base_of(get_app()))
        a->export_user_bank(name, bank);
}

void MainGUI_Base::pb_preset_renamed(int index, const juce::String& name)
{
    if (post_to_message_thread([index, name](MainGUI_Base& w) { w.pb_preset_renamed(index, name); }))
        return;
    // The lists follow the set's names by themselves; the editor's name follows when the
    // renamed slot is the one it holds.
    show_preset_renamed(presets_ui_sysex_category(), index, name);
}

//==============================================================================================
// MIDI monitor.

void MainGUI_Base::mm_clear()
{
    if (post_to_message_thread([](MainGUI_Base& w) { w.mm_clear(); }))
        return;
    if (auto* engine = get_midi_proc())
    {
        // The engine's list is emptied before the refresh, because the monitor redraws from the
        // engine; the other way round it would still show the old messages.
        engine->get_monitor_messages().clear();
        midi_monitor.refresh(engine);
    }
}

void MainGUI_Base::mm_save()
{
    if (auto* engine = get_midi_proc())
        engine->save_monitored_messages();
}

void MainGUI_Base::mm_fetch()
{
    // Unlike mm_clear, this does not change threads: the request reaches the engine on the
    // caller's thread.
    if (auto* engine = get_midi_proc())
        engine->fetch_full_synth_state(false);
}

void MainGUI_Base::mm_scan()
{
    auto* engine = get_midi_proc();
    // The sysex processor is reached through the engine, so a missing engine gives a null
    // processor and the request is dropped. The other sysex requests below use the same chain.
    if (auto* sysex = engine != nullptr ? engine->get_sysex_processor() : nullptr)
        sysex->do_control_scan(scan_parameter_path);
}

// The engine keeps no switch for comparing received dumps; the monitor's own pause decides.
void MainGUI_Base::mm_diff_sysex(bool on)
{
    if (auto* engine = get_midi_proc())
        engine->sysex_diff = on;
}

void MainGUI_Base::mm_load_sysex(const juce::String& path)
{
    auto* engine = get_midi_proc();
    // The modifier key is read at the moment of the call: Command on macOS, Ctrl elsewhere.
    // Delaying this call would read a later key state.
    if (auto* sysex = engine != nullptr ? engine->get_sysex_processor() : nullptr)
        sysex->load_sysex(path, juce::ModifierKeys::currentModifiers.isCommandDown());
}

void MainGUI_Base::mm_parse_sysex(const juce::String& path)
{
    auto* engine = get_midi_proc();
    if (auto* sysex = engine != nullptr ? engine->get_sysex_processor() : nullptr)
        sysex->parse_sysex(path);
}

void MainGUI_Base::mm_set_save_sysex(bool on)
{
    auto* engine = get_midi_proc();
    if (auto* sysex = engine != nullptr ? engine->get_sysex_processor() : nullptr)
        sysex->save_transfers = on;
}

void MainGUI_Base::mm_send_sysex(const juce::String& path, bool upload)
{
    auto* engine = get_midi_proc();
    auto* sysex = engine != nullptr ? engine->get_sysex_processor() : nullptr;
    // One test covers both a missing engine and a missing processor, before the choice between
    // upload and plain send.
    if (sysex == nullptr)
        return;
    if (upload)
        sysex->upload_sysex(path);
    else
        sysex->send_sysex(path);
}

//==============================================================================================
// Parameters and engine.

void MainGUI_Base::pl_parameter_updated(const nep_app::Parameter_Interface* parameter)
{
    // Null is turned away before the thread change, so a queued call always carries a parameter.
    // Only the pointer is queued, so the parameter must still exist when the message thread gets
    // to it.
    if (parameter == nullptr)
        return;
    if (post_to_message_thread([parameter](MainGUI_Base& w) { w.pl_parameter_updated(parameter); }))
        return;
    const int section = parameter->get_ui_section();
    // A section of -1 belongs to no panel, so there is nothing to tell.
    if (section == -1)
        return;
    const auto* p = dynamic_cast<const nep_midi::Parameter*>(parameter);
    if (p == nullptr)
        return;
    // The first panel with the parameter's section number gets the update and the search ends; a
    // second panel with the same number would hear nothing.
    for (auto* s : m_sections)
        if (s != nullptr && s->m_section == section)
        {
            // The value is read here, at delivery. If a parameter goes from 10 to 20 to 30 before
            // the queue is worked off, each queued call reports 30. The id marks the update as
            // coming from the dirty watch.
            s->parameter_updated(UIComponent_Section::dirty_watch_id, *p, p->get_current_val());
            return;
        }
}

// May be called as often as needed: with an unchanged collection it returns at once. On a change
// the old collection is left before the new one is joined, so the window is never registered with
// two. A null collection leaves it listening to none.
void MainGUI_Base::listen_to_parameters()
{
    auto* params = collection();
    if (params == listened_parameters)
        return;
    stop_listening_to_parameters();
    if (params == nullptr)
        return;
    params->add_listener(this); // a second registration is ignored
    // Remembered so that the later removal goes to the collection that was joined, even if
    // collection() returns another one by then.
    listened_parameters = params;
}

void MainGUI_Base::stop_listening_to_parameters()
{
    // The collection belongs to the application, which outlives its window.
    if (listened_parameters != nullptr)
        listened_parameters->remove_listener(this);
    // Clearing the pointer makes a second stop harmless and lets listen_to_parameters join the
    // same collection again.
    listened_parameters = nullptr;
}

// Follows the same scheme as listen_to_parameters, but registers engine_link instead of the window
// itself. The previous engine must still exist when this runs, because its listener is removed
// here; a null new engine just ends the listening.
void MainGUI_Base::listen_to_engine()
{
    auto* engine = get_midi_proc();
    if (engine == listened_engine)
        return;
    if (listened_engine != nullptr)
        listened_engine->remove_listener(&engine_link);
    listened_engine = engine;
    if (engine != nullptr)
        engine->add_listener(&engine_link);
}

void MainGUI_Base::midi_update_needs_send(bool on)
{
    if (post_to_message_thread([on](MainGUI_Base& w) { w.midi_update_needs_send(on); }))
        return;
    presets_ui_show_needs_send(on);
}

void MainGUI_Base::midi_preset_loaded(nep_midi::Preset& patch, int index, bool send)
{
    // Patches belong to the application's sets, which outlive the window.
    if (post_to_message_thread(
            [&patch, index, send](MainGUI_Base& w) { w.midi_preset_loaded(patch, index, send); }))
        return;
    // Only the part and the send flag come from the engine. Category and slot keep the defaults of
    // Patch_Load.
    Patch_Load how;
    how.part_index = index;
    how.send = send;
    load_patch(patch, how);
}

// The common path for user bank patches and for those the engine reports. The held file patch is
// let go first, then the patch's values go to the parameters, and only then is its image sent if
// asked for.
void MainGUI_Base::load_patch(nep_midi::Preset& patch, const Patch_Load& how)
{
    release_held_patch();
    nep_midi::Preset::LoadGUIOptions o;
    o.part_index = how.part_index;
    // A null listener keeps the patch from reporting back to the window. Callers that show the
    // change themselves ask for this, so that it is not shown twice.
    o.preset_listener = how.window_listens ? this : nullptr;
    o.reset_preset_val = true;
    patch.load_gui(o, false);
    if (how.send)
        send_patch_image(patch, how.sysex_category, how.sysex_slot);
}

// Writes the edited parameters into the working patch of the set in use and sends that patch.
// Without a set or a working patch nothing is sent.
void MainGUI_Base::send_current_preset()
{
    auto* set = presets_in_use();
    auto* patch = set != nullptr ? set->get_temp_preset(0) : nullptr;
    if (patch == nullptr)
        return;
    {
        // The sound goes to the synth, not into a slot: what counts as stored stays.
        const nep_midi::Parameters::Stored_Values kept(collection());
        // The stored values are noted before this call and put back after it, because saving makes
        // the current values count as stored. Without that, an edited sound would look unchanged
        // after merely being sent.
        patch->save_gui(1, false, false);
        kept.restore();
    }
    save(*patch);
    send_patch_image(*patch, -1, -1);
}

// An empty name gives up the custom name and lets the macro go back to a generated one. A typed
// name is kept and flagged as custom.
void MainGUI_Base::vmacro_name_changed(int index, const juce::String& name)
{
    auto* engine = get_midi_proc();
    auto* macro = engine != nullptr ? engine->vmacros.get(index) : nullptr;
    if (macro == nullptr)
        return;
    if (name.isNotEmpty())
    {
        macro->name = name;
        macro->custom_name = true;
    }
    else
        macro->custom_name = false;
    // Has to come after the flag is set, and before the performance view fetches the names again.
    macro->generate_macro_name();
    if (performance_view != nullptr)
        performance_view->set_vmacro_names();
}

// Registers each section that can listen to values on the value of each of its controls. Null
// sections and sections that are no value listeners fail the cast and are skipped, as are controls
// for which control_value knows no value.
void MainGUI_Base::add_value_listeners()
{
    for (auto* s : m_sections)
        if (auto* listener = dynamic_cast<juce::Value::Listener*>(s))
            for (auto* c : s->m_section_controls)
                if (auto* v = control_value(c))
                    v->addListener(listener);
}

// The mirror of add_value_listeners. Both find the values through control_value, so a control kind
// added there is covered on both sides. It must run while the controls still exist and before they
// leave the section's list.
void MainGUI_Base::remove_value_listeners()
{
    for (auto* s : m_sections)
        if (auto* listener = dynamic_cast<juce::Value::Listener*>(s))
            for (auto* c : s->m_section_controls)
                if (auto* v = control_value(c))
                    v->removeListener(listener);
}

void MainGUI_Base::update_dynamic_content()
{
    for (auto* page : synth_mains)
        page->update_dynamic_content();
}

void MainGUI_Base::update_envelope()
{
    for (auto* page : synth_mains)
        page->update_envelope();
}
} // namespace nep_gui
