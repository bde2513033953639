#include "app/StandaloneApp.h"

#include "app/App_Base.h"
#include "app/UserFolders.h"
#include "midi/files/FileIO.h"
#include "midi/files/KeptAsideNotice.h"
#include "midi/files/XmlInput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The signal handler only writes a byte into this pipe (which a handler may do); the quit
// watch reads it. Read end first.
int quit_pipe[2] = { -1, -1 };
constexpr char quit_byte = 'q';
constexpr char stop_byte = 's';

extern "C" void on_termination_signal(int)
{
    const char byte = quit_byte;
    [[maybe_unused]] const auto written = ::write(quit_pipe[1], &byte, 1);
}

// The system's ways of asking a program to end (a closed terminal sends the hang-up): each quits
// in order, saving what a quit saves.
constexpr int quit_signals[] = { SIGTERM, SIGINT, SIGHUP };

constexpr int quit_retry_ms = 100;
constexpr int watch_stop_ms = 2000;

/** Turns each termination signal into a quit request on the message thread. Blocked in its
    read while no signal comes, it wakes nothing. */
class Quit_Watch : public juce::Thread
{
public:
    Quit_Watch() : juce::Thread("Quit watch") {}

    void run() override
    {
        while (!threadShouldExit())
        {
            char byte = 0;
            const auto n = ::read(quit_pipe[0], &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1 || byte != quit_byte)
                return;
            // Queued before the message loop runs, the request is taken up as soon as it does.
            juce::MessageManager::callAsync([] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
    }
};
} // namespace

nep_StandaloneFilterApp::nep_StandaloneFilterApp()
{
    // First of all: a quit asked for while the window and the model are still being built is
    // taken up as soon as the message loop runs, so it ends cleanly.
    if (::pipe2(quit_pipe, O_CLOEXEC) == 0)
    {
        quit_watch = std::make_unique<Quit_Watch>();
        quit_watch->startThread();
        for (int sig : quit_signals)
            std::signal(sig, on_termination_signal);
    }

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
    const auto dropped = drop_unreadable_audio_setup();
    main_window.reset(createWindow());
    for (const auto& line : { kept_aside, dropped })
        if (line.isNotEmpty())
            nep_app::App_Base::append_log(line);
    main_window->setResizable(false, false);
    main_window->setUsingNativeTitleBar(true);
    main_window->setVisible(false);
}

juce::String nep_StandaloneFilterApp::drop_unreadable_audio_setup()
{
    // The holder reads its audio set-up with the library's own XML parser, which must never see
    // what the checked reader refuses: such a value goes, and the set-up starts from defaults.
    auto* settings = app_properties.getUserSettings();
    const auto text = settings != nullptr ? settings->getValue(audio_setup_key) : juce::String();
    if (text.isEmpty())
        return {};
    const auto parsed = nep_midi::xml_input::parse(text);
    if (parsed.root != nullptr)
        return {};
    settings->removeValue(audio_setup_key);
    return "Cannot read the audio set-up in " + settings->getFile().getFullPathName() + " (" + parsed.error +
           "): it starts from the defaults";
}

void nep_StandaloneFilterApp::shutdown()
{
    stop_quit_watch();
    main_window = nullptr;
    app_properties.closeFiles();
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

void nep_StandaloneFilterApp::stop_quit_watch()
{
    if (quit_watch == nullptr)
        return;
    for (int sig : quit_signals)
        std::signal(sig, SIG_DFL);
    const char byte = stop_byte;
    [[maybe_unused]] const auto written = ::write(quit_pipe[1], &byte, 1);
    quit_watch->stopThread(watch_stop_ms);
    quit_watch.reset();
    for (auto& fd : quit_pipe)
    {
        ::close(fd);
        fd = -1;
    }
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new nep_StandaloneFilterApp();
}
