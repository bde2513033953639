/*
 * Brings up the application for a test, either inside a standalone processor or on its own, and
 * provides the settings, log and MIDI input around it. Settings must be written before the start
 * that is to read them. Both ways of starting mark the first-start notice as shown through the
 * application's state. `Global_Derid_State` swaps the process-wide state pointer for its lifetime.
 */
#include "support/DeridAppStart.h"

#include "app/App_Base.h"
#include "app/SettingsFile.h"
#include "app/UserFolders.h"
#include "derid/gui/DeridMainGUI.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/ProcessorAs.h"

namespace tonvane_test
{
namespace
{
/** The one-time notices of a first start count as shown, so that no window opens. */
void seed_notices_shown(nep_app::AppState* state)
{
    if (state != nullptr)
        state->set_setting(nep_tv::Derid::MainGUI::edit_buffer_setting, true, false);
}
} // namespace

std::unique_ptr<nep_tv::Derid::AudioProcessor> start_standalone()
{
    auto processor = make_processor_as<nep_tv::Derid::AudioProcessor>(juce::AudioProcessor::wrapperType_Standalone);
    if (processor != nullptr)
        seed_notices_shown(app_of(*processor).get_app_state());
    return processor;
}

nep_tv::Derid::App& app_of(nep_tv::Derid::AudioProcessor& processor)
{
    // The processor must hold an application object of this edition, as the cast's result is
    // dereferenced directly.
    return *dynamic_cast<nep_tv::Derid::App*>(processor.get_app());
}

void write_settings(std::initializer_list<std::pair<const char*, juce::var>> values)
{
    std::vector<std::pair<juce::String, juce::var>> all;
    for (auto& [key, value] : values)
        all.emplace_back(key, value);
    // The vector selects the other overload, which does the writing.
    write_settings(all);
}

void write_settings(const std::vector<std::pair<juce::String, juce::var>>& values)
{
    // The program's own writer: another program on the same home keeps what it stored.
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay turns off saving by timer, so the file is written by `save_now` below.
    o.millisecondsBeforeSaving = -1;
    nep_app::Settings_File file(nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties"), o);
    for (auto& [key, value] : values)
        file.setValue(key, value);
    file.save_now();
}

juce::StringArray log_messages()
{
    juce::StringArray lines, out;
    nep_app::App_Base::get_log_file().readLines(lines);
    // Cuts through the first space: "12:00:01 engine started" becomes "engine started". A line
    // without a space yields an empty entry.
    for (auto& l : lines)
        if (l.isNotEmpty())
            out.add(l.fromFirstOccurrenceOf(" ", false, false));
    return out;
}

Global_Derid_State::Global_Derid_State() : previous(nep_app::AppState::m_p_instance)
{
    // Nested objects must go in reverse order, since each puts back the pointer it found.
    nep_app::AppState::m_p_instance = &state;
}

Global_Derid_State::~Global_Derid_State()
{
    nep_app::AppState::m_p_instance = previous;
}

std::unique_ptr<nep_tv::Derid::App> start_without_processor(bool os2,
                                                            std::initializer_list<const char*> switches_on)
{
    auto own = std::make_unique<nep_tv::Derid::AppState>(nullptr);
    // Switches are set while the state is still owned here, so that they are in place when `init`
    // runs.
    own->set_switch("os_2.0", os2);
    for (auto* name : switches_on)
        own->set_switch(name, true);
    auto app = std::make_unique<nep_tv::Derid::App>(nullptr, "2.1.1", std::move(own));
    app->init(true);
    seed_notices_shown(app->get_app_state());
    app->wait_for_slot_files();
    return app;
}

void send_nrpn(nep_midi::MIDIProcessor& engine, int msb, int lsb, int value)
{
    // Controllers 99 and 98 select the parameter before 6 and 38 bring the upper and lower seven
    // bits of its value. A value of 300 goes out as 2 and 44; the range is 0 to 16383.
    const int numbers[4][2] = { { 99, msb }, { 98, lsb }, { 6, value >> 7 }, { 38, value & 0x7f } };
    for (auto& n : numbers)
        engine.handleIncomingMidiMessage(nullptr, juce::MidiMessage::controllerEvent(1, n[0], n[1]));
}
} // namespace tonvane_test
