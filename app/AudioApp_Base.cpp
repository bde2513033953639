/*
 * Builds, wires and tears down an application's models: settings files, parameters, patch sets,
 * MIDI engine and skins. init attaches the startup settings, then, in a full run, finds the window
 * bounds, attaches the main settings and ends in complete_synth_setup, which finds the storage
 * folder, rebuilds the parameters, sets up patches and favourites and runs once unless forced. A
 * plug-in holds back its writes to the user's folders from the constructor until
 * release_home_writes, which also does the storage work put off till then. The destructor goes by
 * who points at whom: loaders, window, databases, engine, parameters, patch sets.
 */
#include "app/AudioApp_Base.h"

#include "app/AudioAppState.h"
#include "app/AudioProcessor_Base.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/InitialMIDI.h"
#include "app/MIDIProcessor_Interface.h"
#include "app/Notices.h"
#include "app/SafeFile.h"
#include "app/UpdateCheck.h"
#include "app/UserFolders.h"
#include "midi/db/BrowserDB.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/files/KeptAsideNotice.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/params/PatchAccess.h"
#include "midi/params/UserLayout.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

namespace nep_audio_app
{
juce::Array<nep_app::Skin> AudioApp_Base::m_skins;
int AudioApp_Base::m_plugin_instance_count = 0;

namespace
{
constexpr int properties_save_delay_ms = 3000;
constexpr int loader_stop_ms = 1000;
constexpr const char* favourites_name = "Favourites";
constexpr const char* favourite_word = "Favourite";
constexpr int favourite_slots = 16;
constexpr const char* favourites_file = "favourites.xml";
constexpr const char* storage_write_error_title = "Cannot open for writing";
// The settings live in the settings folder, not here: they are still saved.
constexpr const char* storage_not_saved_text =
    "Patches, favourites and ratings cannot be saved in this session. Settings are saved as usual.";

const struct
{
    const char* name;
    juce::Rectangle<int> bounds;
} simulated_form_bounds[] = {
    { "ipad_sim", { 0, 0, 1024, 768 } },
    { "iphone_sim", { 0, 0, 568, 320 } },
    { "android_pad_sim", { 0, 0, 900, 500 } },
    { "android_phone_sim", { 0, 0, 900, 495 } },
};
} // namespace

AudioApp_Base::AudioApp_Base(AudioProcessor_Base* p, const juce::String& v,
                             std::unique_ptr<nep_app::AppState> own_state)
    : AudioApp_Base(p, v, nullptr, std::move(own_state))
{
}

// Members are initialised in the order the class declares them, not in the order of this list:
// presets must be declared before presets_in_use and preset_loader, which both read presets.get().
// main_presets is empty after the move and is not to be used in the body. With a null main set,
// both get null.
AudioApp_Base::AudioApp_Base(AudioProcessor_Base* p, const juce::String& v,
                             std::unique_ptr<nep_midi::Presets> main_presets,
                             std::unique_ptr<nep_app::AppState> own_state)
    : nep_app::Storage_Base("App_Base"), processor(p), version(v), app_state(std::move(own_state)),
      update_check(std::make_unique<nep_app::UpdateCheck>(*this)), presets(std::move(main_presets)),
      presets_in_use(presets.get()), preset_loader(presets.get()), multi_loader(nullptr)
{
    // The model asks the user through the dialog service in use.
    nep_app::Dialogs::serve_prompts();

    using AS = nep_app::AppState;
    // Without a processor the type is undefined and all four flags come out false. The flags are
    // static, so they hold for the whole process.
    const auto type =
        processor != nullptr ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined;
    AS::m_vst = type == juce::AudioProcessor::wrapperType_VST;
    AS::m_vst3 = type == juce::AudioProcessor::wrapperType_VST3;
    AS::m_au = type == juce::AudioProcessor::wrapperType_AudioUnit;
    AS::m_standalone = type == juce::AudioProcessor::wrapperType_Standalone;

    // The high-resolution timer (62 ms in the standalone form) clocks an attached sequencer;
    // with none attached, as here, it is not started: an idle editor wakes for nothing.

    if (auto* global = AS::m_p_instance)
    {
        // A simulated tablet in phone mode ends as a phone, with m_tablet_as_phone as the sign
        // that the device is a tablet. The tablet switches are tested first, so they win if a
        // phone switch is on too.
        if (global->get_switch("ipad_sim") || global->get_switch("android_pad_sim"))
        {
            AS::m_tablet = true;
            AS::m_phone = false;
            if (global->get_setting_bool("phone_mode", false))
            {
                AS::m_tablet = false;
                AS::m_phone = true;
                AS::m_tablet_as_phone = true;
            }
        }
        else if (global->get_switch("iphone_sim") || global->get_switch("android_phone_sim"))
        {
            AS::m_phone = true;
            AS::m_tablet = false;
        }
    }

    plugin_instance = ++m_plugin_instance_count;

    // A host may make a plug-in only to scan it, so nothing is written to the user's folders yet:
    // the log and both settings files are held until release_home_writes lets all of them go.
    if (AS::m_vst || AS::m_vst3 || AS::m_au)
    {
        home_writes_held = true;
        hold_log();
        startup_properties.hold_writes(true);
        main_properties.hold_writes(true);
    }

    favourites = std::make_unique<nep_midi::Presets>(favourites_name, favourite_word, favourites_name,
                                                     favourite_slots, 1, 1, -1);
    plugin_favourites = std::make_unique<nep_midi::Presets>(favourites_name, favourite_word, favourites_name,
                                                            favourite_slots, 1, 1, -1);

    // A settings write that finds the disk full is told to the user, whichever save made it.
    auto report = [this, token = std::weak_ptr<bool>(alive)](const juce::File& file,
                                                             nep_app::Write_Result why) {
        if (why != nep_app::Write_Result::disk_full)
            return;
        // A write can fail on any thread, but the message belongs on the message thread: from
        // elsewhere it is posted. The token is a weak pointer to alive, which the destructor
        // resets, so a message that arrives later does nothing.
        auto show = [this, token, file, why] {
            if (!token.expired())
                write_failed(file, why, settings_what);
        };
        if (juce::MessageManager::existsAndIsCurrentThread())
            show();
        else
            juce::MessageManager::callAsync(show);
    };
    main_properties.set_on_failure(report);
    startup_properties.set_on_failure(report);
}

AudioApp_Base::~AudioApp_Base()
{
    stopTimer();
    // The first start's slot files: the write under way ends cleanly, the rest wait for the
    // next start.
    initial_slot_files.reset();
    // From here on, calls already posted to the message thread find their token expired and leave
    // this object alone.
    alive.reset();
    // Both are told to stop before either is waited for, so the second winds down during the wait
    // for the first. The wait of -1 ms below has no limit.
    preset_loader.signalThreadShouldExit();
    multi_loader.signalThreadShouldExit();
    // A loader still reading a slot after its time is waited for: the sets go next.
    for (auto* loader : { &preset_loader, &multi_loader })
        if (!loader->waitForThreadToExit(loader_stop_ms))
            loader->waitForThreadToExit(-1);

    // The window's panels reach the model: it goes before the model, once the loaders that
    // may call it have stopped.
    destroy_gui();

    // A scan of the patch databases decodes into the main set's temporary patch, so the
    // databases go before the patch stores.
    multi_browser_db.reset();
    browser_db.reset();

    // The parameters must not be left pointing at the patch sources deleted next.
    if (params != nullptr)
        params->set_patch_sources(nullptr, nullptr);
    patch_set_access.reset();
    patch_database_access.reset();
    // The engine's port tables, macros and modulator slots point at parameters, so it goes before
    // them.
    midi_proc.reset();
    params.reset();
    main_gui = nullptr;
    presets_in_use = nullptr;
    presets.reset();
    multis.reset();
    favourites.reset();
    plugin_favourites.reset();
    update_check.reset();
    app_state.reset();

    m_skins.clear();
    // JUCE would go on using this look for its components; it falls back to its own before the
    // object is deleted. Done only if this instance has one.
    if (laf != nullptr)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    laf.reset();

    // Both destructors write pending changes.
    main_properties.closeFiles();
    startup_properties.closeFiles();

    plugin_state.reset();
    user_layout.reset();
    preset_loader.stopThread(loader_stop_ms);
    multi_loader.stopThread(loader_stop_ms);
}

AudioApp_Base::Skin_Factory& AudioApp_Base::skin_factory()
{
    // Made on the first call, so an edition can assign its factory during static initialisation,
    // whatever the order of the files. An empty factory leaves the skin list empty, and
    // setup_data_access then uses Skin::empty().
    static Skin_Factory factory;
    return factory;
}

nep_midi::MIDIProcessor* AudioApp_Base::get_midi_processor() const
{
    return dynamic_cast<nep_midi::MIDIProcessor*>(midi_proc.get());
}

void AudioApp_Base::set_params(std::unique_ptr<nep_midi::Parameters> collection)
{
    // The previous collection is deleted here, so nothing may still point into it, the engine's
    // tables included.
    params = std::move(collection);
}

void AudioApp_Base::set_presets_in_use(nep_midi::Presets* set)
{
    presets_in_use = set != nullptr ? set : presets.get();
    refresh_patch_sources();
}

nep_midi::Preset* AudioApp_Base::create_new_preset(int, const juce::String&, bool)
{
    return nullptr;
}

nep_midi::Preset* AudioApp_Base::create_new_multi(int index, const juce::String& name, bool set_defaults)
{
    return create_new_preset(index, name, set_defaults);
}

juce::PropertiesFile::Options AudioApp_Base::properties_options(const juce::String& name,
                                                                const juce::String& suffix)
{
    juce::PropertiesFile::Options o;
    o.applicationName = name;
    o.filenameSuffix = suffix;
    // This is a full path, which JUCE takes as it stands, so both files land in the settings
    // folder and not in the platform's default one. Changes are written 3000 ms after the last one
    // made.
    o.folderName = nep_app::UserFolders::settings().getFullPathName();
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = properties_save_delay_ms;
    return o;
}

juce::String AudioApp_Base::get_properties_file_name(bool) const
{
    return app_state != nullptr ? app_state->get_app_name() : juce::String();
}

// A partial run, with full false, attaches the startup settings, makes the user layout and reports
// that the data is ready; window bounds, main settings and synth set-up belong to a full run.
void AudioApp_Base::init(bool full)
{
    auto* global = nep_app::AppState::m_p_instance;
    const bool tvcontrol = global != nullptr && global->get_switch("tvcontrol");

    // True unless the tvcontrol switch is on and the run is partial, the one case that leaves the
    // startup settings unattached.
    if (!(tvcontrol && !full))
    {
        startup_properties.setStorageParameters(
            properties_options(get_properties_file_name(true), startup_suffix));

        juce::PluginHostType host;
        const auto host_text = host.type != juce::PluginHostType::UnknownHost
                                   ? juce::String(host.getHostDescription())
                                   : juce::String("Standalone");

        // Before any settings file is read: what an interrupted write left beside them goes.
        nep_app::Safe_File::remove_stale_temporary_files(nep_app::UserFolders::settings());
        log_msg({}, false, true);
        log_msg("Version: " + get_app_version() + "; " +
                    nep_app::Clock::get().now_time().toString(true, true, true, false) + " - " +
                    get_platform().toUpperCase() + " " + get_platform_version() + " - " + host_text,
                true, false);
        keep_aside_if_unreadable(startup_properties.getStorageParameters().getDefaultFile(), true);
    }

    // Made once: the page panel keeps a reference to it, so a later run leaves it in place.
    if (user_layout == nullptr)
        user_layout = std::make_unique<nep_midi::UserLayout>(app_state.get());

    if (!full)
    {
        data_init_completed();
        return;
    }

    operation_mode = get_startup_property("startup", {});

    bool bounds_set = false;
    // The first form whose switch is on wins, in table order, and its fixed bounds keep
    // find_startup_bounds from asking the real screen.
    for (auto& form : simulated_form_bounds)
    {
        if (app_state->get_switch(form.name))
        {
            nep_app::AppState::m_startup_bounds = form.bounds;
            bounds_set = true;
            break;
        }
    }
    // A plug-in asks for the screen when its window is built: a host's scan makes the instance
    // and drops it, and asking the desktop for its screens takes a while.
    startup_bounds_pending = !bounds_set && !nep_app::AppState::m_phone && !nep_app::AppState::m_tablet;
    if (!nep_app::AppState::plugin_build())
        find_startup_bounds();

    main_properties.setStorageParameters(properties_options(
        ext_app ? "Tonvane-ext-" + juce::String(ext_app_number) : get_properties_file_name(false),
        properties_suffix));
    keep_aside_if_unreadable(main_properties.getStorageParameters().getDefaultFile(), true);
    // A first start has no settings file yet: the display defaults go into the new one, so
    // that the first start looks as every later start does.
    if (!app_state->load_settings(main_properties.getUserSettings()) && !ext_app)
        if (auto* state = dynamic_cast<AppState*>(app_state.get()))
            state->set_display_defaults();

    init_app(true);
    // Unforced, so this does nothing if init_app has already done the set-up.
    complete_synth_setup(false);
}

void AudioApp_Base::find_startup_bounds()
{
    if (!startup_bounds_pending)
        return;
    // Cleared before asking, so the screen is asked once even if there is none; the bounds then
    // stay as they were. A user area 1040 high gives a start height of 1015.
    startup_bounds_pending = false;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        nep_app::AppState::m_startup_bounds = display->userArea.withTrimmedBottom(25);
}

void AudioApp_Base::complete_synth_setup(bool force)
{
    // Lock order: the set-up lock, then the parameter mutex; never the other way round.
    std::lock_guard<std::mutex> lock(setup_lock);
    if (!force && synth_set_up)
        return;

    // The lock is held to the end and a std::mutex is not recursive: no step below may call this
    // method again on the same thread, not even unforced.
    synth_set_up = true;
    // Comes first because it sets storage_root, which the favourites below need. Its own flag
    // makes it run once, so a forced call repeats the other steps but not this one.
    setup_data_access();
    setup_seq_motion();

    {
        std::lock_guard<std::mutex> params_lock(nep_midi::Parameters::m_mutex);
        rebuild_parameter_maps();
    }

    init_presets(false);
    data_init_completed();
    load_start_vmacros();

    if (favourites != nullptr && storage_root.isNotEmpty())
    {
        const auto file = juce::File(storage_root).getChildFile(favourites_file);
        keep_aside_if_unreadable(file, false);
        if (file.existsAsFile())
            nep_midi::FileIO::load_presets(file.getFullPathName(), favourites_name, favourites.get(), false);
        nep_midi::FileIO::note_shared_base(file, *favourites);
    }

    refresh_patch_sources();

    if (processor != nullptr)
        processor->triggerAsyncUpdate();

    if (!ext_app)
        if (auto* engine = get_midi_processor())
            if (auto* sysex = engine->get_sysex_processor())
                sysex->set_fixed_data();
}

// The caller holds Parameters::m_mutex. The Parameter objects are thrown away and made again, so
// whatever refers to one is first saved under a name or as text, or cleared, and then attached to
// the new objects.
void AudioApp_Base::rebuild_parameter_maps()
{
    auto* collection = params.get();
    if (collection == nullptr)
        return;
    auto* engine = get_midi_processor();

    bound_controls.clear();
    // Kept by name path, because indices and addresses do not survive the rebuild.
    for (auto& p : collection->get_params())
        if (p != nullptr && p->control != nullptr)
            bound_controls[p->name_path] = p->control;

    // The ports' lookup tables, the virtual macros and the modulator slots point at the
    // parameters about to go: they are emptied, and the controls, the control port's map and the
    // macros' links are made again after the rebuild (the macros get their destinations from the
    // next patch load, the modulator slots from their page).
    juce::String controller_map;
    if (engine != nullptr)
    {
        controller_map = engine->get_controller_midi_map();
        for (int i = 0; i < engine->get_num_ports(); ++i)
            engine->get_port(i)->clear_controller_tables();
        engine->vmacros.forget_params();
        for (int i = 0; i < nep_midi::MIDIProcessor::num_vmods; ++i)
            if (auto* slot = engine->get_vmod(i))
                slot->destination = nullptr;
    }

    // Empties the lists and maps and resets the index counter.
    collection->clear_parameters();
    collection->set_up_list_1.clear();
    collection->set_up_list_2.clear();

    if (!ext_app)
    {
        collection->init_parameters();
        if (engine != nullptr)
            if (auto* sysex = engine->get_sysex_processor())
                sysex->copy_registration(*collection);

        using AS = nep_app::AppState;
        if (AS::m_vst || AS::m_vst3 || AS::m_au)
        {
            // A host_reserve of 0 stands for 32; another value, say 64, is passed as it is.
            collection->create_host_map(collection->host_reserve != 0 ? collection->host_reserve : 32);
            // The host shows every parameter at its default until a patch is loaded: the
            // parameters hold the same, so that a state saved before then keeps that sound.
            collection->set_defaults(false, false, juce::dontSendNotification, -1, {});
        }

        if (engine != nullptr)
        {
            // A control whose name path no longer exists is left unbound; the others are
            // registered under their parameter's new index.
            for (auto& [name, control] : bound_controls)
                if (auto* p = collection->get_param_(name))
                    engine->register_update(0, p->index, control, -1, false);
            if (controller_map.isNotEmpty())
                engine->restore_controller_midi_map(juce::StringArray::fromTokens(controller_map, ",", {}));
            engine->vmacros.link(*collection);
        }
    }

    // The new objects know nothing of the user's exclusions, so these are applied after each
    // rebuild.
    apply_exclusions();

    // The two lists hold plain pointers into the collection and are valid until the next rebuild.
    // A parameter can be in both; one with dc_flag, an underscore key or may_vary off is in
    // neither.
    for (auto& p : collection->get_params())
    {
        if (p == nullptr || p->dc_flag || p->underscore_key || p->underscore_key2 || !p->may_vary)
            continue;
        if (p->rand_list)
            collection->set_up_list_1.push_back(p.get());
        if (p->morph_list)
            collection->set_up_list_2.push_back(p.get());
    }
}

void AudioApp_Base::load_start_vmacros()
{
    // Patch 0's macro settings hold from the start, whether or not a window is ever built (a
    // plug-in whose editor stays closed).
    auto* set = get_presets_in_use();
    if (set == nullptr || set->size() < 1)
        return;
    if (auto* patch = set->get(0, false, true, true))
        patch->load_vmacros();
    // Turned on after the load, not before, so patch 0's macro settings are in place by then. An
    // empty set returns above and leaves send as it was.
    if (auto* engine = get_midi_processor())
        engine->vmacros.send = true;
}

void AudioApp_Base::apply_exclusions()
{
    auto* collection = params.get();
    if (collection == nullptr || app_state == nullptr)
        return;

    const int count = collection->get_num_params();
    auto exclude = [&](const char* key, bool nep_midi::Parameter::*flag) {
        if (!app_state->has_setting(key))
            return;
        const auto text = app_state->get_setting(key, juce::String(), false);
        for (const auto& token : juce::StringArray::fromTokens(text, ",", {}))
        {
            // A token that is no number reads 0.
            const int index = token.trim().getIntValue();
            // With 200 parameters, "3,500" clears the flag of number 3 and skips 500. Flags are
            // only cleared here: taking a number off the list has no effect until a rebuild makes
            // new parameters.
            if (index >= 0 && index < count)
                collection->get_param(index)->*flag = false;
        }
    };
    exclude("exclude_rand", &nep_midi::Parameter::may_randomise);
    exclude("exclude_morph", &nep_midi::Parameter::may_morph);

    auto sections = [&](const char* key, std::vector<bool>& flags) {
        if (!app_state->has_setting(key))
            return;
        std::vector<bool> read;
        for (const auto& token :
             juce::StringArray::fromTokens(app_state->get_setting(key, juce::String(), false), ",", {}))
            read.push_back(token == "1");
        // A short list is filled up with off: "1,0,1" for five sections gives on, off, on, off,
        // off. A longer one is kept whole. The test is for exactly "1", so " 1" is off.
        while (read.size() < flags.size())
            read.push_back(false);
        flags = std::move(read);
    };
    sections("rand_sections", collection->rand_sections);
    sections("morph_sections", collection->morph_sections);
}

void AudioApp_Base::save_favourites()
{
    if (favourites == nullptr || storage_root.isEmpty())
        return;
    // Ends a plug-in's hold on writing. On the message thread this happens at once, and a missing
    // storage folder is made before the file goes into it.
    release_home_writes();
    const auto file = juce::File(storage_root).getChildFile(favourites_file);
    // Another window or plug-in instance may have stored favourites meanwhile: they stay.
    using nep_midi::FileIO;
    if (const auto result = FileIO::save_shared_set(file, favourites_name, *favourites);
        result != FileIO::WriteResult::written)
        FileIO::show_failure(FileIO::write_failure_title(result),
                             FileIO::write_failure_text(result, file, "the favourites"));
}

void AudioApp_Base::keep_aside_if_unreadable(const juce::File& file, bool settings)
{
    if (nep_midi::FileIO::keep_aside_if_unreadable(file,
                                                   [this](const juce::String& line) { log_msg(line); }) &&
        settings)
        nep_midi::Kept_Aside_Notice::note(nep_midi::Kept_Aside_Notice::Kind::settings, file.getFileName());
}

void AudioApp_Base::remove_interrupted_writes()
{
    // Every folder the program writes into by itself: the maker's folder, the storage folder and
    // its own folders (slots, user banks). The documents folder above them is other programs'
    // too, whose writes under way hold no lock. Other instances' writes under way keep their
    // files.
    juce::Array<juce::File> folders{ nep_app::UserFolders::maker_folder() };
    const juce::File root(storage_root);
    // Only direct subfolders are taken, not deeper ones. A storage folder that does not exist yet
    // leaves just the maker's folder.
    if (root.isDirectory())
    {
        folders.add(root);
        for (const auto& entry : juce::RangedDirectoryIterator(root, false, "*", juce::File::findDirectories))
            folders.add(entry.getFile());
    }
    for (const auto& folder : folders)
        nep_app::Safe_File::remove_stale_temporary_files(folder);
}

void AudioApp_Base::check_storage_writable()
{
    const juce::File root(storage_root);
    // The check makes the folder if it is missing. isDirectory is asked again afterwards, so
    // success needs a real folder and write access to it.
    if ((root.isDirectory() || root.createDirectory().wasOk()) && root.isDirectory() && root.hasWriteAccess())
        return;
    storage_read_only = true;
    log_msg("Cannot write to " + storage_root +
            ": patches, favourites and ratings are not saved in this session");
    nep_app::Notices::show(nep_app::Notices::Order::in_turn, nep_app::Dialogs::Icon::warning,
                           storage_write_error_title, storage_root + "\n\n" + storage_not_saved_text);
}

void AudioApp_Base::release_home_writes()
{
    if (!home_writes_held)
        return;
    // Off the message thread the release is only posted: the caller goes on at once while writes
    // are still held.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        std::weak_ptr<bool> token = alive;
        juce::MessageManager::callAsync([this, token] {
            if (!token.expired())
                release_home_writes();
        });
        return;
    }
    home_writes_held = false;
    release_log();
    startup_properties.hold_writes(false);
    main_properties.hold_writes(false);
    // With the data not set up yet there is nothing to check: setup_data_access sees the flag
    // cleared above and does the check and the clean-up itself.
    if (storage_root.isEmpty() || !data_access_set_up)
        return;

    check_storage_writable();
    remove_interrupted_writes();
    if (storage_read_only)
        return;
    const juce::File root(storage_root);
    if (auto* set = presets.get())
    {
        const auto folder = root.getChildFile(set->folder_word);
        // No folder means a first start, and the first-start files are written; an existing folder
        // gets only the missing ones, and only if slot_files_pending asks for them.
        if (!folder.isDirectory())
        {
            write_first_start_files(*set);
            // Read from their files from now on, as at every later start.
            if (set->slot_files && data_initialised && get_switch("new_auto_save"))
                set->set_slot_folder(folder);
        }
        else if (slot_files_pending)
        {
            create_missing_slot_files(*set);
        }
        slot_files_pending = false;
    }
    if (auto* set = multis.get(); set != nullptr && !root.getChildFile(set->folder_word).isDirectory())
        save_presets(set);
}

void AudioApp_Base::setup_data_access()
{
    if (data_access_set_up)
        return;

    auto root = nep_app::UserFolders::maker_folder().getChildFile(get_properties_file_name(false));
    storage_root = root.getFullPathName();
    // A plug-in that still holds its writes puts both steps off to release_home_writes.
    if (!home_writes_held)
    {
        check_storage_writable();
        remove_interrupted_writes();
    }
    storage_root_set();
    // The user's own patch and bank files start next to the program's.
    nep_midi::FileIO::set_documents_folder(root);

    // Needs the settings loaded and the sections created: with no file attached nothing is read,
    // and keys of missing slots are dropped.
    if (auto* state = dynamic_cast<AppState*>(app_state.get()))
        state->read_section_values();

    auto* engine = get_midi_processor();
    if (engine != nullptr && app_state->has_setting("midi_chs_0"))
    {
        if (auto* port = engine->get_port(nep_midi::MIDIProcessor::synth_port))
        {
            const auto tokens = juce::StringArray::fromTokens(
                app_state->get_setting("midi_chs_0", juce::String(), false), ";", {});
            // "1;;5" sets part 0 to channel 1 and part 2 to 5 and leaves part 1 alone; entries
            // beyond the highest part are ignored.
            for (int k = 0; k < tokens.size() && k <= port->get_highest_part(); ++k)
                if (tokens[k].isNotEmpty())
                    port->set_channel(k, tokens[k].getIntValue(), true);
        }
    }

    // The list is shared by all instances, so only one that finds it empty fills it.
    if (m_skins.isEmpty())
    {
        using AS = nep_app::AppState;
        const int corner =
            app_state->get_setting("button_corner_size", juce::String("0"), false).getIntValue();
        if (auto& factory = skin_factory())
            factory(m_skins, AS::m_vst || AS::m_vst3 || AS::m_au, corner);
    }
    if (m_skins.isEmpty())
        nep_app::AppState::m_current_skin = nep_app::Skin::empty();
    else
        nep_app::AppState::m_current_skin = m_skins.getReference(0);

    if (!ext_app && engine != nullptr)
    {
        auto* props = get_main_properties();
        // Stored engine settings count only if midi_sets_dirty is there and is not -1. Otherwise
        // the skin named in the engine's settings replaces the first skin chosen above, provided
        // there are skins; a number that matches none of them gives the empty skin.
        if (props != nullptr && props->containsKey("midi_sets_dirty") &&
            props->getIntValue("midi_sets_dirty") != -1)
            engine->restore(*props); // the main window's own properties join here once it exists
        else if (!m_skins.isEmpty())
            nep_app::AppState::m_current_skin = get_skin(engine->get_settings().skin); // a first start
    }

    data_access_set_up = true;
}

juce::String AudioApp_Base::get_startup_property(const juce::String& key, const juce::String& def)
{
    return App_Base::get_startup_property(key, def);
}

void AudioApp_Base::set_startup_property(const juce::String& key, const juce::String& value, bool)
{
    App_Base::set_startup_property(key, value, true);
}

void AudioApp_Base::set_startup_property(const juce::String& key, int value, bool)
{
    // Numbers are stored as text, and the flag is ignored: true goes to the base class in both
    // overloads.
    App_Base::set_startup_property(key, juce::String(value), true);
}

void AudioApp_Base::add_skin(const nep_app::Skin& skin)
{
    m_skins.add(skin);
}

nep_app::Skin AudioApp_Base::get_skin(int id) const
{
    for (auto& s : m_skins)
        if (s.id == id)
            return s;
    return nep_app::Skin::empty();
}

juce::var AudioApp_Base::get_setting(const juce::String& key, bool unused) const
{
    return app_state->get_setting(key, unused);
}

juce::var AudioApp_Base::get_setting_with_default(const juce::String& key, const juce::var& def,
                                                  bool unused) const
{
    return app_state->get_setting_with_default(key, def, unused);
}

juce::var AudioApp_Base::get_setting(const juce::String& key, const juce::var& def) const
{
    // def is for keys that has_setting does not know; a known key gives its own value, whatever
    // that is.
    if (!app_state->has_setting(key))
        return def;
    return app_state->get_setting(key, false);
}

juce::String AudioApp_Base::get_setting(const juce::String& key, const juce::String& def, bool unused) const
{
    return app_state->get_setting(key, def, unused);
}

bool AudioApp_Base::get_switch(const juce::String& name) const
{
    return app_state->get_switch(name);
}

bool AudioApp_Base::has_plugin_loaded_state(bool clear)
{
    // With clear set, a loaded state is reported once: the call that returns true also resets the
    // flag.
    const bool loaded = plugin_state_loaded;
    if (clear)
        plugin_state_loaded = false;
    return loaded;
}

void AudioApp_Base::updateHostDisplay()
{
    // The application can run without a processor. The forwarding methods from here on then do
    // nothing or answer with 0 or null.
    if (processor != nullptr)
        processor->updateHostDisplay();
}

void AudioApp_Base::addParameter(juce::AudioProcessorParameter* parameter)
{
    if (processor != nullptr)
        processor->addParameter(parameter);
}

int AudioApp_Base::get_num_parameters()
{
    return processor != nullptr ? processor->getParameters().size() : 0;
}

void AudioApp_Base::add_msg_to_host_output(const juce::MidiMessage& message)
{
    if (processor != nullptr)
        processor->add_to_host_output(message);
}

int AudioApp_Base::get_current_preset() const
{
    return processor != nullptr ? processor->getCurrentProgram() : 0;
}

void AudioApp_Base::set_current_preset(int n)
{
    if (processor != nullptr)
        processor->set_current_program(n);
}

juce::AudioProcessorEditor* AudioApp_Base::getActiveEditor()
{
    return processor != nullptr ? processor->getActiveEditor() : nullptr;
}

void AudioApp_Base::show_tvcontrol_menu()
{
    if (processor != nullptr)
        processor->triggerAsyncUpdate();
}

void AudioApp_Base::complete_init()
{
    if (processor != nullptr)
        processor->triggerAsyncUpdate();
}

bool AudioApp_Base::show_midi_monitor(bool consult_setting) const
{
    using AS = nep_app::AppState;
    // On a phone or tablet the testflight switch alone decides; beta state and setting do not
    // count. Elsewhere a beta always shows the monitor, and the setting adds to it only if
    // consult_setting is true.
    if (AS::m_phone || AS::m_tablet)
        return get_switch("testflight");
    const bool beta = AS::m_beta_version != 0;
    if (!consult_setting)
        return beta;
    return beta || app_state->get_setting_bool("show_midi_monitor", false);
}

juce::String AudioApp_Base::get_app_version() const
{
    using AS = nep_app::AppState;
    const auto* global = AS::m_p_instance;
    juce::String suffix = global != nullptr ? global->get_version_suffix() : juce::String();
    // The suffix is left off for screenshots, and on phones and tablets unless testflight is on.
    if (get_switch("do_screenshots") || ((AS::m_phone || AS::m_tablet) && !get_switch("testflight")))
        suffix.clear();
    return version + suffix;
}

void AudioApp_Base::check_for_update(bool manual, bool dry_run)
{
    update_check->check(manual, dry_run);
}

void AudioApp_Base::check_for_update_in_background(bool manual, bool dry_run)
{
    update_check->check_in_background(manual, dry_run);
}

int AudioApp_Base::get_int_update_ver() const
{
    return update_check->get_update_version();
}

juce::String AudioApp_Base::get_update_ver() const
{
    return update_check->get_update_version_text();
}
bool AudioApp_Base::open_initial_midi(bool, bool, bool, bool)
{
    auto* engine = dynamic_cast<nep_midi::MIDIProcessor*>(midi_proc.get());
    if (engine == nullptr)
        return false;

    InitialMIDIConfig config;
    // The names and suffixes come from this namespace's AppState; with another state type they
    // keep the defaults of InitialMIDIConfig.
    if (auto* state = dynamic_cast<AppState*>(app_state.get()))
    {
        config.default_names = state->get_device_port_names();
        config.input_suffix = state->get_device_input_suffix();
        config.output_suffix = state->get_device_output_suffix();
    }
    config.connect_midi_to_max = get_switch("connect_midi_to_max");
    config.control_input = get_switch("has_vmacro") || get_switch("has_midi_learn");
    config.verbose =
        app_state->get_setting_bool("log_port_scan", false) || nep_app::AppState::m_beta_version != 0;
    // The namespace picks the free function; the bare name would find this method instead.
    return nep_audio_app::open_initial_midi(*engine, config);
}
} // namespace nep_audio_app
