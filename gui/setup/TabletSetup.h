#pragma once

// The settings page of the phone and tablet forms: wraps the settings page between compact
// controls of its own (load and save all, view layouts, operation mode, control all, the
// per-part MIDI channels and a help text on long presses). Message thread only.
#include "gui/panels/UIComponent_Base.h"
#include "gui/setup/Setup.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/SelectionComponent.h"

#include <functional>

namespace nep_gui
{
class TabletSetup : public UIComponent_Base,
                    public SelectionComponent::Listener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    static constexpr const char* component_name = "TabletSetup";
    static const char* const default_long_press_text;

    TabletSetup(nep_app::AudioApp_Interface* app, Setup* setup, const juce::StringArray& layout_names,
                const juce::String& long_press_text);
    ~TabletSetup() override;

    virtual Setup* get_setup() { return setup; }
    virtual void load_save_all(bool) {}
    virtual bool selector_pressed(juce::Button* b);

    void buttonClicked(juce::Button* b) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void selection_clicked(juce::Component* grid, int index, const juce::String& text, int modifiers) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    void resized() override;

    /** The view-layout switch of the main window (the index of the layout chosen). */
    std::function<void(int)> on_layout_chosen;

    /** Which item the "Mode" selector shows for a stored start-up mode. */
    static int mode_index(const juce::StringArray& modes, const juce::String& stored);

    MyTextButton load_all_button{ "Load All", nullptr };
    MyTextButton save_all_button{ "Save All", nullptr };
    juce::Label view_mode_label{ "View Mode", "View Mode" };
    SelectionComponent layouts;
    MultiCombo mode_combo{ "Mode" };
    juce::Label control_all_label{ "Control All", "Control All" };
    SelectionComponent control_all;
    juce::OwnedArray<MultiCombo> part_channel_combos;
    MyLabel long_press_label{ "LPO Label", "Long Press Operations", false, nullptr };
    MyLabel long_press_text{ "LPO", "", false, nullptr };

private:
    void refresh_selectors();
    bool has_layouts() const;
    bool has_control_all() const;

    Setup* setup;
    juce::StringArray layout_names;
    juce::FlexBox column;
    juce::FlexBox button_row, channel_row;
};
} // namespace nep_gui
