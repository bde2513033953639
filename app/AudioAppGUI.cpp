// GUI creation: the look-and-feel, the edition's main window and its start-up command.
#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "app/MainGUI_Interface.h"
#include "app/SkinRenderer.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "midi/patches/Tuning.h"
#include "midi/sysex/SysexProcessor.h"

#include <cmath>

namespace nep_audio_app
{
namespace
{
constexpr int start_up_command = -100;
// Posted in place of the start-up command when a plug-in's window already existed.
constexpr int host_values_command = -106;
// Both the port's index in the engine and the number at the end of its setting keys, as in
// "midi_port_2".
constexpr int controller_port = 2;
constexpr int route_in_port = 5;
constexpr int route_out_port = 6;
constexpr const char* route_in_name = "IAC Driver tonvaneroutein";
constexpr const char* route_out_name = "IAC Driver tonvanerouteout";
constexpr const char* no_port = "[None]";

} // namespace

float AudioApp_Base::read_zoom(const juce::String& text, float fallback)
{
    constexpr double min_zoom = 0.5;
    constexpr double max_zoom = 1.5;
    const auto trimmed = text.trim();
    const double v = trimmed.getDoubleValue();
    // A NaN compares false with both limits and would pass through jlimit unchanged, so it is
    // caught here. Finite values are clamped: "0.2" gives 0.5, "1.25" stays and "2" gives 1.5.
    if (trimmed.isEmpty() || !std::isfinite(v))
        return fallback;
    return (float) juce::jlimit(min_zoom, max_zoom, v);
}

juce::String AudioApp_Base::zoom_key()
{
    // Each plug-in format keeps its own zoom: "zoom_vst3" for VST3, plain "zoom_" when no format
    // flag is set.
    return "zoom_" + nep_app::AppState::get_apptype_suffix();
}

void AudioApp_Base::own_main_window(std::unique_ptr<juce::Component> window)
{
    // Takes ownership; a window held before is deleted by the assignment.
    main_window = std::move(window);
}

void AudioApp_Base::set_main_gui(nep_app::MainGUI_Interface* gui)
{
    // A different GUI has not had its properties restored yet. Setting the same one again keeps
    // the flag, so they are not restored twice.
    if (gui != main_gui)
        main_props_restored = false;
    main_gui = gui;
    if (auto* engine = get_midi_processor())
        engine->set_main_gui(gui);
}

void AudioApp_Base::restore_main_props()
{
    auto* props = get_main_properties();
    // A call that comes before the GUI or the properties exist leaves the flag unset, so a later
    // call can still do the work.
    if (main_props_restored || main_gui == nullptr || props == nullptr)
        return;
    main_gui->restore_props(*props);
    main_props_restored = true;
}

void AudioApp_Base::destroy_gui()
{
    if (main_window != nullptr)
    {
        // JUCE expects no component to use a look-and-feel when it is deleted, so the window lets
        // go of it and is destroyed first.
        main_window->setLookAndFeel(nullptr);
        main_window.reset();
    }
    // Clears the engine's pointer along with this one, and lets restore_main_props run again for
    // the next window.
    set_main_gui(nullptr);
    if (laf != nullptr)
    {
        // JUCE's global default would otherwise point at the deleted object; null brings back its
        // built-in one.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == laf.get())
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        laf.reset();
    }
}

void AudioApp_Base::enable_browser()
{
    if (main_gui != nullptr)
        main_gui->enable_browser();
}

void AudioApp_Base::create_tuning_presets(nep_midi::MIDIProcessor& engine)
{
    const int n = juce::jmax(0, options.tuning_tables);
    auto set = std::make_unique<nep_midi::Presets>(tuning_set_name, nep_midi::Tuning::kind, "Tunings", n, 1, 1, -1);
    set->bank_word = "All Tables (.xml)";
    set->slot_files = false; // the tables live in the settings
    // The temporary table has index -1, which sets it apart from the slots, numbered from 0. Slot
    // names count from 1, so slot 0 is "Init Table 1".
    set->set_temp_preset(0, new nep_midi::Tuning(app_state.get(), &engine, -1, "Temp Tuning"));
    for (int i = 0; i < n; ++i)
        set->add(new nep_midi::Tuning(app_state.get(), &engine, i, "Init Table " + juce::String(i + 1)), false);
    engine.set_tuning_presets(std::move(set));
}

void AudioApp_Base::show_value_boxes()
{
    auto* engine = get_midi_processor();
    if (engine == nullptr || params == nullptr)
        return;
    // Touch forms take the three flags from the settings, other forms from the engine, which also
    // serves a touch form that has no state object.
    if (nep_app::AppState::touch_form() && app_state != nullptr)
        params->show_text_box(app_state->get_setting_bool("show_vals", false),
                              app_state->get_setting_bool("show_val", false),
                              app_state->get_setting_bool("show_vals_above", false));
    else
        params->show_text_box(engine->is_show_vals(), engine->is_show_val(), engine->is_show_vals_above());
}

void AudioApp_Base::select_patch_image()
{
    auto* engine = get_midi_processor();
    auto* sysex = engine != nullptr ? engine->get_sysex_processor() : nullptr;
    // Looks up the same pair, 1 and 0, that is selected below, so the selection is left alone when
    // there is no image for it.
    if (ext_app || params == nullptr || sysex == nullptr || sysex->get_sysex_info(1, 0) == nullptr)
        return;
    // Synth part 1, instance 0: the pair that selects the patch image the edits are saved into.
    params->get_engine_state().current_part = 1;
    params->get_engine_state().current_instance = 0;
    params->update_doubleclick();
}

// Builds the window at the first call; later calls find it in place and only attach it to the new
// editor. The ports are opened and a command is posted in both cases.
bool AudioApp_Base::post_create(juce::AudioProcessorEditor* editor, bool show)
{
    auto* engine = get_midi_processor();
    auto* props = get_main_properties();
    // Noted before anything is built, because the command posted at the end depends on it too.
    const bool existed = main_window != nullptr;
    // The stored control-surface device and its learned map, read before the window is built: the
    // settings page's catch-up may save the settings while that port is still closed and its map
    // still unbound.
    juce::String controller_device;
    juce::String controller_map;
    if (props != nullptr)
    {
        controller_device = props->getValue("midi_port_" + juce::String(controller_port));
        // The "midi_in_2" key is read only when "midi_port_2" is absent or empty.
        if (controller_device.isEmpty())
            controller_device = props->getValue("midi_in_" + juce::String(controller_port));
        controller_map = props->getValue("midi_map_" + juce::String(controller_port));
    }

    // Tables already in the engine are kept when an editor is opened again.
    if (engine != nullptr && engine->get_tuning_presets() == nullptr)
        create_tuning_presets(*engine);
    find_startup_bounds();

    if (!existed)
    {
        // Leaves before a window is made and before init_completed is set, so a later call starts
        // the build afresh.
        if (require_parameters && !ext_app && (params == nullptr || params->get_num_params() == 0))
            return false;
        // The skin's pictures are decoded while the window is built.
        if (auto& renderer = nep_app::AppState::m_current_skin.renderer)
            renderer->prepare_first_paint();
        if (laf == nullptr)
            init_laf();
        create_gui(true);
        // The stored zoom is applied between the two create_gui steps. Holding Shift while the
        // window opens skips it, and the GUI's present zoom is the fallback for unreadable text.
        if (main_gui != nullptr && !ext_app &&
            !juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown() && props != nullptr &&
            props->containsKey(zoom_key()))
            main_gui->set_zoom(read_zoom(props->getValue(zoom_key()), (float) main_gui->get_zoom()), false,
                               true, false);
        create_gui(false);
        // The window took it when it was built (when it is JUCE's default); otherwise every
        // component hears of it now.
        if (main_window != nullptr && laf != nullptr)
            main_window->setLookAndFeel(laf.get());
        restore_main_props();
        if (!ext_app && main_gui != nullptr)
            main_gui->post_create();
        if (engine != nullptr && engine->get_num_ports() > 0 && main_gui != nullptr)
        {
            auto* port = engine->get_port(0);
            main_gui->set_midi_connected(port->get_status() == nep_midi::MIDIPort::connected);
            port->set_status(port->get_status(), true);
        }
        show_value_boxes();
    }

    if (main_window != nullptr)
    {
        if (show)
            main_window->setVisible(true);
        // The window stays owned by main_window; the editor only shows it, so closing the editor
        // does not delete it. Without an editor the cast gives null and neither branch runs.
        if (auto* shell = dynamic_cast<AudioProcessorEditor_Base*>(editor))
            shell->set_main_window(main_window.get());
        else if (editor != nullptr)
            editor->addAndMakeVisible(*main_window);
    }
    init_completed = true;
    select_patch_image();

    if (engine != nullptr && props != nullptr && !ext_app)
    {
        const auto& name = controller_device;
        // Index 2 needs at least three ports.
        if (name.isNotEmpty() && name != no_port && engine->get_num_ports() > controller_port)
            engine->open_in(controller_port, name, true);

        // Routing ports that name no present device stay closed, as on any machine without them.
        if (app_state != nullptr && app_state->get_setting_bool("enable_midi_routing", false))
        {
            const std::tuple<int, const char*, bool> routes[] = { { route_in_port, route_in_name, true },
                                                                  { route_out_port, route_out_name, false } };
            for (auto& [index, device, input] : routes)
            {
                if (engine->get_num_ports() <= index)
                    continue;
                auto* port = engine->get_port(index);
                port->set_excluded_names({});
                // The filter is narrowed to the one routing device before the scan, so the scan
                // runs with it in place.
                port->set_use_filter(true, juce::StringArray(device), {});
                port->scan_devices(false, true);
                if (input)
                    engine->open_in(index, device, false);
                else
                    engine->open_out(index, device, false);
            }
        }
        // Uses the text read at the top, not the present setting, and comes after the port was
        // opened. A stored "12,40" becomes the two entries "12" and "40".
        engine->restore_controller_midi_map(juce::StringArray::fromTokens(controller_map, ",", ""));
    }

    if (main_window != nullptr)
    {
        const bool plugin = nep_app::AppState::m_vst || nep_app::AppState::m_vst3 || nep_app::AppState::m_au;
        // Posted rather than called, so the window handles it from the message loop after this
        // method has returned. A plug-in window that is shown again gets -106; a first opening, or
        // any standalone one, gets -100.
        main_window->postCommandMessage(plugin && existed ? host_values_command : start_up_command);
    }
    return true;
}
} // namespace nep_audio_app
