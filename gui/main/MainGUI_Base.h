#pragma once

// The main window, as far as the panels use it so far: its lists of panels, sections and
// section titles, and the edition-wide overrides for section controls.
#include "app/MainGUI_Interface.h"
#include "gui/panels/UIComponent_Base.h"

namespace nep_gui
{
class UIComponent_Section;

/** Message thread only. */
class MainGUI_Base : public UIComponent_Base, public nep_app::MainGUI_Interface
{
public:
    explicit MainGUI_Base(nep_app::AudioApp_Interface* app);
    ~MainGUI_Base() override;

    std::vector<int> get_window_size() const override { return { getWidth(), getHeight() }; }

    /** -1: none. */
    virtual int get_global_label_font_size() const { return m_global_label_font_size; }
    virtual int get_global_combo_font_size() const { return m_global_combo_font_size; }
    virtual int get_global_toggle_font_size() const { return m_global_toggle_font_size; }
    virtual int get_global_radio_font_size() const { return m_global_radio_font_size; }
    /** Transparent black: none. */
    virtual juce::Colour get_global_toggle_colour() const { return m_global_toggle_colour; }
    virtual juce::Colour get_global_radio_colour() const { return m_global_radio_colour; }

    // Lists that panels join while they live (not owned).
    juce::Array<UIComponent_Base*> m_panels;
    juce::Array<UIComponent_Section*> m_sections;
    juce::Array<juce::Component*> m_section_labels;

    int m_num_instances = 1;
    int m_first_instance = 0;
    int m_global_label_font_size = -1;
    int m_global_combo_font_size = -1;
    int m_global_toggle_font_size = -1;
    int m_global_radio_font_size = -1;
    juce::Colour m_global_toggle_colour{ 0 };
    juce::Colour m_global_radio_colour{ 0 };
};
} // namespace nep_gui
