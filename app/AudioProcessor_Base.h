#pragma once

#include "midi/engine/AudioThreadQueues.h"
#include "midi/params/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <mutex>

namespace nep_midi
{
class Parameter;
}

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_app
{
class MainGUI_Interface;
}

namespace nep_audio_app
{
class AudioApp_Base;

/** The audio processor that the standalone holder or a plug-in host drives. It owns the
    application object, forwards host MIDI to the synth and hands queued messages back to the
    host. Message thread, except `processBlock` (audio thread) and the "Host MIDI" thread.

    The audio thread never waits nor allocates: what a block brings for the synth and the host's
    parameter changes are copied into `host_input` and handled on the "Host MIDI" thread; the
    messages for the host wait in `host_output`, written by the other threads (taking turns under
    `host_output_write_lock`) and read by the audio thread without a lock. */
class AudioProcessor_Base : public juce::AudioProcessor,
                            public juce::AsyncUpdater,
                            private nep_midi::Parameters::Host_Change_Queue
{
public:
    static constexpr const char* product_name = "Tonvane-Derid";

    AudioProcessor_Base();
    ~AudioProcessor_Base() override;

    /** Adds the collection as listener and runs the application's start-up sequence. */
    virtual void init();

    const juce::String getName() const override { return product_name; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool hasEditor() const override { return true; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return current_program; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& name) override;
    void getStateInformation(juce::MemoryBlock& dest) override;
    void setStateInformation(const void* data, int size) override;
    juce::AudioProcessorEditor* createEditor() override;
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    virtual bool host_update(nep_midi::Parameter&, double) { return false; }
    virtual void set_capabilities() {}
    virtual void init_app(bool unused) {}

    /** Queues a message for the host; any thread but the audio thread. A message that does not
        fit is counted and reported on the message thread. */
    void add_to_host_output(const juce::MidiMessage& message);

    void set_current_program(int n) { current_program = n; }
    AudioApp_Base* get_app() const { return app.get(); }

    /** Passes MIDI from the host on to the synth (when MIDI thru is on); a controller change that
        echoes one received from the synth within 499 ms is logged and not sent. The "Host MIDI"
        thread, for the blocks' MIDI. */
    static void forward_host_midi(nep_midi::MIDIProcessor& engine, const juce::MidiBuffer& midi);
    /** One message of `forward_host_midi`, MIDI thru taken as on. */
    static void forward_host_message(nep_midi::MIDIProcessor& engine, const juce::MidiMessage& message);

    /** The monitor lines that tell of messages lost to a full queue. */
    static constexpr const char* host_input_full_text =
        "Host MIDI: messages from the host lost, queue full: ";
    static constexpr const char* host_output_full_text = "Host MIDI: messages to the host lost, queue full: ";
    /** Bytes of the host's MIDI buffer a block may fill (its own events and ours). */
    static constexpr int host_block_bytes = 65536;

    //==============================================================================
    // Plug-in state: listeners told after a host state (or the reopen check) was applied.
    // Calls are synchronous, on the thread that applied the state.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void plugin_state_restored(bool ok) = 0;
    };
    void add_state_listener(Listener* l) { state_listeners.add(l); }
    void remove_state_listener(Listener* l) { state_listeners.remove(l); }
    /** Milliseconds from a host state to the check that the synth port is open. */
    static constexpr int reopen_check_delay_ms = 100;

protected:
    void handleAsyncUpdate() override;

    // Plug-in state.
    juce::ListenerList<Listener> state_listeners;
    /** Held by posted reopen checks, so that one due after the processor went does nothing. */
    std::shared_ptr<int> alive_token = std::make_shared<int>(0);
    /** Ports reopened and the stored patch sent again, when the synth port is not open. */
    void reopen_check();

    // The audio block and the "Host MIDI" thread ---------------------------------------------
    /** One message of a block, or one parameter change of the host. */
    struct Host_Event
    {
        enum Kind : juce::uint8
        {
            midi,
            parameter
        };
        Kind kind = midi;
        juce::uint8 size = 0;
        std::array<juce::uint8, 3> bytes{};
        int host_index = 0;
        float value = 0.0f;
    };
    /** Runs what the audio thread queued. */
    class Host_Midi_Thread : public juce::Thread
    {
    public:
        explicit Host_Midi_Thread(AudioProcessor_Base& p) : juce::Thread("Host MIDI"), owner(p) {}
        void run() override;
        nep_midi::Wake_Signal wake;

    private:
        AudioProcessor_Base& owner;
    };
    /** Tells the monitor and the log on the message thread how many messages a full queue lost. */
    class Overflow_Report : public juce::AsyncUpdater
    {
    public:
        explicit Overflow_Report(AudioProcessor_Base& p) : owner(p) {}
        void handleAsyncUpdate() override;

    private:
        AudioProcessor_Base& owner;
    };

    void start_host_midi();
    void stop_host_midi();
    // Parameters::Host_Change_Queue: the host's parameter changes off the message thread.
    void take(int host_index, float normalised) override;
    /** Audio thread: the block's messages for the synth into `host_input`. */
    void take_host_block(const juce::MidiBuffer& midi);
    /** Audio thread: the waiting messages for the host into the block's buffer. */
    void give_host_output(juce::MidiBuffer& midi);
    /** "Host MIDI" thread: forwards and applies what the blocks brought. */
    void run_host_input();

    nep_midi::Bounded_Queue<Host_Event, 4096> host_input;
    std::atomic<int> host_input_lost{ 0 };
    std::atomic<nep_midi::MIDIProcessor*> block_engine{ nullptr }; // set while the thread runs
    std::unique_ptr<Host_Midi_Thread> host_midi_thread;
    std::mutex host_output_write_lock; // never taken by the audio thread
    nep_midi::Message_Fifo<65536> host_output;
    std::atomic<int> host_output_lost{ 0 };
    /** Storage made for the host's buffer: handed over in exchange for the host's own the first
        time a block has messages for the host, so that no block grows the buffer. */
    juce::MidiBuffer host_block_storage;
    const juce::uint8* host_block_storage_data = nullptr;
    Overflow_Report overflow_report{ *this };

    std::unique_ptr<AudioApp_Base> app;
    int current_program = 0;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioProcessor_Base)
};

/** The editor shell "TVMain" into which the main window is placed. */
class AudioProcessorEditor_Base : public juce::AudioProcessorEditor
{
public:
    static constexpr const char* component_name = "TVMain";

    explicit AudioProcessorEditor_Base(AudioProcessor_Base& processor);
    ~AudioProcessorEditor_Base() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Size limits and sizes from the main window's own (unzoomed) size: the shell takes that
        size times the main window's zoom. */
    void set_window_size(int width, int height);
    /** The main window's zoom; 1 without one. */
    double main_window_zoom() const;

    const juce::ComponentBoundsConstrainer& get_size_limits() const { return size_limits; }
    bool has_main_window() const { return main_window != nullptr; }
    /** Puts the main window (not owned) into the shell, at its own size. */
    void set_main_window(juce::Component* window);
    juce::Component* get_main_window() const { return main_window; }

protected:
    nep_app::MainGUI_Interface* main_gui() const;

    AudioProcessor_Base& owner;

    /** The tooltip window, made when the mouse moves over the shell and released after a few
        still seconds: a tooltip window polls the mouse ten times a second for as long as it
        exists, which an idle editor should not pay for. */
    class Lazy_Tooltips : private juce::MouseListener, private juce::Timer
    {
    public:
        static constexpr int still_ms = 5000;
        static constexpr int check_ms = 1000;

        explicit Lazy_Tooltips(juce::Component& area);
        ~Lazy_Tooltips() override;
        bool has_window() const { return window != nullptr; }

    private:
        void mouseMove(const juce::MouseEvent&) override { touched(); }
        void mouseEnter(const juce::MouseEvent&) override { touched(); }
        void mouseDrag(const juce::MouseEvent&) override { touched(); }
        void mouseDown(const juce::MouseEvent&) override { touched(); }
        void touched();
        void timerCallback() override;

        juce::Component& area;
        std::unique_ptr<juce::TooltipWindow> window;
        juce::uint32 last_touch = 0;
    };
    Lazy_Tooltips tooltips{ *this };
    juce::Component* main_window = nullptr;
    juce::ComponentBoundsConstrainer size_limits;
    int window_width = 0;
    int window_height = 0;
    double min_zoom = 0.4;
    // Set while the shell sizes itself from the window: that size is no zoom of the user's.
    bool sizing = false;
};
} // namespace nep_audio_app
