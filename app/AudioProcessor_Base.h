#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
    host. Message thread, except `processBlock` (audio thread). The host output queue is
    written from any thread and drained by the audio thread under its own lock. */
class AudioProcessor_Base : public juce::AudioProcessor, public juce::AsyncUpdater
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

    /** Queues a message for the host; any thread. */
    void add_to_host_output(const juce::MidiMessage& message);

    void set_current_program(int n) { current_program = n; }
    AudioApp_Base* get_app() const { return app.get(); }

    /** Passes MIDI from the host on to the synth (when MIDI thru is on); a controller change that
        echoes one received from the synth within 499 ms is logged and not sent. Audio thread. */
    static void forward_host_midi(nep_midi::MIDIProcessor& engine, const juce::MidiBuffer& midi);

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

    juce::CriticalSection host_output_lock;
    juce::MidiMessageSequence host_output;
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
