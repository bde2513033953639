#pragma once

// A text button that opens a selection grid next to itself and shows the item picked there;
// it stands in for a combo box on the touch forms.
#include "gui/widgets/SelectionComponent.h"

namespace nep_gui
{
class TouchSelectButton : public juce::TextButton, public SelectionComponent::Listener
{
public:
    explicit TouchSelectButton(const juce::String& name = {}) : juce::TextButton(name) {}
    ~TouchSelectButton() override;

    /** Where a grid of `size` opens for a button at `button` (in the pop-up parent's
        coordinates) in a parent of `parent_size`: below, right-aligned or above when it would
        overflow, then the offsets; the size shrinks to what is left. */
    static juce::Rectangle<int> popup_bounds(juce::Rectangle<int> button, juce::Point<int> size,
                                             juce::Point<int> parent_size, juce::Point<int> offset);

    void clicked() override;
    void selection_clicked(juce::Component* grid, int index, const juce::String& text,
                           int modifiers) override;

    SelectionComponent grid;
    juce::Component* reference = nullptr;    // not owned
    juce::Component* popup_parent = nullptr; // not owned
    SelectionComponent::Listener* client = nullptr;
    int offset_x = 0, offset_y = 0;
};
} // namespace nep_gui
