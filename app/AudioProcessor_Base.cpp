#include "app/AudioProcessor_Base.h"
#include "midi/engine/MIDIProcessor.h"

#include "app/AudioAppState.h"
#include "app/AudioApp_Base.h"
#include "app/MainGUI_Interface.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_audio_app
{
namespace
{
// Size of the shell while no main window fills it.
constexpr int placeholder_width = 800;
constexpr int placeholder_height = 400;

/** The standalone window is placed while its editor is still empty; once the editor has its
    real size a window that hangs off the screen is centred on it (its top-left kept on the
    screen when it is larger). A position the user chose that fits is kept. */
void keep_on_screen(juce::Component& top)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect(top.getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return;
    const auto area = display->userArea;
    const auto bounds = top.getBounds();
    if (area.contains(bounds))
        return;
    top.setTopLeftPosition(juce::jmax(area.getX(), area.getCentreX() - bounds.getWidth() / 2),
                           juce::jmax(area.getY(), area.getCentreY() - bounds.getHeight() / 2));
}

// MidiBuffer's own bytes per event: its sample position and its size.
constexpr int event_header_bytes = (int) (sizeof(juce::int32) + sizeof(juce::uint16));

/** The messages of a block that go on towards the synth: notes, controllers, program changes,
    pressures, pitch bend and the clock; none is longer than three bytes. */
bool goes_to_synth(const juce::uint8* data, int size)
{
    if (size < 1 || size > 3)
        return false;
    const int status = data[0];
    return (status >= 0x80 && status < 0xf0) || status == 0xf8;
}
} // namespace

AudioProcessor_Base::AudioProcessor_Base()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    host_block_storage.ensureSize((size_t) host_block_bytes);
    host_block_storage_data = host_block_storage.data.begin();
}

AudioProcessor_Base::~AudioProcessor_Base()
{
    stop_host_midi();
    cancelPendingUpdate();
    // Only a look-and-feel this instance installed is taken back: asking for the default makes
    // JUCE's desktop, which queries the system's settings (a scan made and dropped the instance).
    if (app != nullptr && app->get_laf() != nullptr)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);

    if (app != nullptr)
        if (auto* engine = app->get_midi_proc())
            engine->send_all_notes_off(false);

    if (AppState::m_p_audio_proc == this)
    {
        auto* state = nep_app::AppState::m_p_instance;
        nep_app::AppState::m_p_instance = nullptr;
        delete state;
        AppState::m_p_audio_proc = nullptr;
    }

    if (app != nullptr && app->get_params() != nullptr)
        removeListener(app->get_params());
    app.reset();
}

void AudioProcessor_Base::init()
{
    if (app == nullptr)
        return;
    app->init(true);
    // The edition builds the collection during `init`; it hears the host's parameter changes.
    if (auto* collection = app->get_params())
        addListener(collection);
    start_host_midi();
}

bool AudioProcessor_Base::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto set = layout.getMainOutputChannelSet();
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

const juce::String AudioProcessor_Base::getProgramName(int index)
{
    auto* set = app != nullptr ? app->get_presets() : nullptr;
    if (set != nullptr && index >= 0 && index < set->size())
        if (auto* patch = set->get(index, false, true, true))
            return patch->get_name(false, true);
    return "N/A";
}

void AudioProcessor_Base::changeProgramName(int index, const juce::String& name)
{
    // An index outside the store changes nothing.
    auto* set = app != nullptr ? app->get_presets() : nullptr;
    if (set != nullptr && index >= 0 && index < set->size())
        if (auto* patch = set->get(index, false, true, true))
            patch->set_name(name, false);
}

juce::AudioProcessorEditor* AudioProcessor_Base::createEditor()
{
    // An editor opened is a use of the plug-in: what its start held back is written now.
    if (app != nullptr)
        app->release_home_writes();
    auto* shell = new AudioProcessorEditor_Base(*this);
    if (nep_app::AppState::m_phone || nep_app::AppState::m_tablet)
    {
        shell->setSize(1024, 768);
        triggerAsyncUpdate();
    }
    else if (nep_app::AppState::plugin_build())
    {
        // In a host the editor comes and goes; the main window is built once and moved into
        // each new shell, which takes its size times its zoom.
        const bool built = app != nullptr && app->post_create(shell, false);
        if (auto* gui = built ? app->get_main_gui_interface() : nullptr)
        {
            shell->set_main_window(app->get_main_window());
            shell->setConstrainer(const_cast<juce::ComponentBoundsConstrainer*>(&shell->get_size_limits()));
            gui->set_view(true);
            gui->update_window_size();
            const auto size = gui->get_window_size();
            shell->set_window_size(size[0], size[1]);
        }
        else
        {
            shell->setSize(1, 1);
            if (auto* top = shell->getTopLevelComponent(); top != nullptr && top != shell)
                top->setVisible(false);
        }
    }
    else
    {
        shell->setSize(1, 1);
    }
    return shell;
}

//==============================================================================
// The audio block and what it hands to other threads: the block's MIDI for the synth and the
// host's parameter changes go to the "Host MIDI" thread, the messages for the host come back
// through a queue the audio thread reads without a lock.
void AudioProcessor_Base::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (!audio.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < audio.getNumChannels(); ++ch)
            audio.clear(ch, 0, audio.getNumSamples());

    if (!midi.isEmpty())
        take_host_block(midi);
    give_host_output(midi);
}

void AudioProcessor_Base::take_host_block(const juce::MidiBuffer& midi)
{
    auto* engine = block_engine.load();
    if (engine == nullptr || !engine->get_settings().midi_thru.load())
        return;
    bool taken = false;
    for (const auto event : midi)
    {
        if (!goes_to_synth(event.data, event.numBytes))
            continue;
        Host_Event e;
        e.size = (juce::uint8) event.numBytes;
        std::copy(event.data, event.data + event.numBytes, e.bytes.begin());
        if (host_input.push(e))
            taken = true;
        else
            ++host_input_lost;
    }
    if (taken)
        host_midi_thread->wake.post();
}

void AudioProcessor_Base::take(int host_index, float normalised)
{
    Host_Event e;
    e.kind = Host_Event::parameter;
    e.host_index = host_index;
    e.value = normalised;
    if (!host_input.push(e))
    {
        ++host_input_lost;
        return;
    }
    if (host_midi_thread != nullptr)
        host_midi_thread->wake.post();
}

void AudioProcessor_Base::give_host_output(juce::MidiBuffer& midi)
{
    if (host_output.is_empty())
        return;
    // Hosts keep one buffer, which they clear and never free: once it holds our storage no
    // later block grows it. Its events are copied in first.
    if (midi.data.begin() != host_block_storage_data &&
        host_block_storage.data.begin() == host_block_storage_data &&
        midi.data.size() <= host_block_bytes / 2)
    {
        host_block_storage.clear();
        host_block_storage.addEvents(midi, 0, -1, 0);
        midi.swapWith(host_block_storage);
    }
    // (A host that hands in a buffer of its own each time gets the messages appended to it.)
    const bool ours = midi.data.begin() == host_block_storage_data;
    host_output.pop_each([&](const juce::uint8* data, int size) {
        if (ours && midi.data.size() + size + event_header_bytes > host_block_bytes)
            return false; // the next block takes it
        midi.addEvent(data, size, 0);
        return true;
    });
}

void AudioProcessor_Base::add_to_host_output(const juce::MidiMessage& message)
{
    bool fits = false;
    {
        const std::lock_guard<std::mutex> turn(host_output_write_lock);
        fits = host_output.push(message.getRawData(), message.getRawDataSize());
    }
    if (!fits)
    {
        ++host_output_lost;
        overflow_report.triggerAsyncUpdate();
    }
}

//==============================================================================
// The "Host MIDI" thread

void AudioProcessor_Base::start_host_midi()
{
    if (host_midi_thread != nullptr || app == nullptr)
        return;
    host_midi_thread = std::make_unique<Host_Midi_Thread>(*this);
    host_midi_thread->startThread();
    block_engine = dynamic_cast<nep_midi::MIDIProcessor*>(app->get_midi_proc());
    if (auto* params = dynamic_cast<nep_midi::Parameters*>(app->get_params()))
        params->set_host_change_queue(this);
}

void AudioProcessor_Base::stop_host_midi()
{
    if (host_midi_thread == nullptr)
        return;
    if (app != nullptr)
        if (auto* params = dynamic_cast<nep_midi::Parameters*>(app->get_params()))
            params->set_host_change_queue(nullptr);
    block_engine = nullptr;
    host_midi_thread->signalThreadShouldExit();
    host_midi_thread->wake.post();
    host_midi_thread->stopThread(-1);
    host_midi_thread.reset();
    overflow_report.cancelPendingUpdate();
}

void AudioProcessor_Base::Host_Midi_Thread::run()
{
    while (!threadShouldExit())
    {
        wake.wait();
        if (!threadShouldExit())
            owner.run_host_input();
    }
}

void AudioProcessor_Base::run_host_input()
{
    auto* engine = app != nullptr ? dynamic_cast<nep_midi::MIDIProcessor*>(app->get_midi_proc()) : nullptr;
    auto* params = app != nullptr ? dynamic_cast<nep_midi::Parameters*>(app->get_params()) : nullptr;
    Host_Event e;
    while (host_input.pop(e))
    {
        if (e.kind == Host_Event::parameter)
        {
            if (params != nullptr)
                params->apply_host_change(e.host_index, e.value);
        }
        else if (engine != nullptr)
        {
            forward_host_message(*engine, juce::MidiMessage(e.bytes.data(), e.size));
        }
    }
    if (host_input_lost.load() > 0)
        overflow_report.triggerAsyncUpdate();
}

void AudioProcessor_Base::Overflow_Report::handleAsyncUpdate()
{
    auto* engine =
        owner.app != nullptr ? dynamic_cast<nep_midi::MIDIProcessor*>(owner.app->get_midi_proc()) : nullptr;
    const std::pair<std::atomic<int>*, const char*> counts[] = {
        { &owner.host_input_lost, host_input_full_text }, { &owner.host_output_lost, host_output_full_text }
    };
    for (const auto& [count, text] : counts)
        if (const int lost = count->exchange(0); lost > 0 && engine != nullptr)
            engine->add_monitor_message(text + juce::String(lost), true, true);
}

//==============================================================================
// Forwarding

void AudioProcessor_Base::forward_host_midi(nep_midi::MIDIProcessor& engine, const juce::MidiBuffer& midi)
{
    if (!engine.get_settings().midi_thru.load())
        return;
    for (const auto event : midi)
        forward_host_message(engine, event.getMessage());
}

void AudioProcessor_Base::forward_host_message(nep_midi::MIDIProcessor& engine,
                                               const juce::MidiMessage& message)
{
    const auto bytes = [&message] {
        const auto* d = message.getRawData();
        return std::vector<juce::uint8>(d, d + message.getRawDataSize());
    };
    const int channel = message.getChannel();

    if (message.isNoteOnOrOff())
    {
        const juce::String state = message.isNoteOn() ? "on" : "off";
        engine.add_monitor_message(false, bytes(), {},
                                   "Host: Note Ch." + juce::String(channel) + ": " + state + " " +
                                       juce::String(message.getNoteNumber()) + " " +
                                       juce::String(message.getVelocity()));
        engine.output_note_msg(0, message, true);
    }
    else if (message.isController() && engine.is_host_midi())
    {
        engine.handleIncomingMidiMessage(nullptr, message);
    }
    else if (message.isController())
    {
        const int cc = message.getControllerNumber();
        const int value = message.getControllerValue();
        const juce::String text =
            "Host: CC Ch." + juce::String(channel) + ": " + juce::String(cc) + " " + juce::String(value);
        if (engine.take_history_match(channel, cc, value))
        {
            engine.add_monitor_message(true, bytes(), {}, text + " (from synth, not sent)");
            return;
        }
        engine.add_monitor_message(true, bytes(), {}, text);
        if (cc == 0)
            engine.set_host_bank_msb(value);
        else if (cc == 32)
            engine.set_host_bank_lsb(value);
        else
            engine.output_cc_msg(0, message, true, false, "", true);
    }
    else if (message.isProgramChange())
    {
        engine.set_prog_change(channel, message.getProgramChangeNumber(), false, true);
    }
    else if (message.isAftertouch() || message.isChannelPressure() || message.isPitchWheel())
    {
        engine.output_cc_msg(0, message, true, false, "Host: ", true);
    }
    else if (message.isMidiClock())
    {
        engine.output_raw_msg(0, message);
    }
}

void AudioProcessor_Base::handleAsyncUpdate()
{
    auto* editor = dynamic_cast<AudioProcessorEditor_Base*>(getActiveEditor());

    if (nep_app::AppState::m_phone || nep_app::AppState::m_tablet)
    {
        if (app != nullptr)
            app->init(false);
        return;
    }

    // Without an editor nothing is built. A host's editor builds the main window itself
    // (createEditor): in a host the processor's update may run on a message thread of the
    // plug-in's own (on Linux until the host attaches an editor), while the host is still
    // setting the instance up, and the start-up's host writes must not reach it from there.
    if (editor == nullptr)
        return;
    if (app != nullptr && !editor->has_main_window())
        app->post_create(editor, true);
    // Until then (or without a model) the standalone window shows the empty shell.
    if (nep_app::AppState::m_standalone && !editor->has_main_window())
        editor->setSize(placeholder_width, placeholder_height);
    if (editor->has_main_window())
        if (auto* gui = app->get_main_gui_interface())
            gui->set_view(true);

    if (auto* top = editor->getTopLevelComponent())
    {
        if (nep_app::AppState::m_standalone && top != editor && !top->isVisible())
            keep_on_screen(*top);
        top->setVisible(true);
    }
}

AudioProcessorEditor_Base::AudioProcessorEditor_Base(AudioProcessor_Base& p)
    : juce::AudioProcessorEditor(p), owner(p)
{
    setName(component_name);
    setResizable(true, true);
}

AudioProcessorEditor_Base::~AudioProcessorEditor_Base()
{
    // The application object owns the main window; it outlives this shell.
    if (main_window != nullptr)
        removeChildComponent(main_window);

    // In a host the temporary patch keeps the editor's last state (the main window's own state
    // joins here once a main window exists).
    if (nep_app::AppState::m_standalone)
        return;
    auto* app = owner.get_app();
    auto* set = app != nullptr ? app->get_presets() : nullptr;
    if (auto* temp = set != nullptr ? set->get_temp_preset(0) : nullptr)
    {
        // A patch fetched meanwhile fills the temporary patch on the MIDI input thread: it waits,
        // and is not mixed with the editor's state.
        auto* params = dynamic_cast<nep_midi::Parameters*>(app->get_params());
        {
            std::unique_lock<std::recursive_mutex> hold;
            if (params != nullptr)
                hold = params->hold_patch_values();
            temp->get_data().vals.clear();
            temp->get_data().text_vals.clear();
            temp->save_gui(0, false, false);
        }
        // The patch holds what the editor shows: the dirty state follows.
        if (params != nullptr)
        {
            params->clear_data_edits();
            params->update_dirty_state(true, nullptr);
        }
    }
}

void AudioProcessorEditor_Base::set_main_window(juce::Component* window)
{
    if (main_window == window)
        return;
    if (main_window != nullptr)
        removeChildComponent(main_window);
    main_window = window;
    if (window == nullptr)
        return;
    addAndMakeVisible(window);
    window->setTopLeftPosition(0, 0);
    if (window_width == 0 && window_height == 0)
        set_window_size(window->getWidth(), window->getHeight());
    else
        set_window_size(window_width, window_height);
}

void AudioProcessorEditor_Base::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

AudioProcessorEditor_Base::Lazy_Tooltips::Lazy_Tooltips(juce::Component& a) : area(a)
{
    area.addMouseListener(this, true);
}

AudioProcessorEditor_Base::Lazy_Tooltips::~Lazy_Tooltips()
{
    area.removeMouseListener(this);
}

void AudioProcessorEditor_Base::Lazy_Tooltips::touched()
{
    last_touch = juce::Time::getMillisecondCounter();
    if (window == nullptr)
        window = std::make_unique<juce::TooltipWindow>();
    if (!isTimerRunning())
        startTimer(check_ms);
}

void AudioProcessorEditor_Base::Lazy_Tooltips::timerCallback()
{
    if (juce::Time::getMillisecondCounter() - last_touch < (juce::uint32) still_ms)
        return;
    if (window != nullptr && window->isVisible())
        return; // a tip on show stays until it goes
    window.reset();
    stopTimer();
}

double AudioProcessorEditor_Base::main_window_zoom() const
{
    auto* gui = main_gui();
    return gui != nullptr ? gui->get_zoom() : 1.0;
}

void AudioProcessorEditor_Base::resized()
{
    // The resize corner (or a host) sized the shell: the window zooms to fill it.
    auto* gui = main_gui();
    if (sizing || main_window == nullptr || gui == nullptr || !main_window->isVisible() || window_width == 0)
        return;
    // The size the current zoom gives needs no new zoom (and one from whole pixels would creep).
    if (getWidth() != juce::roundToInt(window_width * gui->get_zoom()))
    {
        const double zoom = juce::jmax(min_zoom, (double) getWidth() / window_width);
        gui->set_zoom((float) zoom, false, false, true);
    }
    // The window keeps its proportions: the height follows the width.
    const int height = juce::roundToInt(window_height * gui->get_zoom());
    if (height != getHeight())
    {
        const juce::ScopedValueSetter<bool> hold(sizing, true);
        setSize(juce::roundToInt(window_width * gui->get_zoom()), height);
    }
}

nep_app::MainGUI_Interface* AudioProcessorEditor_Base::main_gui() const
{
    auto* app = owner.get_app();
    return app != nullptr ? app->get_main_gui_interface() : nullptr;
}

void AudioProcessorEditor_Base::set_window_size(int width, int height)
{
    window_width = width;
    window_height = height;

    const int min_w = juce::jmax(0, (int) (min_zoom * width));
    const int min_h = juce::jmax(0, (int) (min_zoom * height));
    size_limits.setMinimumSize(min_w, min_h);
    size_limits.setMaximumSize(juce::jmax(min_w, 2 * width), juce::jmax(min_h, 2 * height));
    size_limits.setFixedAspectRatio(height > 0 && width > 0 ? (double) width / height : 0.0);

    if (main_window != nullptr)
        main_window->setSize(width, height);
    const double zoom = main_window_zoom();
    const juce::ScopedValueSetter<bool> hold(sizing, true);
    setSize(juce::roundToInt(width * zoom), juce::roundToInt(height * zoom));
}
} // namespace nep_audio_app
