/*
 * Assembles the application: the constructor makes the patch store, `init_app` builds the
 * parameter collection and the MIDI engine and joins them to the store, and `create_gui` adds the
 * window in two phases. Program changes from the engine reach the store and the window through a
 * link object, which the destructor detaches. Saved plug-in state and bank loads both work in
 * temporary patch 0, so neither may count on its contents lasting. The bank commands open a file
 * chooser and finish in a callback.
 */
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"

#include "derid/DeridAppState.h"
#include "derid/DeridMIDIProcessor.h"
#include "derid/DeridParameters.h"
#include "derid/DeridPatchImage.h"
#include "derid/DeridPreset.h"
#include "derid/DeridZipBank.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/SkinRegistry.h"
#include "midi/db/BrowserDB.h"
#include "midi/files/FileIO.h"
#include "midi/engine/MIDIPort.h"

#include <cstdlib>
#include <ctime>

namespace nep_tv::Derid
{
namespace
{
// Both layouts hold 128 patches a bank: 640 / 5 and 1024 / 8.
constexpr int patches_os1 = 640;
constexpr int banks_os1 = 5;
constexpr int patches_os2 = 1024;
constexpr int banks_os2 = 8;
} // namespace

/** The engine's view of the patch store and the patch list. */
class App::Store_Link : public Patch_Store_Link
{
public:
    explicit Store_Link(App& a) : app(a) {}

    int get_patch_count() const override
    {
        const auto* set = app.get_presets_in_use();
        return set != nullptr ? set->size() : 0;
    }

    int get_current_patch() const override { return app.get_current_preset(); }

    void program_selected(int slot) override
    {
        // The current number changes first, so code reached from the store or the patch list
        // already sees the new slot.
        app.set_current_preset(slot);
        if (auto* set = app.get_presets_in_use())
            set->get(slot, true, false, false);
        // The window's patch list follows the synth's choice, with that slot's attributes.
        if (auto* window = dynamic_cast<MainGUI*>(app.get_main_window()))
            if (auto* panel = window->get_presets_ui())
                panel->set_selected_preset(slot, false, false);
    }

    void load_into_editor(int slot) override
    {
        // A missing store, patch or collection leaves the editor as it is.
        auto* set = app.get_presets_in_use();
        auto* patch = set != nullptr ? set->get(slot, false, true, false) : nullptr;
        if (patch != nullptr && app.get_params() != nullptr)
            app.get_params()->load(*patch, patch_image::image_type, patch_image::image_index, false);
    }

private:
    App& app;
};

App::App(nep_audio_app::AudioProcessor_Base* processor, const juce::String& v)
    : App(processor, v, std::make_unique<AppState>(processor))
{
}

App::App(nep_audio_app::AudioProcessor_Base* processor, const juce::String& v,
         std::unique_ptr<AppState> own_state)
    : nep_audio_app::AudioApp_Base(
          processor, v,
          std::make_unique<Presets>(main_set_name, "Patch", "Patches", patches_os1, 1, banks_os1, -1),
          std::move(own_state))
{
    // The switch can be read only once the base holds the state, so the store starts at 640
    // patches in 5 banks and is resized here to 1024 in 8.
    if (get_switch("os_2.0"))
        presets->set_num(patches_os2, banks_os2, -1);
    separate_patch_files = true;
    nep_gui::register_skins();
}

std::unique_ptr<juce::LookAndFeel> App::create_laf(int)
{
    return std::make_unique<nep_gui::TonvaneLookAndFeel>();
}

App::~App()
{
    // The engine is null if `init_app` has not run. The link must be withdrawn here: `store_link`
    // is destroyed right after this body, before the base class, and the engine would be left with
    // a dangling pointer.
    if (auto* engine = get_derid_midi())
    {
        engine->send_all_notes_off(false);
        engine->set_patch_link(nullptr);
    }
}

MIDIProcessor* App::get_derid_midi() const
{
    return dynamic_cast<MIDIProcessor*>(get_midi_proc());
}

// Called from `init_app` and not from the constructor, where a derived class's override would not
// yet be reached.
std::unique_ptr<Parameters> App::make_parameters()
{
    return std::make_unique<Parameters>();
}

void App::init_app(bool)
{
    auto collection = make_parameters();
    collection->menu_prefix_groups = { "Osc", "Mutant", "Macro", "Filter", "Env", "LFO", "Mod" };
    collection->menu_renames = { "fx:FX" };
    collection->menu_groups.clear();
    collection->menu_nests.clear();
    collection->menu_tree = true;
    collection->macro_count = 8;
    collection->macro_slot_count = 8;
    collection->sysex_midi_bytes = 1;
    collection->set_app_state(app_state.get());
    collection->set_app(this);
    // The edition has one patch image: the walks (copy, paste, init, reset, dirty counts) go
    // over its parameters from the start.
    collection->get_engine_state().current_part = patch_image::image_type;
    collection->get_engine_state().current_instance = patch_image::image_index;
    // The next line moves ownership away and leaves `collection` null, so the later wiring uses
    // this raw pointer.
    auto* p = collection.get();
    set_params(std::move(collection));

    // The constructor tests the same switch for the store size; here it picks the limit, 113 when
    // on and 76 when off.
    const bool os2 = get_switch("os_2.0");
    auto* engine = new MIDIProcessor(this, os2 ? nrpn_msb_limit_os2 : nrpn_msb_limit);
    engine->get_sysex().pad_byte = 0;
    std::srand((unsigned) std::time(nullptr)); // the random arpeggio orders

    set_midi_proc(engine);
    engine->set_main_gui(get_main_gui_interface());
    engine->set_presets(presets.get());
    engine->set_parameters(p, p);
    for (auto* set : { presets.get(), favourites.get(), plugin_favourites.get() })
        if (set != nullptr)
            set->midi_proc = engine;

    // Stores, parameters and window interface are connected by now; wiring that `init` depends on
    // belongs above this call.
    engine->init();
    engine->set_startup_complete();

    if (nep_app::AppState::m_phone || nep_app::AppState::m_tablet)
        engine->get_arp().set_tempo(120);

    if (auto* port = engine->get_port(nep_midi::MIDIProcessor::synth_port))
    {
        port->set_default_channel(1);
        port->set_channel(0, 1, true);
    }
    p->set_midi_processor(engine);

    // The engine follows program changes in the patch list; fetched images go into the store
    // that `set_presets` gave it.
    store_link = std::make_unique<Store_Link>(*this);
    // Set after `init` and `set_startup_complete`, so neither of them can reach the store through
    // this link.
    engine->set_patch_link(store_link.get());

    version = get_app_version();
    complete_synth_setup(true);
    open_initial_midi();
}

void App::complete_synth_setup(bool force)
{
    // The database setting repeats the one in `make_browser_db`, so a database that already exists
    // gets the same values.
    AudioApp_Base::complete_synth_setup(force);
    if (auto* db = get_browser_db(false))
        db->set_custom(false, true);
}

std::unique_ptr<nep_audio_app::BrowserDB> App::make_browser_db()
{
    // The patch factory captures `this`, so the database must not create patches once the
    // application object is gone.
    auto db = AudioApp_Base::make_browser_db();
    // The scan decodes into patches of the edition's own class, so ids hash the edition's images.
    db->set_patch_factory(
        [this] { return std::unique_ptr<nep_midi::Preset>(create_new_preset(-1, "Scan", false)); });
    db->set_custom(false, true);
    db->set_scan_fn(zip_bank::make_scan_fn(*db), "*.derid");
    db->set_load_fn(zip_bank::make_load_fn());
    return db;
}

nep_midi::Preset* App::create_new_preset(int slot, const juce::String& name, bool select)
{
    // The caller owns the returned raw pointer, as the factory in `make_browser_db` does by
    // wrapping it. Without an engine the result is null.
    auto* engine = get_derid_midi();
    if (engine == nullptr)
        return nullptr;

    // The patch takes the layout of the registered image of key 0, but not its parameter
    // maps: those belong to the SysEx processor's copy, and a thousand copies of them would
    // only hold pointers that a rebuild of the collection leaves dangling.
    auto* patch = new Preset(engine, slot, name);
    auto& image = patch->get_sysex_buf();
    image.order_map.clear();
    image.offset_map.clear();
    image.name_map.clear();
    // Selecting also resets the parameter collection to its defaults. The database scan passes
    // false, so the patches it makes do not reset the editor.
    if (select && params != nullptr)
    {
        params->get_engine_state().current_part = patch_image::image_type;
        params->get_engine_state().current_instance = patch_image::image_index;
        params->set_defaults(false, true, juce::dontSendNotification, -1, {});
    }
    return patch;
}

// Restores the saved state into temporary patch 0, encodes it, sends it if asked and shows it in
// the editor. The result reports a successful send, now or earlier, not the restore: with `send`
// false it is false even after a full restore.
bool App::load_plugin_state(bool send)
{
    // A send that succeeded is not repeated, but a call with `send` false restores again each
    // time.
    if (send && plugin_state_loaded)
        return true;

    auto* engine = get_derid_midi();
    if (engine == nullptr)
        return false;
    auto& sysex = engine->get_sysex();
    if (sysex.get_sysex_info(patch_image::image_type, patch_image::image_index) == nullptr)
        return false;

    // Takes the place of absent state, so the attribute reads below give their defaults. It must
    // be a named local because `saved` only refers to it.
    const juce::XmlElement empty("current_state");
    const auto& saved = plugin_state != nullptr ? *plugin_state : empty;

    // Stays -1 when the state names no slot; the current slot is then left alone.
    int number = -1;
    if (saved.hasAttribute("current_preset"))
    {
        number = saved.getIntAttribute("current_preset");
        set_current_preset(number);
    }

    if (params != nullptr)
    {
        params->get_engine_state().current_part = patch_image::image_type;
        params->get_engine_state().current_instance = patch_image::image_index;
    }

    auto* patch = presets != nullptr ? presets->get_temp_preset(0) : nullptr;
    if (patch == nullptr)
        return false;
    patch->restore(saved);
    // A stored name replaces the one left by `restore`; an empty or absent one does not.
    const auto name = saved.getStringAttribute("name");
    if (name.isNotEmpty())
        patch->set_name(name, false);

    engine->add_monitor_message(
        "load_plugin_state: " + juce::String(number) + ", " + patch->get_name(false, true), false, false);

    if (auto* derid_params = dynamic_cast<Parameters*>(params.get()))
    {
        derid_params->set_pre_post_fx_params(patch->get_val("/fx/pre/type", -1, "t"), true, false, -1);
        derid_params->set_pre_post_fx_params(patch->get_val("/fx/post/type", -1, "t"), false, false, -1);
    }

    // Refreshes the SysEx buffer from the restored values. `send_image` reads that buffer, so this
    // must come before the send.
    patch->to_sysex(false, false);

    bool result = false;
    // With `send` false the port is null and the block is skipped without a monitor message.
    if (auto* port = send ? engine->get_port(nep_midi::MIDIProcessor::synth_port) : nullptr)
    {
        if (port->is_output_open())
        {
            result = sysex.send_image(patch_image::image_type, patch_image::image_index,
                                      patch->get_sysex_buf().get_data());
            if (!result)
                engine->add_monitor_message("load_plugin_state: Error sending MIDI", true, true);
        }
        else
        {
            engine->add_monitor_message("load_plugin_state: Not sending MIDI as output port not open", true,
                                        true);
        }
    }

    // The editor is filled whether or not the send worked.
    nep_midi::Preset::LoadGUIOptions options;
    options.part_index = 0;
    options.force_changed = false;
    options.update_now = true;
    options.load_excluded = false;
    options.reset_preset_val = true;
    patch->load_gui(options, false);
    if (params != nullptr)
        params->update_host(false, -1);

    loaded_preset_name = patch->get_name(false, true);
    // After a failed send the flag is false, so the next call with `send` tries again.
    if (send)
        plugin_state_loaded = result;
    return result;
}
} // namespace nep_tv::Derid

namespace nep_tv::Derid
{
void App::create_gui(bool first_phase)
{
    // Repeated calls do nothing: the first phase stops at an existing window, the second at a
    // missing or already initialised one.
    if (first_phase)
    {
        if (get_main_window() != nullptr)
            return;
        own_main_window(std::make_unique<MainGUI>(this, MainGUI::make_options()));
        return;
    }
    // The second phase runs after the stored zoom was restored: the settings page's catch-up
    // may save the settings, the window's zoom among them.
    auto* w = dynamic_cast<MainGUI*>(get_main_window());
    if (w == nullptr || w->is_initialised())
        return;
    w->init(true);
    // The catch-up may save the settings: the window's stored state is read back first, so
    // that the save does not write the window's defaults over it.
    restore_main_props();
    auto* engine = get_derid_midi();
    if (engine != nullptr && !nep_app::AppState::touch_form())
        if (auto* page = w->get_setup_page())
            page->replay_engine_state(*engine);
}
} // namespace nep_tv::Derid

namespace nep_tv::Derid
{
App::Bank_Command App::make_bank_load_command()
{
    // The callback can run after this function has returned, so it captures its values by copy,
    // and the application object must outlive the chooser too. True does not mean that a bank was
    // loaded.
    return [this](nep_midi::Presets* store, int bank) {
        if (store == nullptr)
            return false;
        nep_midi::FileIO::choose_file_to_load(
            bank_load_label, nep_midi::FileIO::make_pattern(bank_extension), true,
            [this, store, bank](juce::InputStream* in, const juce::String& name) {
                if (in == nullptr || name.isEmpty())
                    return;
                auto* scratch = get_presets() != nullptr ? get_presets()->get_temp_preset(0) : nullptr;
                // An absolute name is used as it stands; a relative one such as `a.derid` is
                // looked up in the working directory.
                const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(name);
                // The name refresh is posted only for a result above zero, and the window handles
                // it later from the message loop.
                if (zip_bank::load_or_scan_lib({ scratch, nullptr, this }, false, file, in, -1, store, bank) >
                    0)
                    if (auto* window = get_main_window())
                        window->postCommandMessage(nep_gui::MainGUI_Base::cmd_refresh_patch_names);
            });
        return true;
    };
}

App::Bank_Command App::make_bank_save_command()
{
    return [](nep_midi::Presets* store, int bank) {
        if (store == nullptr)
            return false;
        // The writer is made from the store before a file is chosen, so it refers to the store and
        // bank given at the time of the call.
        nep_midi::FileIO::choose_file_to_save(bank_save_label, bank_extension, true, bank_default_name, {},
                                              zip_bank::make_writer(*store, bank));
        return true;
    };
}
} // namespace nep_tv::Derid
