// The main window: its options, selector buttons, keyboard states, help tips, commands and
// housekeeping timer, and its life beside the MIDI engine.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/ParamBinding.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/DeridAppStart.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/WiredEngine.h"

#include <gtest/gtest.h>

using nep_gui::MainGUI_Base;
using Button = MainGUI_Base::Selector_Button;

namespace
{
/** A window that counts what its hooks were asked to do. */
class Counting_Window : public MainGUI_Base
{
public:
    using MainGUI_Base::MainGUI_Base;

    // The hooks only count, so a test can read how often the window called each one, and no real
    // save takes place.
    void auto_save() override { ++auto_saves; }
    void add_value_listeners() override { ++value_listener_runs; }
    void update_dynamic_content() override { ++dynamic_updates; }
    void update_envelope() override { ++envelope_updates; }
    // Gives the window a page of the test's own, so the effect and enabled state that the help
    // page puts on it can be checked.
    juce::Component* get_synth_page() override { return &synth_page; }

    /** The timer's tick as the message loop would run it, after `ms` milliseconds. */
    void tick(tonvane_test::ManualClock& clock, int ms = timer_period_ms)
    {
        // The clock moves before the callback, so the callback sees the new time. It is called
        // directly, and no real timer or waiting is involved.
        clock.advance(ms);
        timerCallback();
    }

    juce::Component synth_page;
    int auto_saves = 0;
    int value_listener_runs = 0;
    int dynamic_updates = 0;
    int envelope_updates = 0;
};

struct Window_Rig
{
    // The app member is already built when this body runs, although it is declared further down,
    // because member initialisers run before the constructor's body.
    Window_Rig() { app->get_app_state()->set_setting("show_sub_panel", false, false); }

    nep_app::AppState& state() { return *app->get_app_state(); }

    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
};
} // namespace

TEST(MainWindow, PartNamesFallBackToLettersBeyondTheNamesGiven)
{
    MainGUI_Base::Options o;
    o.part_names = { "Lead" };
    // Only index 0 has a given name. Beyond the list the letter follows the index, so 1 gives
    // "Part B" and not "Part A"; a negative index gives an empty name.
    const std::pair<int, const char*> cases[] = {
        { 0, "Lead" }, { 1, "Part B" }, { 2, "Part C" }, { -1, "" }
    };
    for (auto& [index, name] : cases)
        EXPECT_EQ(o.get_part_name(index), name) << index;
}

TEST(MainWindow, SelectorButtonsAreBuiltInTheirOrderWithTheirCaptions)
{
    // The rig is declared before the window in these tests, so the window is destroyed first and
    // its application object outlives it.
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    // The position in this list is the button's index, so a button inserted in the middle shifts
    // all the later ones. Captions aren't unique: "Seq" stands at 26 and 33, "MIDI Mon" at 36 and
    // 37.
    const char* expected[] = {
        "Patches", "Synth",      "Perform",  "User",   "V-Macro",  "V-Mod",    "Section", "All",
        "Map",     "Multi",      "Both",     "Hide",   "XY",       "Perf",     "XY Perf", "Rand",
        "Morph",   "Rand Morph", "Faves",    "Browse", "Settings", "Back",     "Full",    "Help",
        "Setup",   "More...",    "Seq",      "P-Seq",  "Seq-Auto", "Keys",     "Drumpad", "Sysex",
        "Motion",  "Seq",        "Audition", "Tuning", "MIDI Mon", "MIDI Mon", "Macro",   "Mod",
    };
    ASSERT_EQ(window.num_selector_buttons(), 40);
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ(window.selector_button_at(i).getButtonText(), expected[i]) << i;
        // The constructor leaves the buttons without a parent, so placing them on a page is a
        // separate step.
        EXPECT_EQ(window.selector_button_at(i).getParentComponent(), nullptr) << i;
    }
    // The two "Seq" and the two "MIDI Mon" buttons are distinct members.
    EXPECT_NE(&window.selector_button(Button::seq), &window.selector_button(Button::seq_lanes));
    EXPECT_NE(&window.selector_button(Button::midi_mon), &window.selector_button(Button::midi_mon_sub));
    EXPECT_EQ(window.selector_button(Button::synth).getTooltip(), "SHIFT-click to change colour");
    EXPECT_EQ(r.state().get_option_button_val("select_control_all"), 0);
    EXPECT_EQ(r.state().get_option_button_val("select_map"), 0);
}

TEST(MainWindow, NoKeyboardPanelsUnlessAsked)
{
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    // The default options create neither panel, and both getters then return null, which callers
    // have to check.
    EXPECT_EQ(window.get_keyboard_component(), nullptr);
    EXPECT_EQ(window.get_drumpad_component(), nullptr);
}

TEST(MainWindow, KeyboardChannelsTakeTheirStateFromTheNumberedSettings)
{
    Window_Rig r;
    auto& s = r.state();
    // The number at the end of a key is the position in the channel list, not the MIDI channel:
    // "_1" belongs to the second entry, channel 2. The settings are written before the window is
    // built because its construction reads them.
    s.set_setting("keyboard_oct_1", 2, false);
    s.set_setting("keyboard_root_0", 5, false);
    s.set_setting("keyboard_scale_1", 3, false);
    s.set_setting("keyboard_link_quant_1", true, false);
    s.set_setting("drumpad_link_quant_1", true, false);
    s.set_setting("keyboard_link_active", true, false);

    MainGUI_Base::Options o;
    o.has_keyboard = true;
    o.has_drumpads = true;
    // The lists may differ in length. Channels decide how many states are made, and the shorter
    // name and colour lists fall back for the second one.
    o.keyboard_options.channels = { 1, 2 };
    o.keyboard_options.channel_names = { "Upper" };      // the second channel has no name
    o.keyboard_options.channel_colours = { 0xFF112233 }; // nor a colour
    o.drumpad_options.pad_notes = { 36, 38 };
    o.drumpad_options.pad_channels = { 10, 11 };
    o.drumpad_options.pad_parts = { 3 };
    o.drumpad_options.pad_names = { "Kit" };
    MainGUI_Base window(r.app.get(), o, "Test");

    auto* keys = window.get_keyboard_component();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->getName(), "Keyboard");
    EXPECT_FALSE(keys->isVisible());
    // The size is asserted before the references are taken, since indexing a shorter list would be
    // undefined.
    ASSERT_EQ(keys->channel_states.size(), 2u);
    const auto& c0 = keys->channel_states[0];
    const auto& c1 = keys->channel_states[1];
    // Without channel parts: no part, colours from the options (white when missing).
    EXPECT_EQ(c0.part, -1);
    EXPECT_EQ(c0.colour.getARGB(), 0xFF112233u);
    EXPECT_EQ(c1.colour, juce::Colours::white);
    EXPECT_EQ(c0.name, "Upper");
    EXPECT_EQ(c1.name, "");
    EXPECT_EQ(c0.channel, 1);
    EXPECT_EQ(c1.channel, 2);
    // Each channel reads only its own keys: the root comes from "keyboard_root_0", while the
    // octave stays 0 because only "keyboard_oct_1" was set.
    EXPECT_EQ(c0.root, 5);
    EXPECT_EQ(c0.octave, 0);
    EXPECT_EQ(c1.octave, 2);
    EXPECT_EQ(c1.scale, 3);
    EXPECT_FALSE(c0.link_quant);
    EXPECT_TRUE(c1.link_quant);
    // The link button follows "keyboard_link_active", whereas the quantise button follows the
    // first channel's setting, so the second channel's true value doesn't switch it on.
    EXPECT_TRUE(keys->link_button.getToggleState());
    EXPECT_FALSE(keys->quant_button.getToggleState()); // "keyboard_link_quant_0" is absent

    auto* pads = window.get_drumpad_component();
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->getName(), "Drumpad");
    ASSERT_EQ(pads->drumpad_states.size(), 2u);
    EXPECT_EQ(pads->drumpad_states[0].name, "Kit");
    EXPECT_EQ(pads->drumpad_states[0].part, 3);
    EXPECT_EQ(pads->drumpad_states[1].name, "");
    EXPECT_EQ(pads->drumpad_states[1].part, 0); // a part list without entry 1
    // Channel and note are taken from the same position in their two lists, so the second pad
    // pairs channel 11 with note 38.
    EXPECT_EQ(pads->drumpad_states[1].channel, 11);
    EXPECT_EQ(pads->drumpad_states[1].note, 38);
    EXPECT_TRUE(pads->drumpad_states[1].link_quant);
}

TEST(MainWindow, KeyboardChannelsWithPartsArePaintedWhite)
{
    Window_Rig r;
    MainGUI_Base::Options o;
    o.has_keyboard = true;
    o.keyboard_options.channels = { 1, 2 };
    // One part is enough to switch the whole keyboard to parts. The second channel then gets part
    // 0, not the -1 used without a part list, and both given colours give way to white.
    o.keyboard_options.channel_parts = { 1 };
    o.keyboard_options.channel_colours = { 0xFF112233, 0xFF445566 };
    MainGUI_Base window(r.app.get(), o, "Test");
    auto& states = window.get_keyboard_component()->channel_states;
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].part, 1);
    EXPECT_EQ(states[1].part, 0);
    for (auto& c : states)
        EXPECT_EQ(c.colour, juce::Colours::white);
}

TEST(MainWindow, HelpTipsAreNumberedFromEachRestartAndStacked22PixelsApart)
{
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    // The flag restarts both the number and the height, so this tip is number 1 at y 10.
    window.add_help_text("first", true);
    for (int i = 2; i <= 21; ++i)
        window.add_help_text("tip", false);
    window.add_help_text("again", true);
    auto& e = window.get_help_entries();
    // The list holds 21 tips and the restarted one: a restart doesn't remove what was added
    // earlier. Heights follow 10 + 22 * (n - 1), so tip 2 is at 32 and tip 21 at 450.
    ASSERT_EQ(e.size(), 22);
    EXPECT_EQ(e[0].text, "1. first");
    EXPECT_EQ(e[0].y, 10);
    EXPECT_EQ(e[1].y, 32);
    EXPECT_EQ(e[20].text, "21. tip");
    EXPECT_EQ(e[20].y, 450);
    EXPECT_EQ(e[21].text, "1. again");
    EXPECT_EQ(e[21].y, 10);
    for (auto& entry : e)
    {
        EXPECT_EQ(entry.x, 0);
        EXPECT_FALSE(entry.highlight);
    }
}

TEST(MainWindow, InitAddsTheTipsTheSwitchesAllow)
{
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    window.init(true);
    auto& e = window.get_help_entries();
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e[0].text, "1. Settings can be located by selecting the SETTINGS button in the row of buttons "
                         "below the synth page.");
    // Cutting at the first ". " removes the number, so the check holds however many tips the
    // switches allow before the last one.
    EXPECT_EQ(e.getLast().text.fromFirstOccurrenceOf(". ", false, false),
              "Use the HELP button to toggle this display.");
    // The command key's name is the platform's, and numbering has no gaps.
    for (int i = 0; i < e.size(); ++i)
    {
        EXPECT_TRUE(e[i].text.startsWith(juce::String(i + 1) + ". ")) << e[i].text;
        EXPECT_FALSE(e[i].text.contains("CMD")) << e[i].text;
    }
    // The tip's presence is compared with the switch itself, so the test holds whether or not this
    // edition has a patch browser.
    const bool browse_tip =
        std::any_of(e.begin(), e.end(), [](auto& h) { return h.text.contains("Organiser"); });
    EXPECT_EQ(browse_tip, r.state().get_switch("has_patch_browse"));
}

TEST(MainWindow, HelpPageDimsTheSynthPageAndOffersTheStartupButton)
{
    Window_Rig r;
    Counting_Window window(r.app.get(), {}, "Test");
    for (bool skip : { false, true })
    {
        r.state().set_setting("skip_help_at_startup", skip, false);
        // Hidden before each round, so that a visible button can only be the work of show_help.
        window.no_startup_help_button.setVisible(false);
        window.show_help(true);
        EXPECT_TRUE(window.is_help_visible());
        EXPECT_EQ(window.no_startup_help_button.isVisible(), !skip) << skip;
        // While help is shown the synth page carries an effect and takes no input. Both must be
        // undone on closing, or the page would stay dimmed and dead.
        EXPECT_NE(window.synth_page.getComponentEffect(), nullptr);
        EXPECT_FALSE(window.synth_page.isEnabled());

        window.show_help(false);
        EXPECT_FALSE(window.is_help_visible());
        EXPECT_EQ(window.synth_page.getComponentEffect(), nullptr);
        EXPECT_TRUE(window.synth_page.isEnabled());
    }
}

TEST(MainWindow, HelpOverlayPaintsOnlyWhileShown)
{
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    // A long row of wide capitals puts bright strokes across the whole sampled area, so the check
    // doesn't depend on the exact glyph positions.
    window.add_help_text("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", true);
    window.setSize(600, 200);
    // Takes a fresh snapshot on each call. The line covers y 30 to 51, and the samples from 32 to
    // 49 keep clear of its edges.
    auto lit_in_first_line = [&window] {
        auto image = window.createComponentSnapshot(window.getLocalBounds());
        // The first line: top line 20 + y 10, 22 high.
        for (int y = 32; y < 50; ++y)
            for (int x = 30; x < 300; ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                    return true;
        return false;
    };
    // Checked before help is shown, which proves that the bright pixels found later come from the
    // overlay and not from the window's own background.
    EXPECT_FALSE(lit_in_first_line());
    window.show_help(true);
    EXPECT_TRUE(lit_in_first_line());
}

TEST(MainWindow, ARunOfZoomChangesIsSavedOnce300msAfterTheLast)
{
    Window_Rig r;
    tonvane_test::ManualClock clock;
    Counting_Window window(r.app.get(), {}, "Test");
    for (float z : { 1.1f, 1.2f, 1.3f })
    {
        window.set_zoom(z, true, false, false);
        window.tick(clock, 100);
    }
    // The changes came at 0, 100 and 200 ms, and it is now 300. A wait counted from the first
    // change would have saved by now, so each change must restart it.
    EXPECT_EQ(window.auto_saves, 0);
    EXPECT_FLOAT_EQ((float) window.get_zoom(), 1.3f);
    // 100 ms have passed since the last change; the save comes at 300.
    window.tick(clock, 150);
    EXPECT_EQ(window.auto_saves, 0);
    // 100 + 150 + 50 makes 300 ms since the last change, the first moment at which the save is
    // due.
    window.tick(clock, 50);
    EXPECT_EQ(window.auto_saves, 1);
    for (int i = 0; i < 10; ++i)
        window.tick(clock);
    // The save clears the pending state, so later ticks don't save again.
    EXPECT_EQ(window.auto_saves, 1);
}

TEST(MainWindow, StoredZoomIsUsedOnlyWhenFiniteAndWithinTheSlidersRange)
{
    // Finite numbers outside the range are clamped to 0.5 or 1.5. "nan" and "inf" give the
    // fallback instead, so infinity doesn't end up at the upper limit.
    const std::pair<const char*, float> cases[] = {
        { "1.25", 1.25f }, { "0.1", 0.5f }, { "7", 1.5f }, { "nan", 1.0f }, { "inf", 1.0f }, { "", 1.0f },
    };
    for (auto& [text, expected] : cases)
        EXPECT_FLOAT_EQ(MainGUI_Base::parse_zoom(text, 1.0f), expected) << text;
}

TEST(MainWindow, RestoreTakesOnlyAUsableZoom)
{
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    // The rows build on each other in one window: "nan" keeps the 1.2 from the row before, and "9"
    // is clamped to 1.5, which the last restore then keeps.
    const std::pair<const char*, float> cases[] = { { "1.2", 1.2f }, { "nan", 1.2f }, { "9", 1.5f } };
    for (auto& [text, expected] : cases)
    {
        juce::XmlElement xml("Main_GUI");
        xml.setAttribute("zoom", text);
        window.restore(xml);
        EXPECT_FLOAT_EQ((float) window.get_zoom(), expected) << text;
    }
    window.restore(juce::XmlElement("Main_GUI")); // no attribute: kept, and laid out again
    EXPECT_FLOAT_EQ((float) window.get_zoom(), 1.5f);
    EXPECT_EQ(window.getWidth(), 800);
}

TEST(MainWindow, MonitorMessagesWithinOneTickRefreshTheShownMonitorOnce)
{
    Window_Rig r;
    tonvane_test::ManualClock clock;
    Counting_Window window(r.app.get(), {}, "Test");
    auto* engine = r.app->get_midi_processor();
    ASSERT_NE(engine, nullptr);

    // Not on show: nothing to refresh.
    engine->add_monitor_message("hidden", true);
    window.tick(clock);
    tonvane_test::drain_messages();
    // A message that arrives while the monitor is hidden must not refresh it, on the tick or
    // through anything still queued.
    EXPECT_EQ(window.midi_monitor.get_refresh_count(), 0);

    window.midi_monitor.setVisible(true);
    for (auto* text : { "one", "two", "three" })
        engine->add_monitor_message(text, true);
    window.tick(clock);
    // The three messages were handled by the tick before, so this one must add nothing to the
    // refresh count.
    window.tick(clock); // nothing new
    tonvane_test::drain_messages();
    EXPECT_EQ(window.midi_monitor.get_refresh_count(), 1);
    EXPECT_TRUE(window.midi_monitor.get_lines().contains("three"));
}

TEST(MainWindow, TheTimerDoesNothingOffTheMessageThread)
{
    Window_Rig r;
    tonvane_test::ManualClock clock;
    Counting_Window window(r.app.get(), {}, "Test");
    window.set_zoom(1.2f, true, false, false);
    // A full second is well past the 300 ms wait, so the save is due and only the calling thread
    // can hold it back.
    clock.advance(1000);
    std::thread([&] { window.timerCallback(); }).join();
    EXPECT_EQ(window.auto_saves, 0);
    // The same call on the message thread saves, so the attempt from the other thread left the
    // pending save in place.
    window.timerCallback();
    EXPECT_EQ(window.auto_saves, 1);
}

TEST(MainWindow, CommandsRunTheirHooks)
{
    Window_Rig r;
    Counting_Window window(r.app.get(), {}, "Test");
    window.postCommandMessage(MainGUI_Base::cmd_update_dynamic_content);
    window.postCommandMessage(MainGUI_Base::cmd_update_envelope);
    // The command carries no value of its own: it takes the zoom from this member, which is
    // therefore set before the command is posted.
    window.zoom_control_value = 1.2f;
    window.postCommandMessage(MainGUI_Base::cmd_apply_zoom);
    tonvane_test::drain_messages();
    EXPECT_EQ(window.dynamic_updates, 1);
    EXPECT_EQ(window.envelope_updates, 1);
    EXPECT_FLOAT_EQ((float) window.get_zoom(), 1.2f);

    EXPECT_FALSE(window.sub_panel.browse_button.isEnabled());
    // The call comes from another thread, so the buttons are checked only after the message loop
    // has run. Both the sub panel's button and the selector button have to be enabled.
    std::thread([&] { window.enable_browser(); }).join(); // the patch loader's thread
    tonvane_test::drain_messages();
    EXPECT_TRUE(window.sub_panel.browse_button.isEnabled());
    EXPECT_TRUE(window.selector_button(Button::browse).isEnabled());
}

TEST(MainWindow, StartUpShowsHelpOnceAVersionAndSetsTheDefaultSkinOnce)
{
    Window_Rig r;
    tonvane_test::ManualClock clock;
    auto& s = r.state();
    // With help set to be skipped, the help page in the first block can only come from the missing
    // record of an earlier run.
    s.set_setting("skip_help_at_startup", true, false);
    {
        Counting_Window window(r.app.get(), {}, "Test");
        // Handled directly instead of posted, so all of its effects are there when the call
        // returns.
        window.handleCommandMessage(MainGUI_Base::cmd_start_up);
        EXPECT_TRUE(window.is_help_visible()); // no version run yet
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(s.get_setting("last_version_run").toString(), "2.1.1");
        EXPECT_EQ((int) s.get_setting("skin"), 4);
        // This flag, not the skin's value, marks the default as applied, which is why the skin
        // chosen later isn't overwritten at the next start.
        EXPECT_TRUE(s.get_setting_bool("default_skin_set", false));

        // Value listeners join 20 ticks after start-up, once.
        for (int i = 0; i < 19; ++i)
            window.tick(clock);
        // After 19 ticks nothing has joined yet; the next tick is the twentieth and runs the hook,
        // and 30 more don't run it again.
        EXPECT_EQ(window.value_listener_runs, 0);
        window.tick(clock);
        EXPECT_EQ(window.value_listener_runs, 1);
        for (int i = 0; i < 30; ++i)
            window.tick(clock);
        EXPECT_EQ(window.value_listener_runs, 1);
    }
    s.set_setting("skin", 2, false);
    {
        // A new window on the same application stands for the next start. Only the settings carry
        // over, including the version recorded by the first.
        Counting_Window window(r.app.get(), {}, "Test");
        window.handleCommandMessage(MainGUI_Base::cmd_start_up);
        EXPECT_FALSE(window.is_help_visible());
        EXPECT_EQ((int) s.get_setting("skin"), 2); // the user's choice survives
    }
    s.set_setting("skip_help_at_startup", false, false);
    {
        Counting_Window window(r.app.get(), {}, "Test");
        window.handleCommandMessage(MainGUI_Base::cmd_start_up);
        EXPECT_TRUE(window.is_help_visible()); // every start while not skipped
    }
    // Runs whatever is still queued while the application exists, so that nothing is left for the
    // next test.
    tonvane_test::drain_messages();
}

TEST(MainWindow, TheStartupButtonClosesHelpForGood)
{
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    window.show_help(true);
    // JUCE delivers a triggered click through the message queue, so nothing has happened until the
    // drain.
    window.no_startup_help_button.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_FALSE(window.is_help_visible());
    EXPECT_TRUE(r.state().get_setting_bool("skip_help_at_startup", false));
}

TEST(MainWindow, SectionNamesForVirtualMacrosAndUnknownNumbers)
{
    Window_Rig r;
    MainGUI_Base window(r.app.get(), {}, "Test");
    // The first, a middle and the last number of the macro range, 1024 to 1031. 1032 lies just
    // past its end and is unknown again.
    for (int n : { 1024, 1027, 1031 })
        EXPECT_EQ(window.get_section_name(n, false), "VMacro") << n;
    EXPECT_EQ(window.get_section_name(1032, false), "Unknown");
    EXPECT_EQ(window.get_section_name(5, false), "Unknown");
}

//==============================================================================================
// The window can go and come back while the engine and the parameters stay.

namespace
{
// A control change on the first MIDI channel: the upper four bits hold the message type and the
// lower four the channel, counted from 0.
constexpr juce::uint8 cc_status = 0xb0;
constexpr juce::uint8 cc_cutoff = 74;

struct Engine_Rig : tonvane_test::WiredEngine
{
    Engine_Rig()
    {
        start_input();
        // The parameter gets its controller number here, which ties it to the messages the tests
        // inject with the same number.
        p = add("/filter/cutoff", [](nep_midi::Parameter& q) { q.cc = cc_cutoff; });
        bind(0, p);
    }
    nep_midi::Parameter* p = nullptr;
};

/** A main window holding one slider bound to the parameter. */
struct Bound_Window
{
    // The window is built without an application object, so its constructor and destructor have to
    // cope with null.
    explicit Bound_Window(Engine_Rig& rig) : window(nullptr)
    {
        slider.setRange(0, 127, 1);
        slider.setBounds(0, 0, 60, 80);
        window.addAndMakeVisible(slider);
        // Connects both directions: moves of the slider go to the engine, and the parameter knows
        // its control and can update it.
        slider.bind(*rig.p, nep_gui::Param_Binding::send_to(*rig.engine));
    }
    MainGUI_Base window;
    // Declared after the window, so it is destroyed first and can leave its parent and its
    // parameter while the window still exists.
    nep_gui::MySlider slider{ "Cutoff" };
};
} // namespace

TEST(MainWindow, BuildDestroyBuildThenControllerInputArrives)
{
    Engine_Rig rig;
    // Held by pointer so that the window can be destroyed in the middle of the test, with the
    // engine and the parameter still running.
    auto first = std::make_unique<Bound_Window>(rig);
    first->window.postCommandMessage(MainGUI_Base::cmd_update_dynamic_content);
    first->window.do_post_fetch();
    first.reset(); // posted work is still queued
    // The input arrives with no window present and with the old window's work still queued. The
    // parameter must take the value 40 all the same.
    rig.inject(*rig.synth, { cc_status, cc_cutoff, 40 });
    tonvane_test::drain_messages();
    EXPECT_EQ(rig.p->val.load(), 40);
    // The destroyed slider has to clear this pointer, or the next controller message would reach a
    // control that no longer exists.
    EXPECT_EQ(rig.p->control, nullptr);

    Bound_Window second(rig);
    rig.inject(*rig.synth, { cc_status, cc_cutoff, 90 });
    // The slider follows the parameter through the message loop, so the test runs messages until
    // it shows 90 instead of reading it at once.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return (int) second.slider.getValue() == 90; }));
    EXPECT_EQ(rig.p->val.load(), 90);
    EXPECT_EQ((int) second.slider.getValue(), 90);
}
