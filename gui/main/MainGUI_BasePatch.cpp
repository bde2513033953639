// The main window's patch-linked state: XY mapping and attributes of a loaded patch, patch
// notifications, the dirty state and the favourites.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/VMacros.h"
#include "midi/db/BrowserDB.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
namespace
{
/** A parameter's value, else its default, else 0. */
int effective_value(const nep_midi::Parameter& p)
{
    return p.get_current_val();
}
} // namespace

nep_midi::Parameters* MainGUI_Base::collection()
{
    return get_parameters();
}

// Null without an app base, so the attribute handlers further down test the set before they ask it
// for a parameter name.
nep_midi::Presets* MainGUI_Base::presets_in_use()
{
    auto* a = nep_audio_app::app_base_of(get_app());
    return a != nullptr ? a->get_presets_in_use() : nullptr;
}

nep_audio_app::BrowserDB* MainGUI_Base::browser_db()
{
    auto* a = nep_audio_app::app_base_of(get_app());
    return a != nullptr ? a->get_browser_db(false) : nullptr;
}

// -1 when no set is in use. The two notifications below compare their category with this number to
// tell whether they concern the set shown in the window.
int MainGUI_Base::presets_ui_sysex_category() const
{
    auto* a = nep_audio_app::app_base_of(const_cast<MainGUI_Base*>(this)->get_app());
    auto* set = a != nullptr ? a->get_presets_in_use() : nullptr;
    return set != nullptr ? set->get_sysex_cat() : -1;
}

// Must run before build_performance_view(), which passes on plain pointers to both panels made
// here. The window's unique_ptr members own the panels; the sub panel and the performance view
// only borrow them, so neither may be replaced while those still use it.
void MainGUI_Base::build_patch_state_panels()
{
    xy_panel = std::make_unique<XYPanel>();
    xy_panel->listener = this;
    sub_panel.xy_panel = xy_panel.get();
    perform_controls = std::make_unique<PerformControls>("Perform");
    auto* engine = get_midi_proc();
    xy_panel->init(this, engine);
    // With no engine to work from, the controls get the window's own collection, and they get it
    // before init() runs.
    if (engine == nullptr)
        perform_controls->set_parameters(get_parameters());
    perform_controls->frameless = true;
    perform_controls->init(this, engine);
    sub_panel.perform_controls = perform_controls.get();
}

// The factory may return null for a window without this view, so code that uses performance_view
// has to test it.
void MainGUI_Base::build_performance_view()
{
    performance_view.reset(create_performance_view(xy_panel.get(), perform_controls.get(), nullptr, {}, {},
                                                   switch_on("has_vmacro"), 0, false, 0));
    if (performance_view == nullptr)
        return;
    // addChildComponent() leaves the view's visible flag alone, so the new view stays hidden until
    // something shows it.
    addChildComponent(*performance_view);
    performance_view->init(this, get_midi_proc());
    performance_view->set_vmacro_names();
}

// Collects the names of the parameters a pad may be mapped to, in the collection's order, and
// gives them to the panel and its pads. Since stored mappings refer to places in this list, a
// change to the filter or the order moves every mapping that comes after the changed place.
void MainGUI_Base::fill_xy_names()
{
    auto* params = collection();
    if (xy_panel == nullptr || params == nullptr)
        return;
    // Types a pad cannot drive: 16- and 32-bit big-endian numbers, the name, nibble numbers.
    auto drivable = [](int type) {
        using namespace nep_midi::Value_Type;
        return type != u16_be && type != u32_be && type != patch_name && type != nibbles;
    };
    // Stored mappings name positions in this list: the V-Macro positions are in it whether or
    // not their page (built on its first show) has bound them yet.
    const bool vmacro_page_later = vmacros == nullptr && is_initialised() && switch_on("has_vmacro");
    auto bound = [vmacro_page_later](const nep_midi::Parameter& p) {
        // A V-Macro position without a control passes only while the page is still to be built.
        // Once vmacros exists, its real bindings decide.
        return p.control != nullptr || (vmacro_page_later && vmacro_rules::is_position(p));
    };
    juce::StringArray names;
    for (auto& p : params->get_params())
        if (p != nullptr && p->index >= 0 && bound(*p) && p->xy_mappable && drivable(p->value_type))
            names.add(p->get_name());
    xy_panel->names = names;
    // The pads' own lists start with the no_name entry, so each name sits one place later there:
    // names[0] is item 1 and names[4] is item 5.
    auto items = names;
    items.insert(0, xy_rules::no_name);
    for (auto* unit : xy_panel->pads)
        unit->items = items;
}

// The category and genre selectors are touched only where the database has custom lists. Elsewhere
// those choices live in parameters, which update_part() and category_updated() deal with. The
// rating is shown in either case.
void MainGUI_Base::show_attributes(int category, int genre, int rating)
{
    if (status_bar == nullptr)
        return;
    if (auto* db = browser_db())
    {
        // A negative category, the mark of none, is shown as the first item: jmax(-1, 0) gives 0.
        // The genre is treated alike.
        if (db->has_custom_category())
            select_item_by_index(status_bar->get_category(), juce::jmax(category, 0));
        if (db->has_custom_genre())
            select_item_by_index(status_bar->get_genre(), juce::jmax(genre, 0));
    }
    select_item_by_index(status_bar->get_rating(), index_from_rating(rating));
}

//==============================================================================================
// Loading and saving.

void MainGUI_Base::take_patch_xy(const nep_midi::Preset& patch)
{
    if (!switch_on("has_xy") || xy_panel == nullptr)
        return;
    std::copy(patch.get_data().xy.begin(), patch.get_data().xy.end(), xy_panel->patch_slots.begin());
    // Passing the state the panel already has keeps the choice between global and patch mappings
    // across a patch change, while the panel gets to act on the new slots.
    xy_panel->use_global(xy_panel->is_global(), false);
    // The patch's own mapping, as it came.
    for (auto* unit : xy_panel->pads)
        unit->changed = false;
}

bool MainGUI_Base::load(const nep_app::Preset_Interface& patch)
{
    // Comes first because patch_held() prefers held_patch to any slot: an attribute chosen after
    // this load would otherwise still go to the earlier file's patch.
    release_held_patch();
    if (const auto* p = dynamic_cast<const nep_midi::Preset*>(&patch))
        take_patch_xy(*p);
    if (switch_on("has_patch_browse"))
        show_attributes(patch.get_category(false), patch.get_genre(false), patch.get_rating());
    // current_part counts from options.first_part but update_part() counts from 0: with first_part
    // 1, part 3 is passed as 2. A part below first_part is left out.
    if (multi_mode && current_part - options.first_part >= 0)
        update_part(current_part - options.first_part);
    return true;
}

// Makes a patch that came from a file the one being edited, though no slot holds it. Only the
// pointer is kept, so the patch has to stay alive for as long as held_patch refers to it.
void MainGUI_Base::hold_file_patch(nep_midi::Preset& patch)
{
    held_patch = &patch;
    const auto name = patch.get_name(false, true);
    if (status_bar != nullptr)
    {
        // Set without notification, so that listeners of the label do not take this for a rename
        // by the user.
        status_bar->get_name_label().setText(name, juce::dontSendNotification);
        status_bar->use_shown_name = false;
    }
    presets_ui_set_store_name(name);
    take_patch_xy(patch);
    if (switch_on("has_patch_browse"))
        show_attributes(patch.get_category(false), patch.get_genre(false), patch.get_rating());
    // Stored nowhere yet: an unsaved edit, which the Store button shows and the next patch
    // change asks about.
    if (auto* params = collection())
        params->mark_data_edited();
}

// Writes the window's per-patch data into the patch. The XY part needs a nep_midi::Preset and is
// passed over for other types, while motion and sequence are handed on for any patch. The result
// is true in both cases.
bool MainGUI_Base::save(nep_app::Preset_Interface& patch)
{
    auto* p = dynamic_cast<nep_midi::Preset*>(&patch);
    if (switch_on("has_xy") && p != nullptr && xy_panel != nullptr)
    {
        // patch_slots is what gets stored, whichever mapping is in use at the time. With the slots
        // in the patch, the pads no longer count as changed.
        std::copy(xy_panel->patch_slots.begin(), xy_panel->patch_slots.end(), p->get_data().xy.begin());
        for (auto* pad : xy_panel->pads)
            pad->changed = false;
    }
    save_motion(patch);
    save_synth_seq(patch);
    return true;
}

//==============================================================================================
// Notifications.

bool MainGUI_Base::show_preset_changed(int category, int index, const juce::String& name, bool,
                                       bool use_shown_name)
{
    bool result = false;
    if (status_bar != nullptr && (category == -1 || category == presets_ui_sysex_category()))
    {
        status_bar->get_name_label().setText(name, juce::dontSendNotification);
        status_bar->use_shown_name = use_shown_name;
        result = true;
    }
    auto* a = nep_audio_app::app_base_of(get_app());
    auto* store = a != nullptr ? a->get_presets() : nullptr;
    if (store == nullptr)
        return result;

    nep_midi::Preset* patch = nullptr;
    if (index != -1)
    {
        // For the store's current slot the work ends after the name: the mappings, motion and
        // sequence in the window stay as they are.
        if (index == store->get_current())
            return result;
        patch = store->get(index, false, true, true);
    }
    else
    {
        // Temporary preset 0 is the working patch. Without one there is no data to take over, and
        // only the dirty state is brought up to date.
        patch = store->get_temp_preset(0);
        if (patch == nullptr)
        {
            update_dirty_state(true, true);
            return result;
        }
        // The set's working patch (the synth's sound, a file's) is in no slot: it is stored
        // under the name it came with.
        if (result)
            presets_ui_set_store_name(name);
    }
    if (patch != nullptr)
        take_patch_xy(*patch);
    update_dirty_state(true, true);
    if (patch != nullptr)
    {
        // Another patch: edits of the last one's motion lanes and sequence no longer count.
        if (auto* params = get_parameters())
            params->clear_data_edits();
        const auto& o = get_app()->get_options();
        // An app without motion banks or sequencer tracks has a count of 0 here, and that loader
        // is skipped.
        if (o.motion.num_banks != 0)
            load_motion(*patch);
        if (o.synth_seq.track_count != 0)
            load_synth_seq(*patch);
    }
    return result;
}

// A rename counts when the slots agree or either side is unknown. With slot 5 in the editor, index
// 5 and index -1 pass, while 7 is refused. The category has to equal that of the set in use.
bool MainGUI_Base::show_preset_renamed(int category, int index, const juce::String& name)
{
    // Another slot's new name is no name of the patch in the editor.
    const int current = presets_ui_current_index();
    if (status_bar == nullptr || category != presets_ui_sysex_category() ||
        (index != -1 && current != -1 && index != current))
        return false;
    status_bar->get_name_label().setText(name, juce::dontSendNotification);
    status_bar->use_shown_name = false;
    presets_ui_set_store_name(name, true);
    return true;
}

void MainGUI_Base::update_part(int part)
{
    auto* params = collection();
    if (params == nullptr || status_bar == nullptr)
        return;
    // get_instance_param_name() turns the general path and the part into the name of that part's
    // own parameter. If no such parameter exists, the label keeps its text.
    if (auto* name = params->get_param_(params->get_instance_param_name("/patch/name", part)))
        status_bar->get_mode_label().setText("Part: " + name->text_val.get(), juce::dontSendNotification);
    if (auto* category = params->get_param_(params->get_instance_param_name("/patch/category", part)))
        select_item_by_index(status_bar->get_category(), effective_value(*category));
}

//==============================================================================================
// Dirty state.

bool MainGUI_Base::get_dirty_state(bool)
{
    auto* params = collection();
    // The first argument is the notify flag; false makes this a plain question that tells no
    // listener.
    return params != nullptr && params->update_dirty_state(false, nullptr);
}

void MainGUI_Base::show_dirty_state(bool post)
{
    // One edited state: the collection's, which holds the edits of the window's per-patch data
    // (XY mappings, motion lanes, step sequence) beside the values.
    const bool dirty = get_dirty_state(true);
    // Comparing with presets_ui_dirty keeps an unchanged state from being shown again. With post
    // false, nothing is shown at all.
    if (post && dirty != presets_ui_dirty)
        presets_ui_show_dirty(dirty);
}

// Takes the state it is told and does not ask the collection again, unlike show_dirty_state().
void MainGUI_Base::pl_show_dirty(bool dirty, nep_app::Parameter_Interface*)
{
    // A state the window read while a load on another thread was half done (a fetched patch
    // arriving during the start's own load) is replaced by the one the collection tells after it.
    if (dirty != presets_ui_dirty)
        presets_ui_show_dirty(dirty);
    refresh_section_marks(true);
}

// The collection is brought up to date first, because the window's indicator and the section marks
// that follow are drawn from its result.
void MainGUI_Base::update_dirty_state(bool sections, bool notify)
{
    auto* params = collection();
    if (params != nullptr)
        params->update_dirty_state(notify, nullptr);
    show_dirty_state(notify);
    refresh_section_marks(sections);
}

// Goes through the sections, macro and mod strips of each synth page, then the V-Macro page. The
// sections flag is passed down to each item unchanged.
void MainGUI_Base::refresh_section_marks(bool sections)
{
    auto* params = collection();
    auto update_page = [sections](SynthMain_Base& page) {
        for (auto* s : page.sections)
            if (s != nullptr)
                s->update_dirty_state(sections, false);
        // The casts give both strips one pointer type, which the braced list needs to deduce its
        // element type. Either strip may be missing.
        for (auto* strip :
             { static_cast<Section_Strip*>(page.macros.get()), static_cast<Section_Strip*>(page.mods.get()) })
            if (strip != nullptr)
                for (auto* s : strip->items)
                    s->update_dirty_state(sections, false);
        page.refresh_dirty(false);
    };
    if (synth_mains.size() >= 2)
    {
        for (int i = 0; i < synth_mains.size(); ++i)
        {
            // The collection has a single match prefix for all pages, so it is switched before
            // each page is updated: page 0 works with prefix 1, page 1 with prefix 2. A window
            // with one page needs no switching.
            if (params != nullptr)
                params->set_match_prefix(i + 1);
            update_page(*synth_mains[i]);
        }
        // Puts the prefix back for the current part. Otherwise the last page's prefix would stay
        // in force for later matching.
        if (params != nullptr)
            params->set_match_prefix(current_part + 1);
    }
    else if (synth_mains.size() == 1)
        update_page(*synth_mains[0]);
    // The V-Macro page's macros, each with its destination tabs.
    if (vmacros != nullptr)
        for (auto* m : vmacros->macros)
            m->update_dirty_state(sections, false);
}

void MainGUI_Base::clear_dirty(bool notify)
{
    if (auto* params = collection())
        params->update_dirty_state(notify, nullptr);
    update_dirty_state(true, true);
}

//==============================================================================================
// Attributes from the status bar.

nep_midi::Preset* MainGUI_Base::patch_held(nep_midi::Presets* set)
{
    if (held_patch != nullptr)
        return held_patch;
    if (set == nullptr)
        return nullptr;
    // The slot the editor holds, which the set's own current slot need not be.
    const int slot = presets_ui_current_index();
    return slot >= 0 ? set->get(slot, false, true, true) : set->get(false);
}

// A category has two possible homes. With custom categories it is written into the patch itself;
// otherwise it is a parameter of the sound, and set_attribute_parameter() changes it. Without a
// set the name is empty, and that call does nothing.
void MainGUI_Base::category_updated(int index)
{
    auto* set = presets_in_use();
    if (switch_on("has_patch_browse") && browser_db() != nullptr && browser_db()->has_custom_category())
    {
        if (auto* patch = patch_held(set))
            patch->set_category(index, false, true, true);
        return;
    }
    set_attribute_parameter(set != nullptr ? set->get_category_param_name() : juce::String(), index);
}

void MainGUI_Base::set_attribute_parameter(const juce::String& name, int value)
{
    auto* params = collection();
    auto* p = params != nullptr && name.isNotEmpty() ? params->get_param_(name) : nullptr;
    // When set_val() returns false, nothing is sent to the synth.
    if (p == nullptr || !p->set_val(value, true))
        return;
    // A choice on the status bar is an edit like any other: it goes to the synth.
    if (auto* engine = get_midi_proc())
        engine->output_control(*p, true);
}

void MainGUI_Base::genre_updated(int index)
{
    auto* set = presets_in_use();
    if (switch_on("has_patch_browse") && browser_db() != nullptr && browser_db()->has_custom_genre())
    {
        if (auto* patch = patch_held(set))
            patch->set_genre(index, false, true, true);
        return;
    }
    set_attribute_parameter(set != nullptr ? set->get_genre_param_name() : juce::String(), index);
}

// Ratings have no parameter form, so they go straight to the patch. The selector's index is
// converted first, the reverse of index_from_rating() in show_attributes().
void MainGUI_Base::rating_updated(int index)
{
    auto* set = presets_in_use();
    if (auto* patch = patch_held(set))
        patch->set_rating(rating_from_index(index), true);
}

//==============================================================================================
// Favourites.

namespace
{
nep_midi::Presets* favourite_set(nep_app::AudioApp_Interface* a, bool plugin)
{
    auto* base = nep_audio_app::app_base_of(a);
    if (base == nullptr)
        return nullptr;
    return plugin ? base->get_plugin_favourites() : base->get_favourites();
}
} // namespace

// Fills the slot from source when one is given, otherwise from the sound in the window through
// save_gui().
void MainGUI_Base::store_favourite(int slot, bool plugin, nep_midi::Preset* source)
{
    auto* set = favourite_set(get_app(), plugin);
    if (set == nullptr || slot < 0 || slot >= set->size())
        return;
    auto* patch = set->get(slot, true, true, true);
    if (patch == nullptr)
        return;
    if (source != nullptr)
        patch->set(*source, true);
    else
        patch->save_gui(0, false, false);
    // Only the app's own favourites are saved here. app_base_of() needs no test, as
    // favourite_set() could not have returned a set without it.
    if (!plugin)
        nep_audio_app::app_base_of(get_app())->save_favourites();
}

// The slot is not removed, only renamed to empty_name, so the other favourites keep their numbers.
void MainGUI_Base::clear_favourite(int slot, bool plugin)
{
    auto* set = favourite_set(get_app(), plugin);
    if (set == nullptr || slot < 0 || slot >= set->size())
        return;
    if (auto* patch = set->get(slot, true, true, true))
        patch->set_name(nep_midi::Preset::empty_name, false);
    if (!plugin)
        nep_audio_app::app_base_of(get_app())->save_favourites();
}

// Runs a patch change only after the panel agrees to it. The answer can come later, by which time
// the window may be gone; the SafePointer is tested before the change runs, which lets callers
// capture this in it. Without a panel there is nothing to ask, and the change runs at once.
void MainGUI_Base::change_patch_guarded(std::function<void()> change)
{
    auto* panel = get_patch_panel();
    if (panel == nullptr)
        return change();
    juce::Component::SafePointer<MainGUI_Base> safe(this);
    panel->can_change_preset([safe, change](bool ok) {
        if (ok && safe != nullptr)
            change();
    });
}

void MainGUI_Base::favourite_selected(int slot, bool plugin)
{
    auto* set = favourite_set(get_app(), plugin);
    // Tested before the question, so the user is not asked about a slot that has nothing to load.
    if (set == nullptr || slot < 0 || slot >= set->size() || set->get(slot, false, true, true) == nullptr)
        return;
    change_patch_guarded([this, slot, plugin] { load_favourite(slot, plugin); });
}

// Looks the patch up again by slot, since the set may have changed while the question was open.
void MainGUI_Base::load_favourite(int slot, bool plugin)
{
    auto* set = favourite_set(get_app(), plugin);
    auto* patch = set != nullptr ? set->get(slot, false, true, true) : nullptr;
    if (patch == nullptr)
        return;
    load_patch(*patch, {});
    if (auto* params = collection())
        params->update_host(false, -1);
    // Set after load_patch(), so that the favourite's own name stands whatever the load displayed.
    presets_ui_set_preset_name(patch->get_name(false, true));
}
} // namespace nep_gui
