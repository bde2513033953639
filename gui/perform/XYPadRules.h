#pragma once

// The XY pads' arithmetic and stored form as plain functions: where the point goes for a value,
// which value a point position gives, the square a unit's pad takes, the modifier locks of a
// drag, the random pick of a mapping and the `GlobalXY` element. The pad, the unit and the panel
// gather their state into these calls and apply the answers; the tests read the answers directly.
//
// Positions are pixels of the point's top-left corner inside the square, on screen (y grows
// downwards); fractions run from 0 to 1 along an axis as the user reads it (Y from the bottom).
#include "midi/patches/Preset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace nep_gui::xy_rules
{
constexpr int num_pads = 4;
constexpr int num_slots = nep_midi::Preset::num_xy_slots;
constexpr int point_size = 7;     // the point is a square of this many pixels
constexpr int initial_side = 148; // the square's side before the first layout
constexpr int initial_max_position = 127;
constexpr int full_percent = 100; // a range end in percent of the parameter's range
constexpr const char* no_name = "[None]";

using Slot = nep_midi::Preset::XYSlot;
using Slots = std::array<Slot, num_slots>;

/** The slot of an axis: pad 1 X is slot 0, pad 4 Y slot 7. */
constexpr int slot_of(int pad, bool y_axis)
{
    return 2 * pad + (y_axis ? 1 : 0);
}

//==============================================================================================
// Values and positions.

/** A drag position turned into what the axes take: each coordinate clamped into 0..travel, and
    the logical fractions (single precision; inversion applied, Y counted from the bottom). */
struct Mouse_Position
{
    int x = 0;
    int y = 0;
    float fx = 0.0f;
    float fy = 0.0f;
};
Mouse_Position mouse_position(int x, int y, int travel, bool invert_x, bool invert_y);

/** The parameter value at logical fraction `f` of an axis whose range is `range_min` to
    `range_max` percent of the parameter's `p_min` to `p_max`; halves go to the even integer. */
int value_at(float f, int range_min, int range_max, int p_min, int p_max);

/** The point position for `product`, a normalised value times the axis's scale (computed in
    the precision its caller needs): truncated, then flipped to travel - position when `flip`;
    none when negative (the position is then left as it was). X flips when inverted, Y when not
    inverted, because screen y grows downwards. */
std::optional<int> position_for(double product, int travel, bool flip);
/** Whether an axis's screen position runs against its fraction. */
constexpr bool flips(bool y_axis, bool inverted)
{
    return y_axis ? !inverted : inverted;
}

/** Which axes a drag leaves alone: Command alone holds X, Shift alone holds Y; both together
    move both and, in reset mode, take the point as the new reset point. */
struct Locks
{
    bool hold_x = false;
    bool hold_y = false;
    bool take_reset = false;
};
Locks modifier_locks(bool shift, bool command);

//==============================================================================================
// The unit's square.

/** Where a unit puts its pad's square after a layout that gave the pad `pad_w` by `pad_h`. The
    point positions scale by side / previous side (none on the first layout, previous side 0);
    a negative result keeps the old position. The range sliders are in the unit's coordinates. */
struct Square
{
    int side = 0;
    int travel = 0;
    int tx = 0;
    int ty = 0;
    int x = 0;
    int y = 0;
    juce::Rectangle<int> range_x;
    juce::Rectangle<int> range_y;
};
Square square_for(int pad_w, int pad_h, int previous_side, int x, int y);

constexpr int caption_inset = 5; // the axis captions' baseline from the square's bottom and left edges
/** The axis captions' font height on a square of `side`: a tenth of the side; while the range
    sliders show, no taller than lets the captions' ascent (`ascent` per pixel of height) stay
    between the square's edges and the sliders. */
float caption_font_height(int side, bool ranges_shown, float ascent);

//==============================================================================================
// Mapping sets.

/** The position a random mapping takes from `draw` (any number of a generator):
    1 to names - 1, never the first name; -1 with fewer than two names. */
int random_position(int draw, int names);

/** A stored range end: 0 to 100 percent. A reversed range (min above max) stays reversed. */
int clamp_percent(int percent);

/** Adds a `GlobalXY` child to `parent` with `slots` in attribute form: per mapped slot i its
    "id_i" (position + 1), "min_i" and "max_i" when not 0, "inv_i" when inverted. */
void write_global(const Slots& slots, juce::XmlElement& parent);

/** Reads the first child of `parent` tagged `GlobalXY` (any case) into `slots`; false, and
    `slots` unchanged, without one. Slots without an id attribute keep their entries. An earlier
    form held eight "Slot" children naming their parameters: those names are looked up in
    `names`, the list whose positions the ids are. */
bool read_global(Slots& slots, const juce::XmlElement& parent, const juce::StringArray& names);

constexpr const char* global_tag = "GlobalXY";
constexpr const char* old_slot_tag = "Slot";
} // namespace nep_gui::xy_rules
