#include "app/StandaloneApp.h"

#include "app/App_Base.h"
#include "app/UserFolders.h"
#include "midi/files/FileIO.h"
#include "midi/files/KeptAsideNotice.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace
{
std::atomic<bool> termination_requested { false };

extern "C" void on_termination_signal(int)
{
    termination_requested.store(true);
}

constexpr int quit_retry_ms = 100;
constexpr int signal_poll_ms = 100;
} // namespace

nep_StandaloneFilterApp::nep_StandaloneFilterApp()
{
    // First of all: a quit asked for while the window and the model are still being built is
    // taken up by the timer as soon as the message loop runs, so it ends cleanly.
    std::signal(SIGTERM, on_termination_signal);
    std::signal(SIGINT, on_termination_signal);
    startTimer(signal_poll_ms);

    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.folderName = nep_app::UserFolders::holder_settings().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    app_properties.setStorageParameters(options);
}

juce::StandaloneFilterWindow* nep_StandaloneFilterApp::createWindow()
{
    return new juce::StandaloneFilterWindow(
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        app_properties.getUserSettings(), false, {}, nullptr, {}, false);
}

void nep_StandaloneFilterApp::initialise(const juce::String&)
{
    // Without a screen there is nothing to show the window on (and the window's placement
    // would read a display that does not exist): say so and end.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::fprintf(stderr, "%s: no display to show the window on (is DISPLAY set?)\n",
                     getApplicationName().toRawUTF8());
        setApplicationReturnValue(1);
        quit();
        return;
    }

    // Settings that cannot be read are kept aside before the window reads them; the line is
    // logged once the model has started the log of this run.
    juce::String kept_aside;
    const auto settings_file = app_properties.getStorageParameters().getDefaultFile();
    if (nep_midi::FileIO::keep_aside_if_unreadable(
            settings_file, [&kept_aside](const juce::String& line) { kept_aside = line; }))
        nep_midi::Kept_Aside_Notice::note(nep_midi::Kept_Aside_Notice::Kind::settings,
                                          settings_file.getFileName());
    main_window.reset(createWindow());
    if (kept_aside.isNotEmpty())
        nep_app::App_Base::append_log(kept_aside);
    main_window->setResizable(false, false);
    main_window->setUsingNativeTitleBar(true);
    main_window->setVisible(false);
}

void nep_StandaloneFilterApp::shutdown()
{
    stopTimer();
    main_window = nullptr;
    app_properties.saveIfNeeded();
}

int nep_StandaloneFilterApp::dismiss_modal_windows()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    const int open = modal->getNumModalComponents();

    // Index 0 is the most recently opened window.
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
    for (int i = 0; i < open; ++i)
        windows.add(modal->getModalComponent(i));
    for (auto& w : windows)
        if (w != nullptr)
            w->exitModalState(0);
    return open;
}

void nep_StandaloneFilterApp::systemRequestedQuit()
{
    if (dismiss_modal_windows() > 0)
    {
        juce::Timer::callAfterDelay(quit_retry_ms, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }
    quit();
}

void nep_StandaloneFilterApp::timerCallback()
{
    if (termination_requested.exchange(false))
        systemRequestedQuit();
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new nep_StandaloneFilterApp();
}
