#pragma once

namespace tonvane_test
{
/** The tests and the gallery run under a bare X server without a window manager, where the
    window-manager atoms that JUCE only looks up do not exist yet; interning them lets its
    windows be shown there. The connection stays open: a bare server forgets its atoms when its
    last client disconnects. Call before JUCE starts. */
void intern_window_manager_atoms();
} // namespace tonvane_test
