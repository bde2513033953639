#pragma once

// The program as a user meets it, for program-level tests: the edition's processor built as the
// standalone holder builds it, its editor shell in a window on the desktop, the main window
// built by the processor's own start-up (post_create), the synth emulator behind a fake MIDI
// device on the synth's port, the dialogs scripted (or JUCE's real windows), the stepped clock.
//
// Input goes in through the window's peer, as the system delivers it: mouse and key events at
// component positions reach whatever the program put there. Pop-up menus are JUCE's own; they
// are read and pressed through their accessibility interface, as a screen reader does.
//
// Run these tests on a display of their own (TONVANE_PRIVATE_DISPLAY=1): they need the keyboard
// focus and an unobstructed window.
#include "derid/DeridApp.h"
#include "derid/DeridAudioProcessor.h"
#include "derid/DeridMIDIProcessor.h"
#include "derid/gui/DeridMainGUI.h"
#include "support/EditionFixture.h"
#include "gui/widgets/MultiCombo.h"
#include "support/FakeMIDIDevices.h"
#include "support/MessageLoop.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"
#include "support/SynthEmulator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nep_midi
{
class Parameter;
}

namespace nep_gui
{
class MultiCombo;
}

namespace tonvane_test
{
class Program
{
public:
    struct Options
    {
        /** A first start: the one-time notices are not marked as shown. */
        bool first_start = false;
        /** JUCE's real alert windows and file choosers instead of the scripted dialogs. */
        bool real_dialogs = false;
        /** The synth is plugged in (its device is listed and answers). */
        bool synth_connected = true;
        /** Written into the ".properties" file before the start. */
        std::vector<std::pair<juce::String, juce::var>> settings;
        /** Changes the edition's options before the window is built, as an edition that offers
            more (tuning tables, motion lanes) sets them. */
        std::function<void(nep_app::AudioApp_Interface::Options&)> edition_options;
        /** Switches, options and parameter rows of another edition built on this one (features
            this edition leaves off); none: the plain edition. */
        Edition_Changes edition;
        /** More MIDI devices plugged in before the start (a control surface, a keyboard). */
        std::vector<juce::String> extra_devices;
        /** The processor as a VST3 host builds it (a plug-in build), not as the standalone. */
        bool plugin = false;
        /** The user has switched MIDI In on and follows the synth's program changes, fetching
            the patch each time (settings page); `select_on_synth` needs it. */
        bool follow_synth = false;
        /** Edition switches set before the window is built, as an edition whose capabilities
            differ sets them (its application state's compiled-in values). */
        std::vector<std::pair<juce::String, bool>> switches;
        /** Every user step and the end of the test check that the screen agrees with the
            model (`check_screen`). Off only where a test puts the screen out of step with the
            model on purpose. */
        bool check_each_step = true;
        /** Faults the synth's answers carry from the start (a held-up answer, a lost one). */
        std::vector<SynthEmulator::FaultRule> synth_faults;
    };

    explicit Program(Options options);
    Program();
    ~Program();

    /** Writes what a start with these options reads first (the later start's marks unless it is
        a first start, and `settings`) into the ".properties" file. A plug-in that a host test
        loads reads the same file. */
    static void write_start_settings(const Options& options);

    /** Quits as the user quits (window, then processor) and starts again on the same files. */
    void restart();
    /** The same, running `while_stopped` between quitting and starting (to damage a file). */
    void restart(const std::function<void()>& while_stopped);
    /** Closes the editor and the application's window, then opens the editor again: the main
        window is destroyed and built anew while the processor and its engine stay. */
    void reopen_editor();
    /** Destroys the main window as the application does and has the processor's start-up build
        it again in the same editor shell; the engine and the parameters stay. */
    void rebuild_window();
    /** The plug-in form (`plugin`): the host closes the editor, whose shell goes while the main
        window stays with the application; at once, without running the loop. */
    void close_editor();
    /** The host opens the editor again: a new shell, into which the main window moves. */
    void open_editor();

    // What the program built.
    nep_tv::Derid::AudioProcessor& processor() { return *proc; }
    nep_tv::Derid::App& app();
    nep_tv::Derid::MainGUI& window();
    nep_app::AppState& state();
    nep_tv::Derid::MIDIProcessor& engine();
    juce::Component& desktop_window() { return *holder; }

    // The world around it.
    ManualClock& clock() { return manual_clock; }
    FakeMIDIDevices::Device& device() { return *synth_device; }
    /** One of the extra devices, by name. */
    FakeMIDIDevices::Device& device(const juce::String& name);
    SynthEmulator& synth() { return emulator; }
    ScriptedDialogs& dialogs() { return *scripted; }

    /** Runs the message loop until `done` holds; false after `limit_ms` of a quiet machine's
        time (stretched by the machine's load). A test stops when its wait failed. */
    [[nodiscard]] bool wait_until(const std::function<bool()>& done, int limit_ms = 10000);
    /** Lets what the engine's send thread holds go out, runs what is queued, and lets the start-up's
        fetches and transfers finish; then the screen is checked, as after a user step. */
    void settle();
    /** Waits until the MIDI the devices sent has been delivered, then runs what it queued. */
    void flush_midi();
    /** The synth gets a patch in `slot` (its defaults with `values` set) and the user selects
        it on the synth's panel; returns once the editor has fetched it. Needs `follow_synth`. */
    [[nodiscard]] bool select_on_synth(int slot, const std::vector<std::pair<juce::String, int>>& values,
                         const juce::String& name = "Gallery");

    // Finding what the user sees. Searches the top-level windows on the desktop (menus,
    // alerts and call-outs included), the newest first, and only showing components.
    juce::Component* find(const juce::String& name) const;
    /** A showing button whose text is `text`, or a label showing it. */
    juce::Component* find_text(const juce::String& text) const;
    template <typename T>
    T* find(const std::function<bool(T&)>& match = {}) const
    {
        T* hit = nullptr;
        walk([&](juce::Component& c) {
            if (auto* t = dynamic_cast<T*>(&c))
                if (!match || match(*t))
                {
                    hit = t;
                    return true;
                }
            return false;
        });
        return hit;
    }
    template <typename T>
    std::vector<T*> find_all(const std::function<bool(T&)>& match = {}) const
    {
        std::vector<T*> all;
        walk([&](juce::Component& c) {
            if (auto* t = dynamic_cast<T*>(&c))
                if (!match || match(*t))
                    all.push_back(t);
            return false;
        });
        return all;
    }
    /** A showing child of `parent` (the cell of an open selection grid, say) whose button or
        label text is `text`, or null. */
    juce::Component* child_with_text(juce::Component& parent, const juce::String& text) const;
    /** The control the program bound to a parameter, or null. */
    juce::Component* control_of(const juce::String& parameter_name) const;
    nep_midi::Parameter* parameter(const juce::String& name) const;

    // Input, delivered through the window's peer at a point of the component (its centre when
    // not given), as the system delivers it.
    void move_to(juce::Component& c, std::optional<juce::Point<int>> at = {});
    void click(juce::Component& c, juce::ModifierKeys mods = {}, std::optional<juce::Point<int>> at = {});
    void right_click(juce::Component& c, std::optional<juce::Point<int>> at = {});
    void double_click(juce::Component& c, std::optional<juce::Point<int>> at = {});
    /** Presses at `from`, moves to `to` in `steps`, releases there. */
    void drag(juce::Component& c, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {},
              int steps = 4);
    /** The first half of a drag: presses at `from` and moves to `to` in `steps`, holding the
        button (and `mods`) down; `release` ends it. */
    void press_and_move(juce::Component& c, juce::Point<int> from, juce::Point<int> to,
                        juce::ModifierKeys mods = {}, int steps = 4);
    /** Lets the button go at `at` with `mods` held. */
    void release(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = {});
    /** A drag and drop as the user makes it: presses at the centre of `source`, moves onto `at`
        of `target` (its centre when not given) with `mods` held and lets go there; returns once
        the dragged picture has gone. False when no drag started or it did not end. */
    [[nodiscard]] bool drag_and_drop(juce::Component& source, juce::Component& target,
                                     std::optional<juce::Point<int>> at = {}, juce::ModifierKeys mods = {});
    /** Presses and holds for `hold_ms` (long presses read the time of the events). */
    void long_press(juce::Component& c, int hold_ms, std::optional<juce::Point<int>> at = {});
    void wheel(juce::Component& c, float delta_y, std::optional<juce::Point<int>> at = {});
    /** The mouse pressed and held, or released, at a point of the component. */
    void mouse_down(juce::Component& c, std::optional<juce::Point<int>> at = {});
    void mouse_up(juce::Component& c, std::optional<juce::Point<int>> at = {});
    /** Moves the held mouse to a point of the component. */
    void mouse_drag(juce::Component& c, juce::Point<int> to);
    /** A second pointer (a pen) pressing or releasing while the mouse is held elsewhere: what a
        second finger does on a touch screen, which JUCE does not deliver on this platform. */
    void pen_down(juce::Component& c, std::optional<juce::Point<int>> at = {});
    void pen_up(juce::Component& c, std::optional<juce::Point<int>> at = {});
    /** A key pressed in the window that has the keyboard focus (the main window when none). */
    void key(const juce::KeyPress& key);
    void type(const juce::String& text);

    // Pop-up menus.
    struct Menu_Item
    {
        juce::String text;
        bool ticked = false;
        bool enabled = true;
        bool submenu = false;
    };
    /** Whether a pop-up menu is open (after running the loop briefly). */
    bool menu_open();
    /** The items of the newest open menu, separators left out. */
    std::vector<Menu_Item> menu_items();
    std::vector<juce::String> menu_texts();
    /** Presses the item of the newest open menu with this text (opens a submenu item's
        submenu); false when there is none or it is disabled. */
    bool choose(const juce::String& text);
    /** Follows a path of items through submenus ("Map to Macro/Macro 1"). */
    bool choose_path(const juce::String& path);
    void close_menus();
    /** The newest open menu window, or null. */
    juce::Component* menu_window() const;

    // Choice grids: a multi-combo's pop-up grid of cells.
    /** Clicks the combo, then the cell of its opened grid whose text starts with `text` (with
        `mods` held); false when the grid did not open or shows no such cell. */
    bool choose_in_grid(nep_gui::MultiCombo& combo, const juce::String& text, juce::ModifierKeys mods = {});
    /** Chooses item `index` of a selector as the user does: a click on the selector, then a
        click on the item's cell of the grid that opens (or on the item of the plain list a
        selector without a grid host opens). False when nothing opened or there is no such
        item. */
    bool pick(nep_gui::MultiCombo& selector, int index);

    // What the user sees agrees with the model.
    /** Every difference between the window and the model, one line each naming what shows it,
        what it shows and what the model holds: each showing control bound to a parameter (its
        position and the text it draws), the patch selector against the slot the editor holds,
        the status bar's name, genre and rating against the patch in use (a file's the editor
        took, else that slot's) and its category against the sound's, the Store button's mark
        and the editor's changed state against what the values hold, each showing section's
        changed mark against its parameters. Runs the window's pending refresh first, as the
        screen does. */
    std::vector<juce::String> screen_differences();
    /** Fails the test with each difference `screen_differences` finds. Every user step and the
        end of the test run it. */
    void check_screen();

    /** Paints a component as it shows on the screen (children included). */
    juce::Image snapshot(juce::Component& c);
    /** Paints the whole desktop window (menus and alerts on top are separate windows). */
    juce::Image snapshot() { return snapshot(*holder); }

private:
    void start();
    void stop();
    /** Waits for the main window the processor's start-up builds; stops the test without it. */
    void wait_for_window();
    void walk(const std::function<bool(juce::Component&)>& visit) const;
    juce::ComponentPeer* peer_for(juce::Component& c, juce::Point<float>& position);
    void
    mouse(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods,
          juce::MouseInputSource::InputSourceType source = juce::MouseInputSource::InputSourceType::mouse);
    juce::Point<int> point_in(juce::Component& c, std::optional<juce::Point<int>> at) const;
    /** A user step ended: the screen is checked. */
    void step_done();
    /** `screen_differences` as the screen stands now. */
    std::vector<juce::String> differences_now();

    Options options;
    ManualClock manual_clock{ 1000000, true };
    FakeMIDIDevices devices;
    FakeMIDIDevices::Device* synth_device = nullptr;
    std::map<juce::String, FakeMIDIDevices::Device*> extra;
    SynthEmulator emulator;
    std::unique_ptr<ScriptedDialogs> scripted;
    std::unique_ptr<nep_tv::Derid::AudioProcessor> proc;
    std::unique_ptr<juce::Component> holder;
    juce::int64 event_time = 0;
};

/** The values sent to the synth for `param`, in order: NRPN data (the parameter's NRPN number is
    the select's MSB, its extension the LSB) or CC values. */
std::vector<int> values_sent(Program& p, const nep_midi::Parameter& param);

/** The first item of the newest open menu whose text starts with `start`; empty when none. */
juce::String item_starting(Program& program, const juce::String& start);

/** The button of the window showing `text`; a failed expectation when there is none. */
juce::Button& button_with_text(Program& p, const char* text);
} // namespace tonvane_test
