/*
 * Keeps the screen area a window has occupied and repaints the desktop windows beneath once it is
 * uncovered. The listener callbacks collect the area in `covered` while the window shows, and
 * `uncovered` spends it when the window hides, leaves the desktop or is deleted.
 */
#include "gui/widgets/CoverRepaint.h"

namespace nep_gui
{
void Cover_Repaint::watch(juce::Component& window)
{
    // Each window is watched once.
    static const juce::Identifier watched_key("cover_repaint_watched");
    if (window.getProperties().contains(watched_key))
        return;
    window.getProperties().set(watched_key, true);
    // Not a leak: the object deletes itself in `componentBeingDeleted`.
    new Cover_Repaint(window);
}

Cover_Repaint::Cover_Repaint(juce::Component& w) : window(w)
{
    // A window that already shows sends no visibility change, so its area is taken now.
    if (window.isShowing())
        covered = window.getScreenBounds();
    window.addComponentListener(this);
}

Cover_Repaint::~Cover_Repaint()
{
    window.removeComponentListener(this);
}

void Cover_Repaint::repaint_under(juce::Rectangle<int> screen_area, const juce::Component* except)
{
    if (screen_area.isEmpty())
        return;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* c = desktop.getComponent(i);
        if (c == nullptr || c == except || !c->isShowing())
            continue;
        // A null source means screen coordinates; the result is clipped to the part this window
        // really has.
        const auto local = c->getLocalArea(nullptr, screen_area).getIntersection(c->getLocalBounds());
        if (!local.isEmpty())
            c->repaint(local);
    }
}

void Cover_Repaint::repaint_all()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->isShowing())
            c->repaint();
}

void Cover_Repaint::paint_now()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->isShowing())
            if (auto* peer = c->getPeer())
                peer->performAnyPendingRepaintsNow();
}

void Cover_Repaint::componentMovedOrResized(juce::Component&, bool, bool)
{
    // A union, because a window that moves leaves its picture at the earlier places too.
    if (window.isShowing())
        covered = covered.isEmpty() ? window.getScreenBounds() : covered.getUnion(window.getScreenBounds());
}

void Cover_Repaint::componentVisibilityChanged(juce::Component&)
{
    if (window.isShowing())
        covered = window.getScreenBounds();
    else
        uncovered();
}

void Cover_Repaint::componentParentHierarchyChanged(juce::Component&)
{
    if (!window.isOnDesktop())
        uncovered();
}

void Cover_Repaint::componentBeingDeleted(juce::Component&)
{
    uncovered();
    // Must stay last, as no member may be touched afterwards. The window still exists here, so the
    // destructor can unregister.
    delete this;
}

void Cover_Repaint::uncovered()
{
    repaint_under(covered, &window);
    // Emptied so that hiding and then deleting the window repaints only once.
    covered = {};
}
} // namespace nep_gui
