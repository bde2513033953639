/*
 * Takes the main window through its life in stages: the constructor creates the child panels, init
 * reads the switches and finishes those panels, and a posted command later runs the start-up
 * sequence. From then on a housekeeping pass, driven by the display's vertical blank or by the
 * timer, turns flags and counters set elsewhere into refreshes, a delayed autosave and further
 * commands. Zoom is kept as two values, the one chosen and a limit worked out from the screen, and
 * the smaller one is shown. The help tips are collected during init and painted over the children
 * while help is on.
 */
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/Notices.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/panels/UserLayoutPage.h"
#include "gui/patches/Presets_UI.h"
#include "gui/setup/Setup.h"
#include "gui/widgets/IdleTimers.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/params/UserLayout.h"

#include <cmath>
#include <optional>

namespace nep_gui
{
namespace
{
constexpr const char* tvcontrol_notice_title = "Basic Operation";
constexpr const char* tvcontrol_notice_text =
    "1. To return to the synth selection screen, short-press on the icon in the top left corner of the "
    "screen.\n\n2. To enter setup for this synth, long-press on the icon.";
constexpr const char* beta_notice_title = "Beta Testing";
constexpr const char* beta_notice_text =
    "Thank you for testing this version. Please send all feedback to beta@tonvane.invalid.";
constexpr const char* vmacro_section_name = "VMacro";
constexpr int first_vmacro_section = 1024;
// Both ends belong to the range, so it covers eight section numbers, 1024 to 1031.
constexpr int last_vmacro_section = 1031;

} // namespace

// The order must match the Selector_Button enumeration, because the buttons are created in this
// order and looked up by enum value. A caption does not identify a button: "Seq" and "MIDI Mon"
// each occur twice.
const std::array<const char*, (size_t) MainGUI_Base::Selector_Button::count>
    MainGUI_Base::selector_captions = {
        "Patches", "Synth",      "Perform",  "User",   "V-Macro",  "V-Mod",    "Section", "All",
        "Map",     "Multi",      "Both",     "Hide",   "XY",       "Perf",     "XY Perf", "Rand",
        "Morph",   "Rand Morph", "Faves",    "Browse", "Settings", "Back",     "Full",    "Help",
        "Setup",   "More...",    "Seq",      "P-Seq",  "Seq-Auto", "Keys",     "Drumpad", "Sysex",
        "Motion",  "Seq",        "Audition", "Tuning", "MIDI Mon", "MIDI Mon", "Macro",   "Mod",
    };

// Shared by every window in the process, so the first tip of a new window has to restart it.
int MainGUI_Base::help_counter = 0;

juce::String MainGUI_Base::command_key_text()
{
#if JUCE_MAC
    return "CMD";
#else
    return "CTRL";
#endif
}

// Given names win; past their end the letter still counts from the first part. With two names,
// part 2 becomes "Part C", not "Part A". A negative index gives an empty string and never reaches
// the list. The index is tested here because i < size() alone would let it through.
juce::String MainGUI_Base::Options::get_part_name(int i) const
{
    if (i < part_names.size())
        return i < 0 ? juce::String() : part_names[i];
    return juce::String::formatted("Part %c", (char) ('A' + i));
}

MainGUI_Base::MainGUI_Base(nep_app::AudioApp_Interface* app) : MainGUI_Base(app, Options{}, {})
{
}

// While construct() runs, virtual calls still resolve to this class and not to the edition's
// window. Work that needs the edition's overrides, such as its help tips or panel sizes, therefore
// waits for init.
MainGUI_Base::MainGUI_Base(nep_app::AudioApp_Interface* app, const Options& o, const juce::String& t)
    : UIComponent_Base(app, component_name), midi_monitor(), sub_panel(this), options(o), title(t)
{
    construct();
}

// The order matters throughout: callbacks are cut off first, then pages go before the lists and
// panels they refer to, and the application lets go of the window last.
MainGUI_Base::~MainGUI_Base()
{
    // Only a window that was announced as shown is reported gone, which keeps the two calls in
    // pairs.
    if (notices_told)
        nep_app::Notices::window_gone();
    // Both drivers of the housekeeping end here, before the members that a pass uses are torn
    // down.
    stopTimer();
    housekeeping_vblank = juce::VBlankAttachment();
    stop_listening_to_parameters();
    if (listened_engine != nullptr)
        listened_engine->remove_listener(&engine_link);
    // The pages' sections leave the window's lists, which must still be there.
    synth_mains.clear();
    vmods.reset();
    vmacros.reset();
    user_component.reset();
    synth_seq.reset();
    motion.reset();
    no_startup_help_button.removeListener(this);
    logo.removeListener(this);
    midi_monitor.remove_listener(&monitor_link);
    release_tool_panels();
    // The page borrows the XY and Perform panels: it goes first.
    performance_view.reset();
    // The XY panel's parts leave the window's panel list while the list is still there.
    sub_panel.xy_panel = nullptr;
    xy_panel.reset();
    // The Perform panel leaves the sub panel and unbinds its custom parameters while the
    // engine is still reachable.
    sub_panel.perform_controls = nullptr;
    perform_controls.reset();
    if (auto* a = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app()))
        if (a->get_main_gui_interface() == this)
            a->set_main_gui(nullptr);
}

// Runs once, from the constructor. The selector buttons come first because later steps look them
// up by index, and selector_button does not check that they exist.
void MainGUI_Base::construct()
{
    m_num_instances = options.num_instances;
    m_first_instance = options.first_part;
    build_selector_buttons();
    // The application's look-and-feel before the panels join: what is built below resolves to
    // it already, and giving it to the finished window changes nothing (no second pass over
    // thousands of components). What was made before saw it as JUCE's default.
    if (auto* a = nep_audio_app::app_base_of(get_app()))
        if (auto* laf = a->get_laf(); laf != nullptr && laf == &juce::LookAndFeel::getDefaultLookAndFeel())
            setLookAndFeel(laf);

    post_create_panels.add(this);
    post_create_panels.add(&sub_panel);
    sub_panel.listener = &sub_panel_link;
    main_selector.m_listener = &selector_link;
    addAndMakeVisible(main_selector);
    addAndMakeVisible(second_selector);
    addChildComponent(logo);
    extra_combo.onChange = [this] { extra_item_chosen(); };
    set_select_extra_items();
    setWantsKeyboardFocus(true);
    if (auto* a = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app()))
        a->set_main_gui(this);
    addChildComponent(midi_monitor);
    connect_midi_monitor();
    addChildComponent(no_startup_help_button);
    addChildComponent(spinner);
    addAndMakeVisible(sub_panel);
    no_startup_help_button.addListener(this);
    logo.addListener(this);

    build_keyboards();
    set_up_lanes();
    build_patch_state_panels();
    build_tool_panels();

    // Group 0 means no radio group in JUCE, so toggling this button switches no other button off.
    selector_button(Selector_Button::both).setRadioGroupId(0);
    selector_button(Selector_Button::synth).setTooltip("SHIFT-click to change colour");
    if (auto* s = state())
    {
        s->add_option_button("select_control_all", 0);
        s->add_option_button("select_map", 0);
    }
    if (switch_on("sysex_test"))
        addAndMakeVisible(selector_button(Selector_Button::sysex));

    // The timer carries the housekeeping until the first vertical blank arrives, which stops it
    // and takes over.
    startTimer(timer_period_ms);
    housekeeping_vblank = juce::VBlankAttachment(this, [this] { housekeeping_on_vblank(); });
    apply_closing_settings();
}

void MainGUI_Base::build_selector_buttons()
{
    for (auto* caption : selector_captions)
        selector_buttons.add(new MyTextButton(caption, nullptr));
}

void MainGUI_Base::build_keyboards()
{
    // The pages themselves are built when first shown.
    keyboard_output = std::make_unique<Keyboard_Output>(get_app());
    keyboard_output->on_stop_arp = [this] { stop_arp(); };
}

// Safe to call again: a page that exists is returned as it is, so the stored settings are read
// only at the first build. The answer is null when neither the options nor an external application
// ask for that page.
Keyboard* MainGUI_Base::build_keyboard(Keyboard::Mode m)
{
    namespace rules = keyboard_rules;
    const bool ext = get_app() != nullptr && get_app()->is_ext_app();
    auto int_setting = [this](const juce::String& key) { return (int) setting(key, 0); };
    auto bool_setting = [this](const juce::String& key) { return (bool) setting(key, false); };

    if (m == Keyboard::Mode::keyboard && keyboard == nullptr && (options.has_keyboard || ext))
    {
        keyboard = std::make_unique<Keyboard>(keyboard_output.get(), Keyboard::Mode::keyboard, get_app());
        addChildComponent(*keyboard);
        keyboard->options = options.keyboard_options;
        const auto& ko = options.keyboard_options;
        // Names were renamed by the user (escaped as user layouts escape names); colours come
        // only from an external application's dialog.
        const auto names =
            nep_midi::UserLayout::split_names(setting(Keyboard::channel_names_key, "").toString());
        const auto colours =
            juce::StringArray::fromTokens(setting(Keyboard::channel_colours_key, "").toString(), ",", "");
        for (size_t i = 0; i < ko.channels.size(); ++i)
        {
            const auto n = juce::String((int) i);
            Keyboard::KeyboardChannelState c;
            c.channel = ko.channels[i];
            // The options describe channels in one of two ways. With a parts list each channel
            // belongs to a part, and channels beyond the list fall to part 0. Without one the part
            // is -1 and the colour comes from the colour list, as far as it reaches.
            if (!ko.channel_parts.empty())
                c.part = i < ko.channel_parts.size() ? ko.channel_parts[i] : 0;
            else
            {
                c.part = -1;
                if (i < ko.channel_colours.size())
                    c.colour = juce::Colour(ko.channel_colours[i]);
            }
            c.name = ko.channel_names[(int) i];
            // Settings that were never stored read as 0, so a fresh keyboard starts at octave 0;
            // negative stored values are raised to 0 as well.
            c.octave = juce::jmax(0, int_setting("keyboard_oct_" + n));
            c.root = rules::clamp_root(int_setting("keyboard_root_" + n));
            c.scale = rules::clamp_scale(int_setting("keyboard_scale_" + n));
            c.link_quant = bool_setting("keyboard_link_quant_" + n);
            // An empty stored name means the user did not rename this channel, so the name from
            // the options stays.
            if (names[(int) i].isNotEmpty())
                c.name = names[(int) i];
            // Colours are stored as decimal text and read as 64-bit, since an opaque colour does
            // not fit a signed 32-bit integer: 4294901760 is 0xffff0000, opaque red. The size
            // check keeps a short list from turning the remaining channels into colour 0.
            if (ext && (int) i < colours.size())
                c.colour = juce::Colour((juce::uint32) colours[(int) i].getLargeIntValue());
            keyboard->channel_states.push_back(c);
        }
        // Must follow the loop, so that the selector is set up with all channel states in place.
        keyboard->set_up_channel_selector();
        // The link button notifies so that its listeners act on the restored state; the quantise
        // button below is only set to show the value stored for channel 0.
        keyboard->link_button.setToggleState(bool_setting("keyboard_link_active"), juce::sendNotification);
        keyboard->quant_button.setToggleState(bool_setting("keyboard_link_quant_0"),
                                              juce::dontSendNotification);
    }

    if (m == Keyboard::Mode::drumpads && drumpads == nullptr && (options.has_drumpads || ext))
    {
        drumpads = std::make_unique<Keyboard>(keyboard_output.get(), Keyboard::Mode::drumpads, get_app());
        addChildComponent(*drumpads);
        drumpads->drumpad_options = options.drumpad_options;
        const auto& d = options.drumpad_options;
        drumpads->drumpad_states.clear();
        // One pad per note; a list shorter than the notes leaves the later pads its defaults.
        for (size_t j = 0; j < d.pad_notes.size(); ++j)
        {
            Keyboard::DrumpadState s;
            s.note = d.pad_notes[j];
            // Name and channel are taken together: without a channel list the pad keeps its
            // default name too, even when the options carry pad names.
            if (!d.pad_channels.empty())
            {
                s.name = d.pad_names[(int) j];
                s.channel = j < d.pad_channels.size() ? d.pad_channels[j] : 0;
            }
            if (!d.pad_parts.empty())
                s.part = j < d.pad_parts.size() ? d.pad_parts[j] : 0;
            s.link_quant = bool_setting("drumpad_link_quant_" + juce::String((int) j));
            drumpads->drumpad_states.push_back(s);
        }
        drumpads->link_button.setToggleState(bool_setting("drumpad_link_active"), juce::sendNotification);
        drumpads->quant_button.setToggleState(bool_setting("drumpad_link_quant_0"),
                                              juce::dontSendNotification);
    }
    return m == Keyboard::Mode::keyboard ? keyboard.get() : drumpads.get();
}

void MainGUI_Base::apply_closing_settings()
{
    if (state() == nullptr)
        return;
    // A static of the section class, so the value applies to the sections of every window, not
    // just this one. The variant is read as a double and then narrowed.
    UIComponent_Section::m_ui_dim = (float) (double) setting("ui_dim", 1.0);
    status_bar_h = (int) setting("status_bar_h", 20);
    button_bar_h = (int) setting("button_bar_h", 20);
}

nep_app::AppState* MainGUI_Base::state()
{
    return get_app_state();
}

bool MainGUI_Base::switch_on(const juce::String& name)
{
    auto* s = state();
    return s != nullptr && s->get_switch(name);
}

// A stored value wins whatever it is, including 0, false or empty text; the default is used only
// when the key is missing or there is no application state.
juce::var MainGUI_Base::setting(const juce::String& key, const juce::var& def)
{
    auto* s = state();
    if (s == nullptr)
        return def;
    return s->has_setting(key) ? s->get_setting(key) : def;
}

//==============================================================================================
// Initialisation and start-up.

void MainGUI_Base::init(bool with_controls)
{
    // Runs after construction, when virtual calls reach the edition's overrides. The selector is
    // created at the end, once the part buttons, settings page and virtual pages have had their
    // steps.
    create_controls = with_controls;
    initialised = true;
    // Read once here; the housekeeping pass tests this copy on each turn, so a later change of the
    // switch has no effect on the pattern indicator.
    has_seq = switch_on("has_seq");
    full = !nep_app::AppState::touch_form() && (bool) setting("show_sub_panel", false);
    prepare_user_layout_page();
    add_help_texts();
    listen_to_engine();
    listen_to_parameters();
    if (auto* params = collection())
    {
        // The parameter menus group parameters under the names of the sections that show them.
        juce::Component::SafePointer<MainGUI_Base> safe(this);
        // The parameter collection outlives the window and keeps this function, so it holds a
        // SafePointer and answers "Unknown" once the window is gone.
        params->section_names = [safe](int section, bool b) {
            return safe != nullptr ? safe->get_section_name(section, b) : juce::String("Unknown");
        };
    }
    build_part_buttons();
    set_up_settings_page();
    add_virtual_pages();
    // The loop walks the list directly, so a panel's ui_post_create must not add panels to it or
    // remove them.
    for (auto* panel : post_create_panels)
        if (panel != nullptr)
            panel->ui_post_create();
    prepare_organiser_user_bank();
    fill_xy_names();
    build_performance_view();
    link_user_bank();
    create_selector(main_selector, {}, {}, {}, true);
    set_current_selector_state();
}

void MainGUI_Base::add_help_texts()
{
    auto on = [this](const char* name) { return switch_on(name); };
    const juce::String cmd = command_key_text();

    // The only tip that passes true: it sets the shared counter back, so numbering starts at 1
    // even if an earlier window already counted its own tips.
    add_help_text("Settings can be located by selecting the SETTINGS button in the row of buttons below the "
                  "synth page.",
                  true);
    auto* panel = get_patch_panel();
    const bool banks = panel != nullptr && panel->num_banks >= 2;
    add_help_text(
        juce::String("FETCH, UPLOAD & INIT in the patches section open a menu to work on the current "
                     "patch") +
            (banks ? ", all patches or a bank." : " or all patches."),
        false);
    add_help_text(cmd +
                      "-click STORE, FETCH or UPLOAD to work on the current patch straight away, without the "
                      "menu.",
                  false);
    add_help_text(
        "LOAD & SAVE operations in the patches section may have several alternatives - check out the "
        "tooltips.",
        false);
    add_help_text("Patches can be renamed from the STORE menu.", false);
    add_help_text(
        "Start your journey by clicking FETCH and choosing ALL to fetch the current state of your synth.",
        false);
    add_help_text("Holding " + cmd + " whilst adjusting a control allows for finer movements.", false);
    add_help_text(
        "Hover over a control and use the up/down arrows to alter the value. Hold SHIFT to move in larger "
        "increments.",
        false);
    if (on("has_control_rhm"))
        add_help_text(
            "Right click a control to map/unmap to XY and performance controls and for MIDI learn; right "
            "click XY pads/custom controls for options.",
            false);
    add_help_text("SHIFT clicking a section header will randomise dials.", false);
    add_help_text(cmd + " clicking a section header will randomise all controls.", false);
    add_help_text("A section's OPT button can load, save, init, reset or randomise just that section.",
                  false);
    if (on("has_rand") || on("has_morph"))
        add_help_text("Morph between two patches, or randomise from several patches, in RAND MORPH.", false);
    add_help_text("Enable AUTO UPLOAD to upload patch changes to the synth whenever you STORE a patch.",
                  false);
    if (panel != nullptr && panel->get_options().has_send)
        add_help_text(
            "Any controls surrounded in [ ] do not have real-time updates on the synth and will need "
            "to be sent via the SEND button - or enable AUTO-SEND.",
            false);
    if (nep_app::AppState::plugin_build())
        add_help_text(
            "Enable LOAD AT STARTUP in settings to restore the current state of your synth the next time "
            "you load your set/project.",
            false);
    if (nep_app::AppState::m_standalone)
        add_help_text("Use the logo in the top-left corner of the editor to toggle full screen mode.", false);
    if (on("has_patch_browse"))
    {
        add_help_text(
            "In the Browser & Organiser, " + cmd +
                "-click to add patch to selection, SHIFT-click to select range; right click on patches "
                "or groups of patches for options.",
            false);
        add_help_text("In the Organiser, SHIFT-drag to copy patches, " + cmd + "-drag to insert.", false);
    }
    for (auto& text : get_editor_help_text())
        add_help_text(text, false);
    add_help_text("Use the HELP button to toggle this display.", false);
    // The title is added by hand and not through add_help_text, so it has no number and does not
    // move the counter.
    if (help_title.isNotEmpty())
    {
        HelpEntry e;
        e.text = help_title;
        // The painter adds the status bar height to each line, so it is taken off here. With a
        // panel height of 400 and a bar of 20, y is 400 - 20 - 22 = 358 and the text is drawn at
        // 378, one line step above the panel height.
        e.y = get_main_panel_h() - status_bar_h - help_line_step;
        help_entries.add(e);
    }
}

void MainGUI_Base::restore(const juce::XmlElement& xml)
{
    if (xml.hasAttribute("zoom"))
        zoom = parse_zoom(xml.getStringAttribute("zoom"), zoom);
    post_create();
}

void MainGUI_Base::post_create()
{
    // In an external application none of the steps below run: no window sizing, no patch 0 and no
    // patch names.
    if (get_app() != nullptr && get_app()->is_ext_app())
        return;
    update_window_size();
    post_create_patch_zero();
    // Names are refreshed directly on the message thread; from another thread a command is posted
    // so that the refresh still happens there.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        refresh_patch_names();
    else
        postCommandMessage(cmd_refresh_patch_names);
}

void MainGUI_Base::set_midi_connected(bool connected)
{
    // For screenshots the logo looks connected without a synth, and midi_connected records that
    // shown state, not the real connection.
    const bool shown = connected || (switch_on("do_screenshots"));
    // The disconnected overlay is red at about half opacity; transparent black leaves the image
    // untinted.
    const auto overlay = shown ? juce::Colours::transparentBlack : juce::Colour(0x80ff0000);
    const auto image = logo.getNormalImage();
    logo.setImages(false, true, true, image, 1.0f, overlay, {}, 1.0f, overlay, {}, 1.0f, overlay);
    logo.repaint();
    midi_connected = shown;
}

void MainGUI_Base::handleCommandMessage(int id)
{
    switch (id)
    {
    case cmd_update_envelope:
        update_envelope();
        break;
    case cmd_enable_browser:
        // The flag is read when the command runs, not when it was posted, so the buttons follow
        // its latest value.
        sub_panel.browse_button.setEnabled(browser_enabled.load());
        selector_button(Selector_Button::browse).setEnabled(browser_enabled.load());
        break;
    case cmd_take_host_values:
        take_host_values();
        let_notices_show();
        break;
    case cmd_refresh_patch_names:
        refresh_patch_names();
        break;
    case cmd_refresh_monitor:
        midi_monitor.refresh(get_midi_proc());
        break;
    case cmd_update_dynamic_content:
        update_dynamic_content();
        break;
    case cmd_apply_zoom:
        // Cleared before the zoom is applied, so that a further move of the control can post its
        // own command.
        zoom_updating = false;
        if (!full_screen)
            set_zoom(zoom_control_value, true, false, false);
        break;
    case cmd_fetch_complete:
        update_dirty_state(true, true);
        break;
    case cmd_start_up:
        start_up();
        let_notices_show();
        break;
    default:
        break;
    }
}

void MainGUI_Base::let_notices_show()
{
    // Posted: the edition's part of the command queues its notices first.
    juce::Component::SafePointer<MainGUI_Base> safe(this);
    juce::MessageManager::callAsync([safe] {
        // Both the start-up command and the host-values command lead here, so the flag makes the
        // announcement happen once per window. It also tells the destructor to report the window
        // gone.
        if (safe == nullptr || safe->notices_told)
            return;
        safe->notices_told = true;
        nep_app::Notices::window_shown();
    });
}

void MainGUI_Base::start_up()
{
    auto* a = get_app();
    // A window built again over a running engine keeps the sound the editor holds: no patch 0,
    // no fetch replaces it.
    auto* base = nep_audio_app::app_base_of(a);
    // Read before the flag is set just below: the first window finds false and loads a patch, a
    // later one over the same application finds true. Without an AudioApp_Base each start counts
    // as the first.
    const bool rebuilt = base != nullptr && base->window_started;
    if (base != nullptr)
        base->window_started = true;
    if (!rebuilt)
        start_up_load_patch();
    else if (auto* params = collection())
        params->update_ui(false); // the new controls show the values the engine holds
    if (!nep_app::AppState::touch_form() && switch_on("has_setup"))
        set_zoom(zoom, true, false, false);

    // The two branches exclude each other: with "tvcontrol" the full synth state is fetched and a
    // one-time notice is queued, while otherwise help, visibility, keyboard focus and, on a first
    // start, the usual fetch are handled.
    if (switch_on("tvcontrol"))
    {
        if (auto* s = state(); s != nullptr && !s->get_setting_bool("tvcontrol_basicopshown", false))
        {
            s->set_setting("tvcontrol_basicopshown", true, true);
            nep_app::Notices::show(nep_app::Notices::Order::in_turn, nep_app::Dialogs::Icon::info,
                                   tvcontrol_notice_title, tvcontrol_notice_text);
        }
        if (auto* engine = get_midi_proc())
            engine->fetch_full_synth_state(false);
    }
    else
    {
        start_up_help();
        setVisible(true);
        // The window's shortcuts work at once, before any click in it.
        if (isShowing())
            grabKeyboardFocus();
        if (!rebuilt)
            start_up_fetch();
    }

    if (auto* engine = get_midi_proc())
        engine->set_startup_complete();
    start_up_sections();
    // Arms the countdown in timerCallback. At 20 passes of about 50 ms the value listeners join
    // roughly a second after start-up, not in the middle of it.
    value_listener_countdown = value_listener_ticks;
    start_up_full_screen();
    start_up_default_skin();
    start_up_update_check();

    if (!nep_app::AppState::touch_form() && nep_app::AppState::m_beta_version != 0 && !beta_notice_shown)
    {
        beta_notice_shown = true;
        nep_app::Notices::show(nep_app::Notices::Order::in_turn, nep_app::Dialogs::Icon::info,
                               beta_notice_title, beta_notice_text);
    }
    if (nep_app::AppState::plugin_build())
        set_child_visibility();
    startup_complete();
    if (auto* base = dynamic_cast<nep_audio_app::AudioApp_Base*>(a))
        base->load_presets_in_bg(true);
}

void MainGUI_Base::start_up_help()
{
    auto* s = state();
    if (s == nullptr)
        return;
    const bool skip = s->get_setting_bool("skip_help_at_startup", false);
    // Opting out holds only for the version last run. When version_run differs from the stored
    // text, help opens once more and the new version is stored below, so the next start skips it
    // again.
    if (skip && s->get_setting("last_version_run").toString() == version_run)
        return;
    // Through the status bar's button, so that its next click closes the page.
    if (auto* help = status_bar != nullptr ? status_bar->get_help_button() : nullptr)
        help->setToggleState(true, juce::sendNotificationSync);
    else
        show_help(true);
    s->set_setting("last_version_run", version_run, true);
}

void MainGUI_Base::start_up_default_skin()
{
    auto* s = state();
    // Once default_skin_set is stored, later starts return here and leave whatever skin the user
    // has chosen since.
    if (s == nullptr || s->get_setting_bool("default_skin_set", false))
        return;
    s->set_setting("skin", 4, false);
    s->set_setting("default_skin_set", true, true);
}

void MainGUI_Base::timerCallback()
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
        return;

    const auto now = nep_app::Clock::get().now_ms();
    // Zero means nothing is due. Each zoom change moves the deadline on, so a run of changes ends
    // in one save: with changes at 1000 and 1200 ms the save is due at 1500. It is cleared before
    // saving, so a deadline set during the save is kept.
    if (autosave_deadline != 0 && now >= autosave_deadline)
    {
        autosave_deadline = 0;
        auto_save();
    }

    auto* engine = get_midi_proc();
    if (engine != nullptr)
    {
        const int count = engine->get_monitor_messages().change_count.load();
        // Compared for inequality, not order, so a counter that is reset or wraps is still
        // noticed. Several messages between two passes cause a single update.
        if (count != monitor_count_seen)
        {
            monitor_count_seen = count;
            midi_monitor_updated();
        }
    }
    // Also catches a flag set by midi_monitor_updated a few lines above, in which case the refresh
    // is posted in the same pass.
    if (monitor_refresh_pending)
    {
        monitor_refresh_pending = false;
        postCommandMessage(cmd_refresh_monitor);
    }
    if (engine != nullptr && engine->get_ui_needs_update())
    {
        // Cleared first: a request that comes in during the refresh waits for the next turn.
        engine->set_ui_needs_update(false);
        if (auto* params = get_parameters())
            params->update_ui(true);
    }
    if (has_seq)
    {
        // The stop request is used up here: it ends the blinking and clears itself, leaving the
        // indicator in its last state.
        if (pattern_blink_stop)
            pattern_blink_stop = pattern_blinking = false;
        else if (pattern_blinking)
            pattern_indicator_on = !pattern_indicator_on;
    }
    // The first test keeps the counter from going below zero, so the listeners are added exactly
    // once each time the countdown is armed.
    if (value_listener_countdown != 0 && --value_listener_countdown == 0)
        add_value_listeners();
    show_update_notice();
}

void MainGUI_Base::housekeeping_on_vblank()
{
    if (isTimerRunning())
        stopTimer();
    idle_timers::stop_pointer_poll();
    const auto now = juce::Time::getMillisecondCounter();
    // Displays refresh far more often than housekeeping is needed, so most blanks end here. The
    // subtraction is unsigned and survives the counter's wrap: from 4294967290 to 44 it gives 50,
    // and the pass runs.
    if (now - last_housekeeping < (juce::uint32) timer_period_ms)
        return;
    last_housekeeping = now;
    timerCallback();
}

void MainGUI_Base::auto_save()
{
    if (auto* a = get_app())
        a->do_auto_save(true, true, false);
}

void MainGUI_Base::midi_monitor_updated()
{
    // Nothing is marked while the monitor is hidden, so hidden traffic costs no list refresh.
    if (midi_monitor.isVisible())
        monitor_refresh_pending = true;
}

void MainGUI_Base::do_post_fetch()
{
    // Deferred through the message loop, so the caller returns before any panel reacts, and the
    // window may be gone by then.
    juce::Component::SafePointer<MainGUI_Base> safe(this);
    juce::MessageManager::callAsync([safe] {
        if (safe == nullptr)
            return;
        for (auto* panel : safe->post_create_panels)
            if (panel != nullptr)
                panel->post_fetch();
    });
}

void MainGUI_Base::enable_browser()
{
    // Stored before the command is posted, so the handler on the message thread is sure to see it.
    browser_enabled = true;
    postCommandMessage(cmd_enable_browser);
}

//==============================================================================================
// Size and zoom.

juce::Component* MainGUI_Base::placed_window() const
{
    if (nep_app::AppState::plugin_build() || nep_app::AppState::touch_form())
        return nullptr; // a host places its windows; a touch form fills the screen
    auto* top = getTopLevelComponent();
    // A window that is its own top level gives null too: there is no separate holder to place.
    return top != nullptr && top != this && top->isOnDesktop() ? top : nullptr;
}

// Collects the work area, the frame around the content and the wanted size and zoom, lets
// fit_to_screen decide, and returns the result in the terms that setTopLeftPosition expects. It
// changes nothing itself.
main_rules::Screen_Fit MainGUI_Base::screen_fit(juce::Component& top, juce::Point<int> size) const
{
    main_rules::Screen_Fit_Input in;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect(top.getScreenBounds());
    // The order of choice is the display under the window, then the primary display, then the
    // start-up bounds when no display is known.
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    in.work_area = display != nullptr ? display->userArea : nep_app::AppState::m_startup_bounds;
    // The system's frame (a title bar whose size the system has not told yet is assumed) and
    // what the holder adds around the zoomed window.
    juce::BorderSize<int> native;
    if (auto* peer = top.getPeer())
    {
        if (auto frame = peer->getFrameSizeIfPresent())
            native = *frame;
        else if ((peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0)
            native = { assumed_title_bar_h, 0, 0, 0 };
    }
    // The holder's border around the editor that holds this window (or this window itself).
    auto* held = getParentComponent() != nullptr && getParentComponent() != &top ? getParentComponent() : this;
    // Measures the content in the top window's coordinates, transforms included. If it lies at (5,
    // 30) with size 990 x 665 in a top window of 1000 x 700, the border is 30 above and 5 on the
    // other three sides. Content larger than its holder would give negative borders, so these are
    // raised to 0.
    const auto inner = top.getLocalArea(held, held->getLocalBounds());
    const juce::BorderSize<int> holder(std::max(inner.getY(), 0), std::max(inner.getX(), 0),
                                       std::max(top.getHeight() - inner.getBottom(), 0),
                                       std::max(top.getWidth() - inner.getRight(), 0));
    in.frame = { native.getTop() + holder.getTop(), native.getLeft() + holder.getLeft(),
                 native.getBottom() + holder.getBottom(), native.getRight() + holder.getRight() };
    in.size = size;
    // The chosen zoom is passed, not the limited one, so the window can grow back when it meets a
    // larger screen.
    in.zoom = zoom * window_scale;
    if (!top.getBounds().isEmpty())
        in.outer = native.addedTo(top.getScreenBounds());
    in.full_screen = full_screen;
    auto fit = main_rules::fit_to_screen(in);
    // Back to the top window's own bounds, without the system's frame.
    fit.outer = native.subtractedFrom(fit.outer);
    return fit;
}

void MainGUI_Base::place_window(juce::Component& top, const main_rules::Screen_Fit& fit)
{
    top.setTopLeftPosition(fit.outer.getPosition());
}

void MainGUI_Base::set_window_size(int w, int h)
{
    // Only both sides being zero count as "no size".
    if (w == 0 && h == 0)
        return;
    size_x = w;
    size_y = h;
    setSize(w, h);
    auto* top = placed_window();
    std::optional<main_rules::Screen_Fit> fit;
    if (top != nullptr)
    {
        fit = screen_fit(*top, { w, h });
        // The fit speaks of the total scale, the limit of the zoom alone, hence the division. With
        // zoom 1, window_scale 2 and a fit of 1.6, the limit is 0.8 and shown_zoom() returns 0.8.
        // When the wish fits, the limit goes back to 100, which is above the zoom range and so has
        // no effect.
        const float limit = fit->zoom < zoom * window_scale ? fit->zoom / window_scale : no_zoom_limit;
        // The transform is set again only when the limit changes, and it must be in place before
        // the editor takes its size below.
        if (limit != zoom_limit)
        {
            zoom_limit = limit;
            setTransform(juce::AffineTransform::scale(shown_zoom() * window_scale));
        }
    }
    auto* editor = get_app() != nullptr ? get_app()->getActiveEditor() : nullptr;
    if (auto* shell = dynamic_cast<nep_audio_app::AudioProcessorEditor_Base*>(editor))
        shell->set_window_size(w, h);
    // The fit is computed again because the new transform and the editor's resize may have changed
    // the top window's bounds since the first one.
    if (top != nullptr)
        place_window(*top, screen_fit(*top, { w, h }));
}

void MainGUI_Base::set_zoom(float z, bool notify, bool store_only, bool skip_in_full_screen)
{
    if (skip_in_full_screen && full_screen)
        return;
    zoom = z;
    // The slider shows the chosen zoom even while the screen limits it, and is set quietly so that
    // it does not call back into this method.
    if (auto* page = get_setup_page_base())
        page->zoom_slider.setValue(z, juce::dontSendNotification);
    // With store_only the value is kept without touching the transform, the window size or the
    // autosave.
    if (!store_only)
        set_scale_factor(shown_zoom() * window_scale, notify);
}

void MainGUI_Base::set_scale_factor(float s, bool resize_editor)
{
    // A touch form fills the screen, so it is never scaled and no autosave is scheduled for it.
    if (nep_app::AppState::touch_form())
        return;
    setTransform(juce::AffineTransform::scale(s));
    autosave_deadline = nep_app::Clock::get().now_ms() + autosave_delay_ms;
    // A zoom from a control: the editor (and its window) takes the zoomed size. A zoom from the
    // editor's own size (its resize corner) leaves it alone.
    if (resize_editor && !full_screen)
        update_window_size();
}

float MainGUI_Base::parse_zoom(const juce::String& text, float fallback)
{
    return nep_audio_app::AudioApp_Base::read_zoom(text, fallback);
}

//==============================================================================================
// Help.

void MainGUI_Base::add_help_text(const juce::String& text, bool restart)
{
    if (restart)
        help_counter = 0;
    HelpEntry e;
    // The third tip finds the counter at 2: it is numbered "3. " and gets y = 22 * 2 + 10 = 54.
    e.text = juce::String(help_counter + 1) + ". " + text;
    e.y = help_line_step * help_counter + help_first_line_y;
    help_entries.add(e);
    ++help_counter;
}

void MainGUI_Base::show_help(bool show)
{
    // With a beta version set, the help page never opens, and the page and selector stay enabled.
    if (nep_app::AppState::m_beta_version != 0)
        return;
    help_visible = show;
    auto* s = state();
    // The "don't show" button is useful only while the user has not opted out. With the setting
    // already on, its visibility is left untouched, also when hiding, which the button's own click
    // handler has to allow for.
    if (s == nullptr || !s->get_setting_bool("skip_help_at_startup", false))
    {
        no_startup_help_button.setVisible(show);
        no_startup_help_button.toFront(false);
    }
    if (auto* page = get_synth_page())
    {
        auto* effect = show ? &alpha_effect : nullptr;
        // The effect is swapped only when it changes, which saves a repaint of the whole synth
        // page on repeated calls.
        if (page->getComponentEffect() != effect)
        {
            page->setComponentEffect(effect);
            page->repaint();
        }
        // The page and the main selector take no input while the help text lies over them.
        page->setEnabled(!show);
    }
    main_selector.setEnabled(!show);
    set_child_visibility();
    repaint();
}

juce::String MainGUI_Base::get_section_name(int section, bool) const
{
    // The virtual macro numbers are answered before the search, so they have a name even when no
    // section with such a number has joined the window.
    if (section >= first_vmacro_section && section <= last_vmacro_section)
        return vmacro_section_name;
    for (auto* s : m_sections)
        if (s != nullptr && s->m_section == section)
            return s->getName();
    return "Unknown";
}

//==============================================================================================
// Components.

void MainGUI_Base::buttonClicked(juce::Button* button)
{
    if (button == &no_startup_help_button)
    {
        // Help is hidden before the setting is stored, because show_help leaves this button alone
        // once the setting is on; in the other order it would stay on the screen.
        show_help(false);
        // Brings the status bar's help button in line with the hidden page, so its next click
        // opens help again.
        if (auto* help = status_bar != nullptr ? status_bar->get_help_button() : nullptr)
            help->setToggleState(false, juce::sendNotificationSync);
        if (auto* s = state())
            s->set_setting("skip_help_at_startup", true, true);
        return;
    }
    window_button_clicked(button);
}

void MainGUI_Base::paint(juce::Graphics& g)
{
    g.fillAll(background_colour);
}

// Painted after the children, because the text has to appear on top of the dimmed synth page.
void MainGUI_Base::paintOverChildren(juce::Graphics& g)
{
    if (!help_visible)
        return;
    g.setFont((float) help_font_height);
    for (auto& e : help_entries)
    {
        g.setColour(e.highlight ? juce::Colours::green : juce::Colours::white);
        g.drawText(e.text, e.x + help_text_x, e.y + status_bar_h, help_text_w, help_text_h,
                   juce::Justification::centredLeft, false);
    }
}
} // namespace nep_gui
