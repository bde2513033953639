#pragma once

// What a section panel may be built with: the synth page that holds it. The synth page base
// implements it; the sections use `get_app`, `get_instance` and `custom_button_pressed`.
// Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_gui
{
class SynthMain_Interface
{
public:
    virtual ~SynthMain_Interface() = default;

    virtual nep_app::AudioApp_Interface* get_app() = 0;
    virtual const nep_app::AudioApp_Interface* get_app() const = 0;
    virtual void setup_flex(bool) {}
    virtual juce::Colour get_colour() const { return juce::Colours::transparentBlack; }
    virtual void clear_dirty(bool) {}
    virtual void refresh_dirty(bool) {}
    /** The synth instance the page shows; -1 for none. */
    virtual int get_instance(bool single_as_none) const = 0;
    virtual int get_num_instances() const { return 1; }
    virtual void custom_button_pressed(int, bool) {}
    /** A header button of the section with parameter prefix `key`: index -1 is a group's
        "Auto" button, any other picks the member or page to show. */
    virtual void custom_button_pressed(const juce::String& key, int index, bool state) = 0;
    virtual void resized() {}
    virtual void set_child_visibility() {}
    virtual bool is_visible() const { return true; }
    virtual bool is_full_screen() const { return false; }
    virtual void post_command_message(int) {}
    virtual void handleCommandMessage(int) {}
    virtual void show_macros(bool) {}
    virtual void show_mods(bool) {}
    virtual void show_single_macro(bool, int, int) {}
    virtual void show_single_mod(bool, int, int) {}
    virtual void set_enabled(bool) {}
    virtual void update_dynamic_content() {}
    virtual int get_mobile_layout() const { return -1; }
    virtual void set_mobile_layout(int) {}
    virtual void mod_depth_changed(int, int) {}
    virtual void update_dirty_against_preset(bool) {}
};
} // namespace nep_gui
