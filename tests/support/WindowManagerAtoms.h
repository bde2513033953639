#pragma once

namespace tonvane_test
{
/** Interns the window-manager atoms that JUCE only looks up, so that its windows can be shown
    on a bare X server without a window manager. Call before the first window is made. */
void intern_window_manager_atoms();
} // namespace tonvane_test
