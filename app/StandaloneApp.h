#pragma once

#include "app/SettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The standalone application: one hidden, non-resizable window with the native title bar,
    whose holder builds the processor. A quit request first dismisses open modal windows. */
class nep_StandaloneFilterApp : public juce::JUCEApplication
{
public:
    nep_StandaloneFilterApp();

    const juce::String getApplicationName() override { return "Tonvane-Derid"; }
    const juce::String getApplicationVersion() override { return "2.1.1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    virtual juce::StandaloneFilterWindow* createWindow();

    /** Ends every active modal window with result 0, most recently opened first; returns how
        many were active. */
    static int dismiss_modal_windows();

private:
    /** Ends the thread that turns termination signals (the system's quit request on this
        platform: SIGTERM, SIGINT, SIGHUP) into quit requests. */
    void stop_quit_watch();

    /** Removes an audio set-up from the holder's settings that the checked XML reader refuses;
        returns the log line saying so (empty when there was none to remove). */
    juce::String drop_unreadable_audio_setup();

    /** The holder's key of its audio set-up (an XML text). */
    static constexpr const char* audio_setup_key = "audioSetup";

    std::unique_ptr<juce::Thread> quit_watch;
    nep_app::Settings_Files app_properties;
    std::unique_ptr<juce::StandaloneFilterWindow> main_window;
};
