#pragma once

namespace tonvane_test
{
/** The tests and the gallery run under a bare X server without a window manager, where the
    window-manager atoms that JUCE only looks up do not exist yet; interning them lets its
    windows be shown there. The connection stays open: a bare server forgets its atoms when its
    last client disconnects. Call before JUCE starts. */
void intern_window_manager_atoms();

/** Puts the X server's pointer at (x, y) on the screen: the crossing events the server sends when
    a window opens or closes under it then agree with the moves a test hands the window. Does
    nothing before `intern_window_manager_atoms` or without a server. */
void move_server_pointer(int x, int y);
} // namespace tonvane_test
