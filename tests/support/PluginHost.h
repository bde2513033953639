#pragma once

// A small VST3 host of our own, on JUCE's VST3 hosting: it finds the plug-in in a bundle,
// makes instances, prepares and runs them, shows their editor in a window of its own and hands
// their state back and forth, as a music program does with any plug-in.
//
// The plug-in is a shared object with its own copy of JUCE and of the program: nothing of it is
// reached but through the VST3 interfaces, the X server (its editor's pixels, input through the
// XTest extension) and the MIDI devices handed to it (MIDIBridge.h).
//
// Message thread: everything, except `process` (the audio thread of the caller's choosing) and
// the recording of parameter events (any thread).
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tonvane_test
{
class PluginHost
{
public:
    /** The bundle that the build made. */
    static juce::File built_bundle();
    /** The shared object inside a bundle (for this machine's architecture). */
    static juce::File module_of(const juce::File& bundle);

    static constexpr double sample_rate = 48000.0;
    static constexpr int block_size = 256;

    PluginHost();
    ~PluginHost();

    /** Every plug-in the bundle declares, as a host's scan lists them. */
    juce::OwnedArray<juce::PluginDescription> scan(const juce::File& bundle);

    /** Makes an instance of the description and prepares it to play; false (with the error in
        `last_error`) when it cannot be made. Replaces an instance held before. */
    bool load(const juce::PluginDescription& description);
    /** Closes the editor and deletes the instance. */
    void unload();
    juce::AudioPluginInstance* instance() { return plugin.get(); }
    juce::String last_error;

    /** Runs one silent block; returns its duration in milliseconds. Audio thread. */
    double process_block();
    /** The same with `events` as the host's MIDI for the block. */
    double process_block(const juce::MidiBuffer& events);

    // The editor, in a desktop window at the top-left of the screen.
    bool open_editor();
    /** The last `open_editor`'s parts: the plug-in making its editor, and the host's window made
        around it (which lays the editor out); its first paint follows in the message loop. */
    struct Open_Times
    {
        double build_ms = 0.0;
        double window_ms = 0.0;
    };
    Open_Times last_open;
    void close_editor();
    juce::AudioProcessorEditor* editor() { return editor_component; }
    /** The editor's area on the screen. */
    juce::Rectangle<int> editor_screen_bounds() const;
    /** Resizes the editor as a user resizing the host's window does. */
    void resize_editor(int width, int height);
    /** Moves the editor's window to a point of the screen (where another host's window is not). */
    void move_editor(juce::Point<int> top_left);

    juce::MemoryBlock get_state();
    void set_state(const juce::MemoryBlock& state);

    // What the plug-in told the host about its parameters.
    struct Event
    {
        enum class Kind
        {
            begin,
            change,
            end
        };
        Kind kind;
        int index;
        float value;
    };
    std::vector<Event> events() const;
    void clear_events();

private:
    class Listener;
    class Host_Window;

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<Listener> listener;
    std::unique_ptr<Host_Window> window;
    juce::AudioProcessorEditor* editor_component = nullptr;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;

    mutable std::mutex events_mutex;
    std::vector<Event> recorded;
};

/** The X server's pixels and input devices, as a user's screen, mouse and eyes: what a plug-in's
    editor draws is read from the screen, and input reaches it as the system's own. */
namespace screen
{
/** The pixels of an area of the screen (the part that lies on it; empty when none does). */
juce::Image capture(juce::Rectangle<int> area);
/** Whether every pixel has the colour of the first (nothing drawn there). */
bool uniform(const juce::Image& image);
/** Moves the pointer, presses and releases the left button, through the XTest extension. */
void move_to(juce::Point<int> at);
void press();
void release();
} // namespace screen
} // namespace tonvane_test
