#pragma once

#include <vector>

namespace juce
{
class PropertiesFile;
}

namespace nep_app
{
/** The main window as the application sees it. Message thread. */
class MainGUI_Interface
{
public:
    virtual ~MainGUI_Interface() = default;

    /** The window's width and height first. */
    virtual std::vector<int> get_window_size() const = 0;
    /** Sizes the window for the view it shows. */
    virtual void update_window_size() {}
    /** Shows the window's current view again (layout and visibility). */
    virtual void set_view(bool) {}
    /** The work after construction and `init`; the first layout. */
    virtual void post_create() {}
    virtual void set_midi_connected(bool) {}
    virtual void set_zoom(float, bool, bool, bool) {}
    virtual double get_zoom() const { return 1.0; }
    /** The patch loader has read every slot: the browser may open. Any thread. */
    virtual void enable_browser() {}
    /** The window's own entries of the application's properties file. */
    virtual void store_props(juce::PropertiesFile&) {}
    virtual void restore_props(const juce::PropertiesFile&) {}
};
} // namespace nep_app
