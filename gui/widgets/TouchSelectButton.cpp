/*
 * Opens the selection grid beside the button and shows the picked item as the button's caption.
 * `clicked` places the grid in `popup_parent` and makes the button its listener, so a pick arrives
 * at `selection_clicked`, which forwards it to `client` and closes the grid. Without a
 * `popup_parent` nothing opens.
 */
#include "gui/widgets/TouchSelectButton.h"

namespace nep_gui
{
TouchSelectButton::~TouchSelectButton()
{
    // The grid is a member but sits in another component's child list, so it leaves its modal
    // state and that list before it is destroyed.
    if (grid.isCurrentlyModal())
        grid.exitModalState(0);
    if (auto* parent = grid.getParentComponent())
        parent->removeChildComponent(&grid);
}

juce::Rectangle<int> TouchSelectButton::popup_bounds(juce::Rectangle<int> b, juce::Point<int> size,
                                                     juce::Point<int> parent, juce::Point<int> offset)
{
    int x = b.getX(), y = b.getBottom(), w = size.x, h = size.y;
    // In a parent 300 wide, a button at 250 that is 50 wide moves a grid of 100 to 200, flush with
    // the button's right edge.
    if (x + w > parent.x)
        x = juce::jmax(0, x - w + b.getWidth());
    // `y` is the button's bottom edge, so taking off both heights puts the grid directly above the
    // button.
    if (y + h > parent.y)
        y = juce::jmax(0, y - b.getHeight() - h);
    x += offset.x;
    y += offset.y;
    if (parent.x != -1 && y != -1)
    {
        if (x + w > parent.x && x != parent.x)
            w = parent.x - x;
        if (y + h > parent.y && y != parent.y)
            h = parent.y - y;
    }
    return { x, y, w, h };
}

void TouchSelectButton::clicked()
{
    if (popup_parent == nullptr)
        return;
    if (client != nullptr)
    {
        const auto colours = client->get_selection_colour_map(this);
        if (!colours.isEmpty() && colours != grid.colour_map)
        {
            grid.colour_map = colours;
            grid.show_selection(true, false);
        }
    }
    auto pos = popup_parent->getLocalPoint(this, juce::Point<int>());
    const auto bounds = popup_bounds(
        juce::Rectangle<int>(pos.x, pos.y, getWidth(), getHeight()), { grid.get_width(), grid.get_height() },
        { popup_parent->getWidth(), popup_parent->getHeight() }, { offset_x, offset_y });
    if (grid.getParentComponent() != popup_parent)
        popup_parent->addChildComponent(grid);
    grid.setBounds(bounds);
    grid.setVisible(true);
    grid.toFront(false);
    grid.listener = this;
    grid.inactive = false;
    grid.enterModalState(true);
}

void TouchSelectButton::selection_clicked(juce::Component* g, int index, const juce::String& text,
                                          int modifiers)
{
    // The caption comes from the grid's own selected index; `index` and `text` are only passed on
    // to the client.
    const auto picked = grid.get_items()[grid.get_selected_index()];
    if (picked != getButtonText())
    {
        setButtonText(picked);
        repaint();
    }
    if (client != nullptr)
        client->selection_clicked(g, index, text, modifiers);
    if (grid.isCurrentlyModal())
        grid.exitModalState(0);
    grid.setVisible(false);
}
} // namespace nep_gui
