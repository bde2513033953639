#pragma once

// A window that opens over the program's windows (a menu, a question, a dialog, a call-out)
// leaves its picture behind on systems that do not tell the windows under it to paint again.
// Watched, it has them paint the area it covered as soon as it hides or goes away.
// Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
class Cover_Repaint : private juce::ComponentListener
{
public:
    /** Watches `window` until it is deleted (the watcher owns itself). */
    static void watch(juce::Component& window);
    /** Every other showing desktop window paints `screen_area` again. */
    static void repaint_under(juce::Rectangle<int> screen_area, const juce::Component* except = nullptr);
    /** Every showing desktop window paints itself again (after a window whose area is unknown). */
    static void repaint_all();
    /** What is waiting to be painted is painted now, before a window that opens next covers it
        (an alert that follows a dialog at once). */
    static void paint_now();

private:
    explicit Cover_Repaint(juce::Component& w);
    ~Cover_Repaint() override;

    void componentMovedOrResized(juce::Component&, bool, bool) override;
    void componentVisibilityChanged(juce::Component&) override;
    void componentParentHierarchyChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component&) override;
    void uncovered();

    juce::Component& window;
    juce::Rectangle<int> covered; // screen coordinates
};
} // namespace nep_gui
