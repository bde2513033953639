#include "gui/perform/RandControls.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
void set_exclusion_mode(nep_midi::Parameters* params, MainGUI_Base* window, bool on,
                        nep_app::Mapping_Interface::MappingMode mode)
{
    if (params != nullptr)
        params->map_control(on ? params : nullptr, on, mode);
    if (window != nullptr)
        window->highlight_section_labels(on, mode);
}

int RandControls::live_panels = 0;

RandControls::RandControls() : UIComponent_Base(nullptr, component_name)
{
    if (live_panels++ == 0)
        UIComponent_Section::m_randomiser = &RandControls::do_rand;
    exclude_button.setButtonText(nep_app::AppState::m_phone ? "Excl" : "Exclude Rand");
    exclude_button.setTooltip(juce::translate("Exclude parameters"));
    exclude_button.setClickingTogglesState(true);
    exclude_button.addListener(this);
    addAndMakeVisible(exclude_button);
}

RandControls::~RandControls()
{
    exclude_button.removeListener(this);
    if (--live_panels == 0)
        UIComponent_Section::m_randomiser = nullptr;
}

void RandControls::do_rand(nep_midi::Parameters& params, int section, const juce::String& filter, bool all,
                           bool notify)
{
    const nep_midi::Parameters::Rand_Settings model;
    params.rand(nep_midi::Parameters::Rand_Mode::absolute, model.a, model.b, model.c, model.d, !all, section,
                filter, notify, true, true);
}

void RandControls::buttonClicked(juce::Button* b)
{
    if (b != &exclude_button)
        return;
    const bool on = exclude_button.getToggleState();
    set_exclusion_mode(get_parameters(), get_main_gui(), on, nep_app::Mapping_Interface::mapping_randomise);
    listeners.call([on](Listener& l) { l.exclude_rand(on); });
}

void RandControls::resized()
{
    exclude_button.setBounds(getLocalBounds().removeFromTop(24).removeFromLeft(120).reduced(2));
}
} // namespace nep_gui
