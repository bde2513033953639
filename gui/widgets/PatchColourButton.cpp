/*
 * Shows the current patch colour as a dot with a halo and opens a grid of colours on a click. The
 * rules in patch_colour_rules hold the grid arithmetic that the picker shares between drawing and
 * hit testing, so a cell is hit where it is drawn. A pick runs from the picker's mouseUp through
 * picked to value_callback, while a value from the model enters by ci_set_value and only repaints.
 * Inside the button and picker colours are palette indices; value_base is applied where parameter
 * values come in or go out.
 */
#include "gui/widgets/PatchColourButton.h"
#include "gui/widgets/CoverRepaint.h"

namespace nep_gui
{
const juce::Array<juce::Colour>& asm_patch_colours()
{
    static const juce::Array<juce::Colour> palette = [] {
        const juce::uint32 argb[] = {
            0xFFFF0000, 0xFFFF291F, 0xFFFF1B00, 0xFFFF4C1A, 0xFFFF3500, 0xFFFF801A, 0xFFFF8500, 0xFFFFB21A,
            0xFFFFD700, 0xFFFFFF20, 0xFF6FFF00, 0xFF85FF1B, 0xFF00FF00, 0xFF39FF39, 0xFF00FF59, 0xFF39FF8E,
            0xFF00FFBF, 0xFF40FFFF, 0xFF0096FF, 0xFF1A80FF, 0xFF003BFF, 0xFF1A40FF, 0xFF1B00FF, 0xFF4044FF,
            0xFF4E00FF, 0xFFCC4FFF, 0xFFB400FF, 0xFFFF4AAF, 0xFFFF0049, 0xFFFF4761, 0xFF808080, 0xFFFFFFFF,
        };
        juce::Array<juce::Colour> list;
        for (auto c : argb)
            list.add(juce::Colour(c));
        return list;
    }();
    return palette;
}

namespace patch_colour_rules
{
int shown_index(int value, int value_base, int palette_size)
{
    // With base 1 and 32 colours, value 40 gives 39 and is limited to 31. The inner jmax keeps the
    // upper limit at 0 for an empty palette.
    return juce::jlimit(0, juce::jmax(0, palette_size - 1), value - value_base);
}

juce::Rectangle<int> picker_size(int palette_size)
{
    // A part-filled row counts as a whole one: 33 colours need 4 + 1 = 5 rows, 130 high.
    const int rows = palette_size / cells_per_row + (palette_size % cells_per_row != 0 ? 1 : 0);
    return { 0, 0, cells_per_row * cell_size, rows * cell_size };
}

int cell_at(int x, int y, int palette_size)
{
    // Without the right-hand limit, x = 208 would give column 8 and hit the first cell of the next
    // row. Negatives are refused first because division rounds -5 / 26 to 0.
    if (x < 0 || y < 0 || x >= cells_per_row * cell_size)
        return -1;
    // The point (60, 30) lies in column 2 of row 1, so it gives 1 * 8 + 2 = 10.
    const int index = (y / cell_size) * cells_per_row + x / cell_size;
    return index < palette_size ? index : -1;
}

juce::String cell_tooltip(int index)
{
    return index < 0 ? juce::String() : "Colour " + juce::String(index + 1);
}

juce::Rectangle<int> dot_bounds(int index)
{
    // The inset of (26 - 18) / 2 = 4 centres the dot: index 9, in column 1 of row 1, starts at
    // (30, 30).
    const int inset = (cell_size - dot_diameter) / 2;
    return { cell_size * (index % cells_per_row) + inset, cell_size * (index / cells_per_row) + inset,
             dot_diameter, dot_diameter };
}

juce::Rectangle<int> ring_bounds(int index)
{
    const int inset = (cell_size - ring_diameter) / 2;
    return { cell_size * (index % cells_per_row) + inset, cell_size * (index / cells_per_row) + inset,
             ring_diameter, ring_diameter };
}
} // namespace patch_colour_rules

//==============================================================================================

PatchColourButton::Picker::Picker(juce::Array<juce::Colour> c, int cur, std::function<void(int)> pick)
    : colours(std::move(c)), current(cur), on_pick(std::move(pick))
{
    setSize(patch_colour_rules::picker_size(colours.size()).getWidth(),
            patch_colour_rules::picker_size(colours.size()).getHeight());
}

void PatchColourButton::Picker::mouseMove(const juce::MouseEvent& e)
{
    const int index = patch_colour_rules::cell_at(e.x, e.y, colours.size());
    // Moves within one cell end here, so tooltip and repaint are only touched when the cell
    // changes.
    if (index == hovered)
        return;
    hovered = index;
    setTooltip(patch_colour_rules::cell_tooltip(index));
    repaint();
}

void PatchColourButton::Picker::mouseExit(const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void PatchColourButton::Picker::mouseUp(const juce::MouseEvent& e)
{
    const int index = patch_colour_rules::cell_at(e.x, e.y, colours.size());
    if (index < 0)
        return;
    // The pick is reported before the box that holds this picker is told to close.
    if (on_pick)
        on_pick(index);
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void PatchColourButton::Picker::paint(juce::Graphics& g)
{
    using namespace patch_colour_rules;
    for (int i = 0; i < colours.size(); ++i)
    {
        g.setColour(colours[i]);
        g.fillEllipse(dot_bounds(i).toFloat());
        // The current entry keeps its white ring even while hovered.
        if (i == current || i == hovered)
        {
            g.setColour(i == current ? juce::Colours::white : juce::Colours::grey);
            g.drawEllipse(ring_bounds(i).toFloat(), ring_width);
        }
    }
}

//==============================================================================================

PatchColourButton::PatchColourButton() = default;
PatchColourButton::~PatchColourButton() = default;

void PatchColourButton::ci_set_value(int value, bool)
{
    // The index is stored unlimited; paint limits it, so a value past the palette shows the last
    // colour while the picker rings no entry as current.
    current_index = value - value_base;
    repaint();
}

void PatchColourButton::paint(juce::Graphics& g)
{
    if (colours.isEmpty())
        return;
    // Adding value_base cancels the subtraction in shown_index, leaving just the limit to the
    // palette.
    const auto colour = colours[patch_colour_rules::shown_index(current_index + value_base, value_base, colours.size())];
    // s is the dot's diameter: a 40 x 30 button gives 13.5, with a halo 24.3 wide.
    const float s = 0.45f * (float) juce::jmin(getWidth(), getHeight());
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float halo = 1.8f * s;
    g.setColour(colour.withAlpha(patch_colour_rules::halo_alpha));
    g.fillEllipse(centre.x - halo / 2, centre.y - halo / 2, halo, halo);
    g.setColour(colour);
    g.fillEllipse(centre.x - s / 2, centre.y - s / 2, s, s);
}

std::unique_ptr<PatchColourButton::Picker> PatchColourButton::make_picker()
{
    if (colours.isEmpty())
        return nullptr;
    // The picker lives in its own box and may outlast this button, so the callback checks a safe
    // pointer.
    juce::Component::SafePointer<PatchColourButton> safe(this);
    return std::make_unique<Picker>(colours, current_index, [safe](int index) {
        if (safe != nullptr)
            safe->picked(index);
    });
}

void PatchColourButton::picked(int index)
{
    current_index = index;
    repaint();
    if (value_callback)
        value_callback(index + value_base);
}

void PatchColourButton::mouseUp(const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    auto picker = make_picker();
    if (picker == nullptr)
        return;
    auto* top = getTopLevelComponent();
    const auto area = top != nullptr ? top->getLocalArea(this, getLocalBounds()) : getBounds();
    // The box takes ownership of the picker.
    Cover_Repaint::watch(juce::CallOutBox::launchAsynchronously(std::move(picker), area, nullptr));
}
} // namespace nep_gui
