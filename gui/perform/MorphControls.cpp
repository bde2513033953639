#include "gui/perform/MorphControls.h"

#include "app/AppState.h"

namespace nep_gui
{
MorphControls::MorphControls() : UIComponent_Base(nullptr, component_name)
{
    exclude_button.setButtonText(nep_app::AppState::m_phone ? "Excl" : "Exclude Morph");
    exclude_button.setTooltip(juce::translate("Exclude parameters"));
    exclude_button.setClickingTogglesState(true);
    exclude_button.addListener(this);
    addAndMakeVisible(exclude_button);
}

MorphControls::~MorphControls()
{
    exclude_button.removeListener(this);
}

void MorphControls::buttonClicked(juce::Button* b)
{
    if (b != &exclude_button)
        return;
    const bool on = exclude_button.getToggleState();
    set_exclusion_mode(get_parameters(), get_main_gui(), on, nep_app::Mapping_Interface::mapping_morph);
    listeners.call([on](Listener& l) { l.exclude_morph(on); });
}

void MorphControls::resized()
{
    exclude_button.setBounds(getLocalBounds().removeFromTop(24).removeFromLeft(120).reduced(2));
}
} // namespace nep_gui
