#pragma once

// A text button whose drags go to a callback with the button's number (patch-slot buttons).
#include "gui/widgets/MyTextButton.h"

namespace nep_gui
{
class DraggableButton : public MyTextButton, public juce::DragAndDropContainer
{
public:
    DraggableButton(const juce::String& name, int number, std::function<void(int)> drag_callback)
        : MyTextButton(name, nullptr), number(number), drag_callback(std::move(drag_callback))
    {
    }

    void mouseDrag(const juce::MouseEvent&) override
    {
        if (drag_callback)
            drag_callback(number);
    }

    int number = 0;
    std::function<void(int)> drag_callback;
};
} // namespace nep_gui
