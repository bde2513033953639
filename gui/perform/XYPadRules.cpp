/*
 * Converts between point positions, axis fractions and parameter values, and moves the global
 * slots to and from XML. A drag runs through mouse_position(), whose fractions are what value_at()
 * takes; position_for() leads back from a scaled value to a pixel. The functions keep no state
 * between calls: results are returned or written into the slots or XML element passed in. Reading
 * accepts two stored forms, and both end up as positions in the same slots.
 */
#include "gui/perform/XYPadRules.h"

#include <cmath>

namespace nep_gui::xy_rules
{
// Inversion touches only the fractions; x and y stay screen pixels. With travel 141, a drag to y =
// 0 gives fy = 1 normally and 0 when inverted.
Mouse_Position mouse_position(int x, int y, int travel, bool invert_x, bool invert_y)
{
    Mouse_Position m;
    m.x = x <= 0 ? 0 : juce::jmin(x, travel);
    m.y = y <= 0 ? 0 : juce::jmin(y, travel);
    // Zero travel would divide by zero, so the fraction is then taken as 0 before any inversion.
    m.fx = travel > 0 ? (float) m.x / (float) travel : 0.0f;
    m.fy = travel > 0 ? (float) m.y / (float) travel : 0.0f;
    if (invert_x)
        m.fx = 1.0f - m.fx;
    if (invert_y)
        m.fy = 1.0f - m.fy;
    m.fy = 1.0f - m.fy; // the bottom edge is 0
    return m;
}

// A reversed range needs no special case: 100 to 0 percent at f = 0.25 gives 0.75, so a parameter
// from 0 to 100 gets 75. For halves, 62.5 becomes 62 and 63.5 becomes 64.
int value_at(float f, int range_min, int range_max, int p_min, int p_max)
{
    const auto a = (float) (range_min / 100.0 + (range_max - range_min) / 100.0 * (double) f);
    // The default rounding mode sends halves to the even integer.
    return (int) std::nearbyint((double) p_min + (double) (p_max - p_min) * (double) a);
}

std::optional<int> position_for(double product, int travel, bool flip)
{
    // The cast truncates towards zero, so -0.5 still counts as position 0 and only -1 or less
    // gives none. A product of 30.9 with travel 141 gives 30, or 111 when flipped.
    const int position = (int) product;
    if (position < 0)
        return std::nullopt;
    return flip ? travel - position : position;
}

Locks modifier_locks(bool shift, bool command)
{
    return { command && !shift, shift && !command, shift && command };
}

Square square_for(int pad_w, int pad_h, int previous_side, int x, int y)
{
    Square s;
    s.side = juce::jmin(pad_w, pad_h);
    s.x = x;
    s.y = y;
    if (previous_side != 0)
    {
        // A side growing from 148 to 296 moves a point at 50 to 100.
        const float scale = (float) s.side / (float) previous_side;
        const int sx = (int) ((float) x * scale);
        const int sy = (int) ((float) y * scale);
        if (sx >= 0)
            s.x = sx;
        if (sy >= 0)
            s.y = sy;
    }
    // Positions name the point's top-left corner, so the point's own size comes off: side 148
    // leaves 141.
    s.travel = s.side - point_size;
    s.tx = (pad_w - s.side) / 2;
    s.ty = (pad_h - s.side) / 2;
    s.range_x = { s.tx + 40, s.ty + s.side - 50, s.side - 50, 30 };
    s.range_y = { s.tx + 20, s.ty, 30, s.side - 50 };
    return s;
}

float caption_font_height(int side, bool ranges_shown, float ascent)
{
    const float tenth = (float) side / 10.0f;
    // Range Y starts 20 pixels from the left edge, Range X ends 20 above the bottom edge.
    constexpr int range_edge = 20;
    if (!ranges_shown || ascent <= 0.0f)
        return tenth;
    // With ascent 0.75 the limit is 15 / 0.75 = 20, so a side of 300 gets 20 instead of 30.
    return juce::jmin(tenth, (float) (range_edge - caption_inset) / ascent);
}

int random_position(int draw, int names)
{
    if (names < 2)
        return -1;
    // The unsigned cast keeps a negative draw from giving a negative remainder. With 5 names, draw
    // 7 gives 7 % 4 + 1 = 4.
    return (int) ((unsigned) draw % (unsigned) (names - 1)) + 1;
}

int clamp_percent(int percent)
{
    return juce::jlimit(0, full_percent, percent);
}

void write_global(const Slots& slots, juce::XmlElement& parent)
{
    nep_midi::Preset::write_xy_slots(slots, *parent.createNewChildElement(global_tag), true);
}

namespace
{
/** The earlier form: "Slot" children in slot order, each naming its parameter. */
void read_named_slots(Slots& slots, const juce::XmlElement& global, const juce::StringArray& names)
{
    // Counts only "Slot" children, so other elements don't shift the numbering; slots beyond the
    // last child keep their entries.
    size_t i = 0;
    for (auto* child : global.getChildIterator())
    {
        if (!child->hasTagName(old_slot_tag))
            continue;
        if (i >= slots.size())
            break;
        auto& slot = slots[i++];
        const auto name = child->getStringAttribute("param");
        // A name no longer in the list also gives -1, which leaves the slot unmapped.
        slot.id = name.isEmpty() ? -1 : names.indexOf(name);
        slot.min = clamp_percent(child->getIntAttribute("min", 0));
        slot.max = clamp_percent(child->getIntAttribute("max", full_percent));
        slot.inv = child->getBoolAttribute("inv", false);
    }
}
} // namespace

bool read_global(Slots& slots, const juce::XmlElement& parent, const juce::StringArray& names)
{
    const juce::XmlElement* global = nullptr;
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(global_tag))
        {
            global = child;
            break;
        }
    if (global == nullptr)
        return false;
    // A single "Slot" child is enough to have the whole element read in the earlier form.
    if (global->getChildByName(old_slot_tag) != nullptr)
        read_named_slots(slots, *global, names);
    else
        nep_midi::Preset::read_xy_slots(slots, *global);
    return true;
}
} // namespace nep_gui::xy_rules
