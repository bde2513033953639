// What every pad plays and shows: the notes of the keyboard's pad layouts from the channel's
// scale, root and octave, the drum pads from the drum-pad options, and their colours.
#include "gui/keyboard/Keyboard.h"

#include "app/AppState.h"
#include "gui/widgets/LookAndFeelKeys.h"

namespace nep_gui
{
namespace
{
using namespace keyboard_rules;

constexpr float pulse_strength = 0.5f;
constexpr int octave_darken_num = 5, octave_darken_den = 7;

// A negative index or one past the list's end gives the fallback, so an option list may be shorter
// than the grid. With four entries, i = 3 reads the last one and i = 4 gives the fallback.
template <typename T> T entry_or(const std::vector<T>& list, int i, T fallback)
{
    return juce::isPositiveAndBelow(i, (int) list.size()) ? list[(size_t) i] : fallback;
}
} // namespace

// White stands in while there is no current channel. The const_cast is there so that this const
// method can call palette().
juce::Colour Keyboard::channel_colour() const
{
    auto* state = current_channel_state();
    if (state == nullptr)
        return juce::Colours::white;
    return keyboard_rules::channel_colour(state->part, state->colour, const_cast<Keyboard*>(this)->palette());
}

// getSelectedItemIndex() gives -1 while nothing is selected, so the index goes through clamp_scale
// before anyone uses it. current_root does the same with its own clamp.
int Keyboard::current_scale() const
{
    return clamp_scale(scale_selector.getSelectedItemIndex());
}

int Keyboard::current_root() const
{
    return clamp_root(root_selector.getSelectedItemIndex());
}

// The selector's choice wins. With nothing selected the channel's saved octave is used, a negative
// one raised to 0, and without a channel the result is 0.
int Keyboard::current_octave() const
{
    const int selected = octave_selector.get_selected_index();
    if (selected >= 0)
        return selected;
    auto* state = current_channel_state();
    return state != nullptr ? juce::jmax(0, state->octave) : 0;
}

std::vector<int> Keyboard::current_scale_intervals() const
{
    if (current_scale() != scale_custom)
        return scale_intervals(current_scale(), {});
    return custom_scale.current_values();
}

// Gathers the panel's current choices into one value, so that the notes, the looks and the octave
// count of a refresh are all worked out from the same input. The custom intervals are filled in
// only for the custom scale.
keyboard_rules::Pad_Input Keyboard::pad_input() const
{
    Pad_Input in;
    in.layout = pad_layout;
    in.scale = current_scale();
    in.root = current_root();
    in.octave = current_octave();
    if (in.scale == scale_custom)
        in.custom = custom_scale.current_values();
    in.vel_sens = vel_sens_button.getToggleState();
    return in;
}

// Refreshes the octave colour first, since the piano uses it too, and then the pads. Pass relayout
// when the change can alter the arrangement, and false when only colours or texts differ.
void Keyboard::populate_cells(bool relayout)
{
    const auto octave_colour = darkened(channel_colour(), octave_darken_num, octave_darken_den);
    octave_selector.selected_colour = octave_colour;
    octave_selector.set_options([&] {
        auto o = octave_selector.get_options();
        o.frame_selected = false;
        return o;
    }());
    octave_selector.show_selection(false, false);
    piano.setColour(juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, octave_colour);

    if (!pads_shown && !drum_mode)
    {
        if (relayout)
            resized();
        return;
    }
    // The root marks are cleared on all pads first, because the drum grid may fill fewer pads than
    // exist and the rest would keep marks from the previous view.
    for (auto* pad : pads)
    {
        pad->getProperties().set(laf_keys::own_colour, false);
        pad->getProperties().set(laf_keys::in_use, false);
    }
    if (drum_mode)
        populate_drum_cells();
    else
    {
        // The keyboard cells take their root colour from the current channel, so nothing more is
        // done, not even the layout, until channels exist.
        if (channel_states.empty())
            return;
        const auto in = pad_input();
        populate_keyboard_cells(in);
        set_num_octaves(octave_choices(in.layout, in.vel_sens), -1);
        // The shift selector is set up again only when the number of steps differs from the last
        // one, so an ordinary refresh leaves it untouched.
        if (const int steps = shift_steps(in.scale); steps != arp_shift_steps)
        {
            arp_shift_steps = steps;
            arp_shift.init(steps, 1, SelectionComponent::Options{});
        }
    }
    if (relayout)
        resized();
    // This has to follow the filling of the cells: show_arp_pads finds held notes by comparing
    // them with each pad's note, and those may just have moved to other pads.
    if (arp_on)
        if (auto* state = current_channel_state())
            show_arp_pads(state->held_notes, state->held_velocities);
}

// Needs a current channel, whose part and colour give the root colour. It also sets
// visible_columns, which show_arp_pads later uses to pass over hidden pads.
void Keyboard::populate_keyboard_cells(const keyboard_rules::Pad_Input& in)
{
    visible_columns = keyboard_rules::visible_columns(in);
    auto* state = current_channel_state();
    const auto p = palette();
    const auto root_colour = root_cell_colour(state->part, state->colour, p);
    const auto notes = pad_notes(in);
    for (int i = 0; i < num_pads; ++i)
        show_cell(*pads[i], keyboard_cell(notes[(size_t) i], i / grid_columns, in, root_colour));
}

void Keyboard::populate_drum_cells()
{
    const auto& o = drumpad_options;
    const int count = (int) o.pad_notes.size();
    drum_shape = drum_grid_shape(count, drum_shape);
    // The grid may have more cells than there are notes, and those get no_note below. It is also
    // capped at the number of pads that exist.
    const int cells = juce::jmin(num_pads, drum_shape.columns * drum_shape.rows);
    const auto p = palette();
    for (int i = 0; i < cells; ++i)
    {
        // Palette indices take precedence over direct colours for the whole grid: with three
        // indices, the fourth pad asks the palette for -1 and does not fall back to pad_colours.
        // White remains when neither list has a colour.
        auto colour = juce::Colours::white;
        if (!o.pad_colour_indices.empty())
            colour = palette_colour(p, entry_or(o.pad_colour_indices, i, -1));
        else if (juce::isPositiveAndBelow(i, (int) o.pad_colours.size()))
            colour = juce::Colour(o.pad_colours[(size_t) i]);
        auto& pad = *pads[i];
        pad.channel = o.pad_channels.empty() ? -1 : entry_or(o.pad_channels, i, -1);
        show_cell(pad, drum_cell(o.pad_names[i], entry_or(o.pad_notes, i, (int) no_note), colour));
    }
    // The last used pad is marked after the loop, because its pulse takes the colour show_cell has
    // just given it.
    if (juce::isPositiveAndBelow(last_pad, cells))
        pads[last_pad]->pulse(true, pads[last_pad]->colour, pulse_strength);
}

// The note is kept twice, in the pad and in cell_notes under the pad's index, and both must change
// together.
void Keyboard::show_cell(Pad& pad, const keyboard_rules::Cell_Look& look)
{
    pad.note = look.note;
    cell_notes[(size_t) pad.index] = look.note;
    pad.colour = look.base;
    pad.saved_colour = look.base;
    pad.base_text = look.text; // what the button shows again when the mouse leaves it
    pad.setButtonText(look.text);
    pad.setColour(juce::TextButton::buttonOnColourId, look.on);
    pad.setColour(juce::TextButton::buttonColourId, look.off);
    pad.setColour(juce::TextButton::textColourOnId, look.text_on);
    pad.setColour(juce::TextButton::textColourOffId, look.text_off);
    pad.getProperties().set(laf_keys::own_colour, look.root);
    pad.getProperties().set(laf_keys::in_use, look.root);
}
} // namespace nep_gui
