#include "gui/main/SubPanel.h"

namespace nep_gui
{
SubPanel::SubPanel(MainGUI_Base* o) : owner(o)
{
    setName(component_name);
    for (auto* label : { &randomise_label, &morph_label })
    {
        label->setJustificationType(juce::Justification::centred);
        addChildComponent(label);
    }
    for (auto* b : mode_buttons())
    {
        b->setClickingTogglesState(true);
        b->setRadioGroupId(mode_group);
        addAndMakeVisible(b);
    }
    browse_button.setEnabled(false);
}

SubPanel::~SubPanel() = default;

void SubPanel::resized()
{
    constexpr int button_w = 130;
    constexpr int button_h = 20;
    int x = 5;
    for (auto* b : mode_buttons())
    {
        b->setBounds(x, 0, button_w, button_h);
        x += button_w + 4;
    }
}
} // namespace nep_gui
