#pragma once

// The program's label: modifier texts and colours, clicks reported with their modifiers,
// assignment-mode selection, forwarding, drag-and-drop, hover light and long press.
#include "gui/widgets/UIControl.h"

#include <array>

namespace nep_gui
{
class MyLabel : public juce::Label, public UIControl, public Touch_Base
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void label_clicked(MyLabel* label, const juce::String& text, int modifiers,
                                   bool double_click) = 0;
        virtual void label_released(MyLabel* label, const juce::String& text, bool long_pressed) = 0;
    };

    /** Modifier combinations with a text of their own, in the order of the fields. */
    enum Modifier_Slot
    {
        shift = 0,
        command,
        shift_command,
        alt,
        alt_command,
        shift_alt_command,
        modifier_slot_count
    };

    static constexpr int drag_threshold = 10;
    static constexpr int lift_min_bottom = 276;
    static constexpr int lift_keep_bottom = 200;

    MyLabel(const juce::String& name, Listener* listener);
    MyLabel(const juce::String& name, const juce::String& text, bool highlight, Listener* listener);
    ~MyLabel() override;

    /** The text shown for `mods`; with `apply_colours`, also the matching background and text
        colours. */
    juce::String get_text(const juce::ModifierKeys& mods, bool apply_colours);

    /** The same rule as data: which slot's text `mods` shows (-1: the base text). */
    static int modifier_slot_for(const juce::ModifierKeys& mods,
                                 const std::array<juce::String, modifier_slot_count>& texts);

    /** Background and the contrasting text colour. */
    void set_background(juce::Colour c);

    bool has_modifier_texts() const;

    /** True when a drag from `press` to `now` has gone more than the threshold, in whole pixels,
        horizontally or vertically. */
    static bool drag_exceeds(juce::Point<float> press, juce::Point<float> now)
    {
        return std::abs((int) (now.x - press.x)) > drag_threshold ||
               std::abs((int) (now.y - press.y)) > drag_threshold;
    }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void textWasChanged() override;
    void editorShown(juce::TextEditor* editor) override;
    void editorAboutToBeHidden(juce::TextEditor* editor) override;
    /** `tooltip_at` for the mouse's position when it gives a text, else the label's own. */
    juce::String getTooltip() override;
    void timerCallback(int id) override { Touch_Base::timerCallback(id); }

    Listener* listener = nullptr;
    nep_app::Mapping_Interface::MappingMode label_mapping_mode = nep_app::Mapping_Interface::mapping_assign;
    std::array<juce::Colour, modifier_slot_count> modifier_colours{};
    juce::String base_text;
    std::array<juce::String, modifier_slot_count> modifier_texts;
    juce::String drag_description;
    int mapping_index = -1;
    juce::uint8 colour_index = 0;
    bool right_click_active = false;
    bool always_selectable = false;
    bool report_double_click = false;
    std::array<juce::Colour, 2> normal_colours{ juce::Colours::black, juce::Colours::black };
    juce::Colour hover_colour = juce::Colours::transparentBlack;
    bool updating_text = false;
    bool click_through = false;
    bool highlight_requested = false;
    bool highlight_active = false;
    juce::Point<float> press_position;
    std::function<bool(juce::Point<float>)> press_callback;
    /** A tooltip for a part of the label (empty: the label's own). */
    std::function<juce::String(juce::Point<float>)> tooltip_at;
    juce::Point<float> hover_position; // where the mouse last moved over the label
    bool press_consumed = false;
    juce::Component* forward_target = nullptr; // not owned

    // Drawing only.
    bool frame = false;  // a thin rounded frame inside the label
    int orientation = 0; // 0 horizontal, 1 vertical reading downwards

private:
    void show_text(const juce::String& t);
    bool disabled_here() const;
};
} // namespace nep_gui
