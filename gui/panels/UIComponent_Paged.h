#pragma once

// A panel split into numbered pages, chosen with a row of page buttons "1", "2", ...; the
// derived panel shows a page in `set_page`.
#include "gui/panels/PlainControls.h"

namespace nep_gui
{
/** Message thread only. */
class UIComponent_Paged : public UIComponent_Base, public juce::Button::Listener
{
public:
    using UIComponent_Base::UIComponent_Base;
    ~UIComponent_Paged() override;

    virtual void set_page(int page) = 0;
    void buttonClicked(juce::Button* button) override;

    /** Rebuilds the page buttons (none below two pages); the first page is on. */
    void set_num_pages(int count, bool = false);
    void set_page_buttons_bounds(const juce::Rectangle<int>& area);

    int m_num_pages = 0;
    int m_page = 0;
    juce::OwnedArray<Plain_Button> m_page_buttons;

    static constexpr int page_radio_group = 1;
};
} // namespace nep_gui
