#pragma once

// A row of selector buttons laid out with a FlexBox; the owner fills it through its listener
// and hears of presses. The widgets added are children of the row, owned by the owner.
#include "gui/panels/PanelRules.h"
#include "gui/panels/PlainControls.h"

namespace nep_gui
{
/** Message thread only. */
class Selector_Base : public UIComponent_Base, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selector_pressed(juce::Button* button) = 0;
        virtual void create_selector(Selector_Base& row, juce::Array<Plain_Button*>,
                                     juce::Array<Plain_Button*>, juce::Array<Plain_Button*>, bool) = 0;
    };

    explicit Selector_Base(juce::Colour background);
    ~Selector_Base() override;

    /** Adds the item's widgets to the row (and the item itself with `add_to_row`); returns how
        many widgets it added. */
    int add(const juce::FlexItem& item, int radio_group, juce::Colour colour, int = 0, bool add_to_row = true,
            bool = false, Listener* = nullptr);
    void select(const juce::String& text, bool notify, bool deselect);
    void enable(const juce::String& text, bool enabled);
    void enable(juce::TextButton* button, bool enabled);
    /** Visits the components of `box` depth first until `visit` returns true. */
    bool iterate(juce::FlexBox& box, const std::function<bool(juce::Component*)>& visit);

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Read and set by the window that places the row. */
    int m_layout[6] = { 0, 0, 0, 5, -1, 40 };
    int m_font_size = 15;
    juce::Array<Plain_Button*> m_buttons;
    /** The panels' own text buttons in the row; they may go before the row. */
    juce::Array<juce::Component::SafePointer<juce::Button>> m_text_buttons;
    juce::Colour m_background;
    Listener* m_listener = nullptr;
    juce::Button* m_last_button = nullptr;

    /** The property that marks a selector button (drawn with an outline while on). */
    static constexpr const char* selector_property = "selector";

private:
    void colour_button(Plain_Button& button, juce::Colour colour);
    /** The row's colours for `colour`: on, off and their texts. */
    panel_rules::Button_Colours colours_for(juce::Colour colour);
    static void apply_colours(juce::Button& button, const panel_rules::Button_Colours& c);
};
} // namespace nep_gui
