// Entry point of every test executable: a private HOME, JUCE's message manager on the main
// thread (the tests' message thread), then the tests.
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the X connection below stays open on purpose, and the X libraries keep
// their caches until exit; neither is a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\n";
}
#endif

namespace
{
// The tests run under a bare X server without a window manager, where the window-manager atoms
// that JUCE only looks up do not exist yet; interning them lets its windows be shown there. The
// connection stays open: a bare server forgets its atoms when its last client disconnects.
void intern_window_manager_atoms()
{
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    const char* names[] = {
        "CLIPBOARD", "TARGETS", "UTF8_STRING", "WM_CHANGE_STATE", "WM_DELETE_WINDOW",
        "WM_PROTOCOLS", "WM_STATE", "WM_TAKE_FOCUS", "XdndActionAsk", "XdndActionCopy",
        "XdndActionDescription", "XdndActionLink", "XdndActionList", "XdndActionMove",
        "XdndActionPrivate", "XdndAware", "XdndDrop", "XdndEnter", "XdndFinished", "XdndLeave",
        "XdndPosition", "XdndSelection", "XdndStatus", "XdndTypeList",
        "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_MOTIF_WM_HINTS", "_NET_ACTIVE_WINDOW",
        "_NET_FRAME_EXTENTS", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN",
        "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_ICON", "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_HORZ",
        "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_USER_TIME",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WORKAREA", "_WIN_HINTS", "_XEMBED", "_XEMBED_INFO",
    };
    for (auto* n : names)
        XInternAtom(display, n, False);
    XSync(display, False);
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    tonvane_test::TestHome home;
    intern_window_manager_atoms();
    juce::ScopedJuceInitialiser_GUI juce_init;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
