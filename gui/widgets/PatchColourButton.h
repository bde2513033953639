#pragma once

// The patch colour button of the status bar: a dot in the current patch's colour that opens a
// palette of 32 colours in a call-out box. The parameter model shows a value through the
// control interface; a pick leaves through the value callback the edition installs.
#include "gui/widgets/QuietControlInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nep_gui
{
/** The 32 patch colours, red through violet to pink, then grey and white. Thread-safe. */
const juce::Array<juce::Colour>& asm_patch_colours();

namespace patch_colour_rules
{
constexpr int cell_size = 26;
constexpr int cells_per_row = 8;
constexpr int dot_diameter = 18;
constexpr int ring_diameter = 22;
constexpr float ring_width = 1.5f;
constexpr juce::uint8 halo_alpha = 0x40;

/** The palette index shown for a parameter value: value - base, limited to the palette. */
int shown_index(int value, int value_base, int palette_size);
/** The picker's size: 8 cells of 26 across, one row of 26 per 8 colours or part of it. */
juce::Rectangle<int> picker_size(int palette_size);
/** The palette index of the cell under (x, y); -1 outside the grid or past the last colour. */
int cell_at(int x, int y, int palette_size);
/** The tooltip of a hovered cell: "Colour 5" for index 4; empty for -1. */
juce::String cell_tooltip(int index);
/** The square a palette entry's dot is drawn in. */
juce::Rectangle<int> dot_bounds(int index);
/** The square of the ring around the current or hovered entry. */
juce::Rectangle<int> ring_bounds(int index);
} // namespace patch_colour_rules

/** Message thread only. */
class PatchColourButton : public juce::Component,
                          public juce::SettableTooltipClient,
                          public Quiet_Control_Interface
{
public:
    /** The palette shown in the call-out box; it reports the picked palette index. */
    class Picker : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Picker(juce::Array<juce::Colour> colours, int current, std::function<void(int)> on_pick);

        void mouseMove(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void paint(juce::Graphics& g) override;

        int get_hovered() const { return hovered; }

    private:
        juce::Array<juce::Colour> colours;
        int current = 0;
        std::function<void(int)> on_pick;
        int hovered = -1;
    };

    PatchColourButton();
    ~PatchColourButton() override;

    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    void ci_set_value(int value, bool) override;
    void ci_repaint() override { repaint(); }

    /** The picker a click opens (owned by the caller), or null when the palette is empty. */
    std::unique_ptr<Picker> make_picker();
    /** Takes a pick from the picker: shows it and reports its parameter value. */
    void picked(int index);

    juce::Array<juce::Colour> colours; // empty until the edition fills it
    int value_base = 1;                // the parameter value of palette index 0
    int current_index = 0;
    std::function<void(int)> value_callback; // receives the parameter value of a pick
};
} // namespace nep_gui
