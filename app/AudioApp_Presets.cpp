#include "app/AudioApp_Base.h"

#include "app/AppState.h"
#include "midi/db/BrowserDB.h"
#include "midi/files/FileIO.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/PresetPatchAccess.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

// The patch stores at start-up: init patches, first-start slot files, the patch databases, the
// auto-save restore and the background load of every slot.
namespace nep_audio_app
{
namespace
{
constexpr int debug_init_patch_limit = 128;
constexpr const char* empty_slot_name = "<Empty>";
constexpr const char* multi_folder = "multis";
} // namespace

void AudioApp_Base::init_presets(bool set_defaults)
{
    const auto root = juce::File(storage_root);

    if (auto* set = presets.get())
    {
        const int n = get_switch("debug_limit_init_patches") ? debug_init_patch_limit : set->get_max_size();
        set->clear_slots();
        set->set_temp_preset(0, create_new_preset(0, "Temp Patch 1", set_defaults));
        set->set_temp_preset(1, create_new_preset(0, "Temp Patch 2", set_defaults));
        for (int i = 0; i < n; ++i)
            if (auto* patch = create_new_preset(i, "Init P" + juce::String(i + 1), set_defaults))
                set->add(patch, set_defaults);

        // A plug-in not used yet writes nothing: its library is made once it is.
        if (storage_root.isNotEmpty() && !root.getChildFile(set->folder_word).isDirectory() &&
            !home_writes_held)
            write_first_start_files(*set);
    }

    if (auto* set = multis.get())
    {
        set->folder_word = multi_folder;
        set->set_slot_folder(root.getChildFile(multi_folder));
        set->clear_slots();
        set->set_temp_preset(0, create_new_multi(0, "Temp Multi", set_defaults));
        for (int i = 0; i < set->get_max_size(); ++i)
        {
            if (auto* multi = create_new_multi(i, "Init M" + juce::String(i + 1), set_defaults))
            {
                multi->set_val("/t1/patch/name", juce::String("Init"), false, false);
                multi->set_val("/t2/patch/name", juce::String("Init"), false, false);
                set->add(multi, set_defaults);
            }
        }
        if (storage_root.isNotEmpty() && !root.getChildFile(multi_folder).isDirectory() && !home_writes_held)
            save_presets(set);
        multis_initialised = true;
    }

    // The database loads into the set's temporary patch 0: made anew whenever that patch is.
    const bool no_db = browser_db == nullptr;
    if (get_switch("has_patch_browse") && presets != nullptr &&
        (no_db || browser_db->get_scratch() != presets->get_temp_preset(0)))
    {
        browser_db = make_browser_db();
        browser_db->load();
    }
    if (get_switch("has_patch_browse") && no_db && presets != nullptr)
    {
        if (multis_initialised && multis != nullptr)
        {
            multi_browser_db =
                std::make_unique<BrowserDB>(*this, multis->get_temp_preset(0), "multi_browserdb", "multi_db");
            multi_browser_db->load();
        }
    }

    if (!nep_app::AppState::m_phone && !nep_app::AppState::m_tablet)
    {
        for (auto* set : { favourites.get(), plugin_favourites.get() })
        {
            if (set == nullptr)
                continue;
            set->clear_slots();
            for (int i = 0; i < set->get_max_size(); ++i)
                if (auto* patch = create_new_preset(i, empty_slot_name, set_defaults))
                    set->add(patch, set_defaults);
        }
    }
}

std::unique_ptr<BrowserDB> AudioApp_Base::make_browser_db()
{
    return std::make_unique<BrowserDB>(*this, presets->get_temp_preset(0), "browserdb", "db");
}

void AudioApp_Base::data_init_completed()
{
    if (data_initialised)
        return;

    const auto* global = nep_app::AppState::m_p_instance;
    const bool skip = global != nullptr && global->get_switch("startup_skip_load_auto_save");
    const auto root = juce::File(storage_root);
    const auto auto_save = root.getChildFile(auto_save_file);

    // The editor works on the patch image (part 1, instance 0) whichever way the patches come:
    // the collection's dirty state counts the parameters of that part.
    if (auto* engine = get_midi_processor())
        if (engine->get_sysex_processor() != nullptr && params != nullptr)
        {
            params->get_engine_state().current_part = 1;
            params->get_engine_state().current_instance = 0;
        }

    // A first start of a plug-in not used yet: the library is made once it is, and its slots
    // are the init patches in memory until then.
    const bool library_waits = home_writes_held && presets != nullptr && storage_root.isNotEmpty() &&
                               !root.getChildFile(presets->folder_word).isDirectory();

    if (skip)
    {
        init_presets(true);
    }
    else if (library_waits)
    {
        // The init patches made a moment ago are the slots, as at any first start.
    }
    else if (presets != nullptr && get_switch("new_auto_save") && storage_root.isNotEmpty() &&
             root.getChildFile(presets->folder_word).isDirectory())
    {
        const auto folder = root.getChildFile(presets->folder_word);
        if (presets->slot_files)
        {
            // Each slot is read from its own file when first fetched; a start that was ended
            // early may have left slots without one.
            presets->set_slot_folder(folder);
            create_missing_slot_files(*presets);
        }
        else
        {
            const auto prefix = presets->get_patch_name() + "_";
            for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.xml"))
            {
                const auto name = file.getFileName();
                if (!name.startsWith(prefix))
                    continue;
                // Leading digits after the prefix, 0 when there are none.
                const int index = name.substring(prefix.length()).getIntValue();
                if (index < 0 || index >= presets->size())
                    continue;
                if (auto* patch = presets->get(index, false, true, true))
                    nep_midi::FileIO::load_single(file, patch, true);
            }
        }
    }
    else if (storage_root.isNotEmpty() && auto_save.existsAsFile())
    {
        nep_midi::FileIO::load_all(auto_save.getFullPathName(), this, false, false, [](bool) {});
    }
    else if (!storage_read_only)
    {
        init_presets(true);
    }
    // Storage that cannot be written has no slot folder at any start: the init patches made a
    // moment ago stay, as on a first start, instead of a second set being built.

    if (auto* engine = get_midi_processor())
        engine->route_midi_clock_out = app_state->get_setting_bool("route_midi_clock_out", false);

    data_initialised = true;
}

void AudioApp_Base::load_presets_in_bg(bool with_browser)
{
    if (presets == nullptr)
        return;

    // The completion may only be replaced while the thread is not running.
    preset_loader.stopThread(-1);
    if (with_browser)
        preset_loader.set_completion([this] { enable_browser(); });
    else
        preset_loader.set_completion([] {});
    preset_loader.startThread();
}
} // namespace nep_audio_app

namespace nep_audio_app
{
namespace
{
/** The application's patch database as randomise reads it; asks the application each time,
    since the database is replaced when the patch data is initialised again. */
class App_Database_Access : public nep_midi::Patch_Database_Access
{
public:
    explicit App_Database_Access(AudioApp_Base& a) : app(a) {}

    int size() const override
    {
        const auto* db = app.get_browser_db();
        return db != nullptr ? db->size() : 0;
    }

    std::shared_ptr<nep_midi::Patch_Access> load_random_preset() const override
    {
        const auto* db = app.get_browser_db();
        auto* patch = db != nullptr ? dynamic_cast<nep_midi::Preset*>(db->load_random_preset()) : nullptr;
        if (patch == nullptr)
            return {};
        return std::make_shared<nep_midi::Preset_Patch_Access>(*patch);
    }

private:
    AudioApp_Base& app;
};
} // namespace

void AudioApp_Base::refresh_patch_sources()
{
    if (params == nullptr)
        return;
    patch_set_access = presets_in_use != nullptr
                           ? std::make_unique<nep_midi::Presets_Patch_Set_Access>(*presets_in_use)
                           : nullptr;
    if (patch_database_access == nullptr)
        patch_database_access = std::make_unique<App_Database_Access>(*this);
    params->set_patch_sources(patch_set_access.get(), patch_database_access.get());
    if (presets != nullptr)
        presets->attach_loaded_values(*params);
}
} // namespace nep_audio_app
