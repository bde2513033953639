#pragma once

// The on-screen keyboard and drum-pad panel, as far as the main window builds it so far: its
// options and the per-channel states restored from the settings.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nep_gui
{
/** Message thread only. */
class Keyboard : public juce::Component
{
public:
    /** Told of what the panel plays. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
    };

    enum class Mode
    {
        keyboard = 1,
        drumpads = 2
    };

    struct KeyboardOptions
    {
        std::vector<int> channels; // MIDI channel of each keyboard channel
        juce::StringArray channel_names;
        std::vector<int> channel_parts;            // part each channel plays
        std::vector<juce::uint32> channel_colours; // ARGB
    };

    struct DrumpadOptions
    {
        std::vector<int> pad_parts;
        std::vector<int> pad_channels; // MIDI channel of each drum-pad channel
        juce::StringArray pad_names;
    };

    struct KeyboardChannelState
    {
        int channel = 1;
        int part = -1; // -1: no part
        juce::Colour colour;
        juce::String name;
        int octave = 0;
        int root = 0;
        int scale = 0;
        bool link_quant = false;
    };

    struct DrumpadState
    {
        juce::String name;
        int part = -1;
        int channel = 10;
        bool link_quant = false;
    };

    static constexpr const char* keyboard_name = "Keyboard";
    static constexpr const char* drumpad_name = "Drumpad";

    Keyboard(Listener* listener, Mode mode);
    ~Keyboard() override;

    Mode get_mode() const { return mode; }
    Listener* get_listener() const { return listener; }

    KeyboardOptions options;
    DrumpadOptions drumpad_options;
    std::vector<KeyboardChannelState> channel_states;
    std::vector<DrumpadState> drumpad_states;

    juce::ToggleButton link_button{ "Link" };
    juce::ToggleButton quant_button{ "Quant" };

private:
    Listener* listener;
    Mode mode;
};
} // namespace nep_gui
