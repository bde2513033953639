#include "gui/keyboard/Tuning.h"

#include "app/AppState.h"

namespace nep_gui
{
Tuning::Tuning(nep_app::AudioApp_Interface* app, nep_midi::MIDIProcessor* listener)
    : UIComponent_Paged(app, component_name), tuning_listener(listener)
{
    addAndMakeVisible(auto_upload_button);
    set_num_pages(pages_for_form(nep_app::AppState::m_phone, nep_app::AppState::m_tablet));
}

Tuning::~Tuning() = default;

void Tuning::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop(24);
    auto_upload_button.setBounds(top.removeFromLeft(120).reduced(2));
    set_page_buttons_bounds(top);
}
} // namespace nep_gui
