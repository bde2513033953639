/*
 * Gives other code the application's services as pure virtual calls, so that it depends on neither
 * the class that implements them nor the definition of the state object.
 */
#pragma once

#include "app/Skin.h"
#include "app/Storage.h"

namespace nep_app
{
// A forward declaration is enough, since the state is only passed by pointer here.
class AppState;

/** The application services: start-up properties, platform texts, skins, the application
    state, the log, settings and switches. */
class App_Interface : public virtual Storage_Interface
{
public:
    virtual juce::String get_startup_property(const juce::String& key, const juce::String& def) = 0;
    virtual void set_startup_property(const juce::String& key, const juce::String& value,
                                      bool save)
        = 0;
    virtual juce::String get_platform() const = 0;
    virtual juce::String get_platform_version() const = 0;
    virtual void add_skin(const Skin& skin) = 0;
    virtual Skin get_skin(int id) const = 0;
    virtual AppState* get_app_state() = 0;
    virtual const AppState* get_app_state() const = 0;

    /** Appends one line to the log; `new_log` starts the file afresh. */
    virtual void log_msg(const juce::String& message, bool unused = false, bool new_log = false) = 0;

    // A text literal or a plain number as second argument selects this overload, because its
    // built-in conversion to bool outranks the one to juce::var. To give a default, pass a
    // juce::var explicitly.
    virtual juce::var get_setting(const juce::String& key, bool unused) const = 0;
    virtual juce::var get_setting_with_default(const juce::String& key, const juce::var& def,
                                               bool unused) const
        = 0;
    virtual juce::var get_setting(const juce::String& key, const juce::var& def) const = 0;
    virtual juce::String get_setting(const juce::String& key, const juce::String& def,
                                     bool unused) const
        = 0;
    virtual bool get_switch(const juce::String& name) const = 0;
    virtual bool has_plugin_loaded_state(bool clear) = 0;
    // Returned by reference, so the implementing class must keep the string alive after the call.
    virtual const juce::String& get_loaded_preset_name() const = 0;
    virtual juce::File get_mac_ios_asset_path(const juce::String& name) = 0;
};
} // namespace nep_app
