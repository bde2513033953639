#pragma once

// Notices the program gives without being asked: a settings file found damaged and reset, a data
// folder that cannot be written, the edition's notes at the first start. They are shown one at a
// time, each once the one before was closed, and only while a main window is on screen, so none
// opens behind it: until then they wait, those about lost settings first, the others in the
// order they came.
//
// Threads: `show` from any thread (the patch loader notes damaged slot files); the notices are
// shown on the message thread. One lock guards the queue.
#include "app/Prompts.h"

namespace nep_app
{
class Notices
{
public:
    enum class Order
    {
        lost_settings, // shown before every other waiting notice
        in_turn
    };

    static void show(Order order, Prompts::Icon icon, const juce::String& title, const juce::String& message);

    /** A main window is on screen: the waiting notices are shown. Message thread. */
    static void window_shown();
    /** A main window that `window_shown` announced is gone. Message thread. */
    static void window_gone();

    /** Notices not shown yet (tests). */
    static int waiting();
};
} // namespace nep_app
