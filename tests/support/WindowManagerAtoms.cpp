/*
 * Opens a connection to the X server that is separate from JUCE's, creates a list of atoms over it
 * and keeps it for later pointer moves. Both functions share the kept connection, which stays null
 * when no display can be opened.
 */
#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

namespace tonvane_test
{
namespace
{
Display* kept_display = nullptr;
} // namespace

void intern_window_manager_atoms()
{
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    kept_display = display;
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
    // False for the last argument makes the server create an atom that doesn't exist yet; True
    // would only look it up.
    for (auto* n : names)
        XInternAtom(display, n, False);
    XSync(display, False);
}

void move_server_pointer(int x, int y)
{
    if (kept_display == nullptr)
        return;
    // With None as the source window the move is unconditional, and with the root window as
    // destination x and y are absolute screen coordinates.
    XWarpPointer(kept_display, None, DefaultRootWindow(kept_display), 0, 0, 0, 0, x, y);
    // Xlib only queues the warp. The sync sends it and waits until the server has processed it, so
    // the pointer has moved before the caller goes on.
    XSync(kept_display, False);
}
} // namespace tonvane_test
