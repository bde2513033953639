// Entry point of every test executable: a private HOME, JUCE's message manager on the main
// thread (the tests' message thread), then the tests.
#include "support/PrivateDisplay.h"
#include "support/TestHome.h"
#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the X connection below stays open on purpose, and the X libraries keep
// their caches until exit; a delayed call still pending when a test ends is freed only when it
// fires. None of these is a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\nleak:juce::Timer::callAfterDelay\n";
}
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<tonvane_test::PrivateDisplay> display;
    if (tonvane_test::PrivateDisplay::requested())
        display = std::make_unique<tonvane_test::PrivateDisplay>();
    tonvane_test::TestHome home;
    tonvane_test::intern_window_manager_atoms();
    juce::ScopedJuceInitialiser_GUI juce_init;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
