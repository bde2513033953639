#pragma once

// The application with the synth emulator behind a fake MIDI device on its default port, on the
// stepped clock with the dialogs scripted, and a main window holding a patch panel.
#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BulkPresetTask.h"
#include "gui/patches/Presets_UI.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tonvane_test
{
/** Starts the application wired to the emulator with the SysEx pauses off; a rig built on it
    sets what it needs, then opens the window with `open_window` and binds the panel. */
struct Presets_Transfer_Rig : Fresh_Home
{
    Presets_Transfer_Rig()
    {
        // A reply held up longer than the grace period times out: a loaded machine needs room.
        clock.set_auto_advance(true, 1000);
        clock.set_quiet_check([this] { return !synth.busy() && devices.idle(); });
        synth.set_output([this](const SynthEmulator::Bytes& m) {
            clock.note_activity();
            device.inject(juce::MidiMessage(m.data(), (int) m.size()));
        });
        device.set_responder([this](const juce::MidiMessage& m) {
            clock.note_activity();
            synth.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
        });
        // A read of what was sent waits for the send thread and the synth's answers too.
        devices.set_busy_check([this] {
            auto* midi = app != nullptr ? app->get_derid_midi() : nullptr;
            return (midi != nullptr && midi->is_sending()) || synth.busy();
        });
        synth.set_read_wait([this] { devices.wait_until_sent(); });
        processor = start_standalone();
        app = &app_of(*processor);
        auto& sysex = engine().get_sysex();
        sysex.ack_pause_ms = 0;
        sysex.bulk_pause_ms = 0;
        sysex.select_pause_ms = 0;
    }

    ~Presets_Transfer_Rig()
    {
        // A progress window still open is closed with the rest.
        (void) run_messages_until([this] { return dialogs.running_progress() == 0; });
        panel.reset();
        window.reset();
        devices.set_busy_check({});
        synth.set_read_wait({});
        device.set_responder({});
        processor.reset();
        clock.set_quiet_check({});
    }

    /** Builds the main window and an unbound patch panel inside it. */
    void open_window()
    {
        window = std::make_unique<nep_gui::MainGUI_Base>(app, nep_gui::MainGUI_Base::Options{}, "Test");
        window->setSize(1000, 700);
        panel = std::make_unique<nep_gui::Presets_UI>(app->get_presets());
        window->addAndMakeVisible(*panel);
        panel->setBounds(0, 0, 300, 200);
    }

    /** Lets the start-up's fetches and what they post finish; false when they did not. */
    [[nodiscard]] bool settle()
    {
        auto& sysex = engine().get_sysex();
        for (int i = 0; i < 3; ++i)
        {
            drain_messages();
            if (!run_messages_until([&sysex] { return sysex.pending.load() == 0; }))
                return false;
        }
        return true;
    }

    /** Runs the loop until every progress window has closed and its completion has run. */
    bool finish_tasks()
    {
        // Scripted answers arrive through the loop, and a completion may start the next task.
        for (int round = 0; round < 3; ++round)
        {
            drain_messages();
            if (!run_messages_until(
                    [this] { return dialogs.running_progress() == 0 && !nep_gui::BulkPresetTask::is_active(); },
                    60000))
                return false;
        }
        return true;
    }

    nep_app::AppState& state() { return *app->get_app_state(); }
    nep_tv::Derid::MIDIProcessor& engine() { return *app->get_derid_midi(); }

    ManualClock clock{ 1000000, true };
    FakeMIDIDevices devices;
    FakeMIDIDevices::Device& device = devices.add_device("VURARAZEVI DR");
    SynthEmulator synth;
    ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::AudioProcessor> processor;
    nep_tv::Derid::App* app = nullptr;
    std::unique_ptr<nep_gui::MainGUI_Base> window;
    std::unique_ptr<nep_gui::Presets_UI> panel;
};

/** Whether the image carries `text` (a patch name) somewhere in its bytes. */
inline bool image_holds(const SynthEmulator::Bytes& image, const juce::String& text)
{
    const std::string t = text.toStdString();
    return std::search(image.begin(), image.end(), t.begin(), t.end()) != image.end();
}
} // namespace tonvane_test
