#pragma once

// A toggle button bound to a parameter that takes part in the assignment mode.
#include "gui/widgets/UIControl.h"
#include "gui/widgets/XYSource.h"

namespace nep_gui
{
class MyToggleButton : public juce::ToggleButton, public UIControl, public XYSource_Interface
{
public:
    explicit MyToggleButton(const juce::String& name = {});
    ~MyToggleButton() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void ci_set_value(int value, bool notify) override;
    int get_min() const override { return 0; }
    int get_max() const override { return 1; }

    bool press_consumed = false;
};
} // namespace nep_gui
