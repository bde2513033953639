/*
 * Turns plain arguments into the colours, rectangles, font heights, section names and grid cells
 * that panels draw with. Nothing is remembered between calls, so they can come in any order;
 * `toggle_section_flag` edits the caller's vector in place and `next_ping_level` also reports
 * through a reference. The colour rules build on one another: `selector_button_colours` picks a
 * base colour and factor, `button_colours` derives the set from it through `scale_rgb` and
 * `contrast_colour`. Caption geometry is worked out in floats by a FlexBox and cut to whole pixels
 * in `item_bounds`.
 */
#include "gui/panels/PanelRules.h"

namespace nep_gui::panel_rules
{
namespace
{
juce::uint8 channel_times(juce::uint8 channel, float factor)
{
    // The clamp comes before the narrowing cast, because 200 x 1.5 = 300 would otherwise wrap to
    // 44 instead of stopping at 255.
    return (juce::uint8) juce::jlimit(0, 255, (int) ((float) channel * factor));
}
} // namespace

juce::Colour contrast_colour(juce::Colour background)
{
    // Alpha plays no part. For 0xC080FF the sum is 57.4 + 75.1 + 29.1 = 161.6, or 0.63 of 255, so
    // the text is black; exactly 0.5 still gives white.
    const double luma =
        (0.299 * background.getRed() + 0.587 * background.getGreen() + 0.114 * background.getBlue()) / 255.0;
    return luma > 0.5 ? juce::Colours::black : juce::Colours::white;
}

juce::Colour exclusion_title_colour(bool taking_part)
{
    return juce::Colour(taking_part ? 0xA0C080FFu : 0xB0404040u);
}

int toggle_section_flag(std::vector<bool>& flags, int section)
{
    constexpr int section_limit = 128;
    // Tested before the set is touched, so a rejected section leaves even an empty set empty.
    if (section < 0 || section >= section_limit)
        return -1;
    // Filling with on keeps the meaning of the empty set: toggling section 5 then switches off 5
    // alone and returns 0. The padding below is off instead, so a section past the end of a
    // shorter set comes out on and returns 1.
    if (flags.empty())
        flags.assign((size_t) section_limit, true);
    if ((size_t) section >= flags.size())
        flags.resize((size_t) section + 1, false);
    flags[(size_t) section] = !flags[(size_t) section];
    return flags[(size_t) section] ? 1 : 0;
}

juce::Colour scale_rgb(juce::Colour colour, float factor)
{
    return juce::Colour(channel_times(colour.getRed(), factor), channel_times(colour.getGreen(), factor),
                        channel_times(colour.getBlue(), factor), colour.getAlpha());
}

juce::Colour divide_rgb(juce::Colour colour, float divisor)
{
    if (divisor == 0.0f)
        return colour;
    // Unlike `scale_rgb` there is no clamp, so the divisor must be 1 or more to keep each channel
    // within 0..255.
    return juce::Colour((juce::uint8)(int) ((float) colour.getRed() / divisor),
                        (juce::uint8)(int) ((float) colour.getGreen() / divisor),
                        (juce::uint8)(int) ((float) colour.getBlue() / divisor), colour.getAlpha());
}

juce::Colour palette_entry(const juce::Array<juce::Colour>& palette, int index)
{
    return juce::isPositiveAndBelow(index, palette.size()) ? palette[index] : juce::Colours::white;
}

Button_Colours button_colours(juce::Colour colour, float off_factor)
{
    Button_Colours c;
    c.on = colour;
    c.on_text = contrast_colour(colour);
    c.off = scale_rgb(colour, off_factor);
    // Contrast is taken again from the darkened colour, as it can flip: white at factor 0.2
    // becomes 51 per channel, so black text when on turns white when off.
    c.off_text = contrast_colour(c.off);
    return c;
}

Button_Colours selector_button_colours(juce::Colour colour, bool app_reachable, juce::Colour theme)
{
    // The whole ARGB value must be 0. A colour with alpha 0 but some red, green or blue left is
    // kept and coloured the usual way.
    if (colour.getARGB() == 0 && app_reachable)
        return button_colours(theme,
                              theme.getARGB() == 0xFFFFFFFF ? white_theme_off_factor : button_off_factor);
    return button_colours(colour, button_off_factor);
}

juce::Colour title_background(juce::Colour colour, float ui_dim)
{
    return divide_rgb(colour, 1.0f + ui_dim).withAlpha((juce::uint8) 0xBF);
}

juce::Rectangle<float> flex_area(int width, int height, int margin_x, int margin_y)
{
    // The origin moves in by two margins and the size loses four, two per side: width 100 with
    // margin 5 gives x 10 and width 80.
    return { (float) (2 * margin_x), (float) (2 * margin_y), (float) juce::jmax(0, width - 4 * margin_x),
             (float) juce::jmax(0, height - 4 * margin_y) };
}

juce::Rectangle<int> item_bounds(juce::Rectangle<float> b)
{
    // Edges are truncated rather than position and size, so neighbours stay joined: 0..33.5 and
    // 33.5..67 become 0..33 and 33..67.
    return juce::Rectangle<int>::leftTopRightBottom((int) b.getX(), (int) b.getY(), (int) b.getRight(),
                                                    (int) b.getBottom());
}

Caption_Layout caption_layout(Caption_Pos pos, bool shown, int width, int height, int label_width,
                              int label_size)
{
    if (!shown)
        return { {}, { 0, 0, width, height } };

    // The items carry no component, so the layout moves nothing on screen; the result is read back
    // from `currentBounds`. Both items grow equally, and the caption's maximum hands the remainder
    // to the control: a top caption of size 20 in height 60 leaves 40. In height 30 each gets 15,
    // since the caption never exceeds half.
    juce::FlexBox box;
    box.flexDirection =
        pos == Caption_Pos::top ? juce::FlexBox::Direction::column : juce::FlexBox::Direction::row;
    juce::FlexItem caption;
    caption.flexGrow = 1.0f;
    if (pos == Caption_Pos::top)
        caption.maxHeight = (float) label_size;
    else
        caption.maxWidth = (float) (pos == Caption_Pos::left ? label_width : label_size);
    juce::FlexItem control;
    control.flexGrow = 1.0f;
    box.items.add(caption);
    box.items.add(control);
    box.performLayout(juce::Rectangle<float>(0.0f, 0.0f, (float) width, (float) height));
    return { item_bounds(box.items[0].currentBounds), item_bounds(box.items[1].currentBounds) };
}

float fitted_caption_height(float wanted, float text_width, int area_width, int area_height, float min_height)
{
    // Also keeps the divisions by `wanted` below away from zero.
    if (area_width <= 0 || area_height <= 0 || wanted <= 0.0f)
        return wanted;
    // For a wanted height of 20, text 200 wide and an area of 100 x 18, h starts at 18; the text
    // would still be 180 wide, so h becomes 20 x 100 / 200 = 10. The final `jmin` stops a
    // `min_height` above `wanted` from enlarging the font.
    float h = juce::jmin(wanted, (float) area_height);
    // Text width grows in proportion to the font height.
    if (text_width > 0.0f && text_width * h / wanted > (float) area_width)
        h = wanted * (float) area_width / text_width;
    return juce::jmin(wanted, juce::jmax(min_height, h));
}

float next_ping_level(float level, bool& ended)
{
    const float next = (float) ((double) level - 0.1);
    // A level of exactly 0 does not end the flash; that takes one more step.
    ended = next < 0.0f;
    return ended ? 0.0f : next;
}

int ping_alpha(float level)
{
    return juce::jlimit(0, 255, juce::roundToInt(255.0f * level));
}

float limited_font_height(float height)
{
    return height <= 0.0f ? 0.1f : juce::jmin(height, 10000.0f);
}

Section_Names section_names(const juce::String& prefix, const juce::String& name, int section,
                            const Section_Options& options, int num_instances, int instance,
                            const juce::String& instance_prefix, int first_instance)
{
    Section_Names n;
    n.display_name = name;
    n.section_key = prefix;
    n.section = section;
    if (options.index != -1)
    {
        // The shown number includes `number_base`, while the section number moves by the bare
        // index. With prefix "osc", section 10, index 1 and base 1, the key is "osc2" and the
        // section 11.
        const juce::String number(options.index + options.number_base);
        if (options.number_in_prefix)
            n.section_key << number;
        n.section = section + options.index;
        if (options.number_in_name)
            n.display_name << (options.space_before_number ? " " : "") << number;
        n.numbered = true;
    }
    // Uses the `section` argument without index or instance offsets, so family members called with
    // the same base section share one values index.
    if (options.has_load_save)
        n.values_index = section;
    if (num_instances >= 2 && instance != -1)
    {
        // Runs after the index step, so the instance part goes in front of an already numbered
        // key: "osc2" with instance prefix "p" and instance 0 becomes "p1osc2". Offsets start at
        // 100, which sets instance 0 apart from a section without an instance: 11 becomes 111.
        n.section_key = instance_prefix + juce::String(instance + 1) + n.section_key;
        n.instance = instance;
        n.palette_index = instance + first_instance;
        n.section += (instance + 1) * 100;
    }
    return n;
}

int section_label_font_size(bool tablet)
{
    return tablet ? 25 : 20;
}

int section_label_height_adjust()
{
    return 1;
}

int section_button_font_size(bool tablet, int label_font_size)
{
    return tablet ? 20 : (int) ((float) label_font_size * 0.8f);
}

int section_button_width(bool tablet, bool vertical_label, int button_font_size)
{
    if (tablet)
        return vertical_label ? 18 : 46;
    return (int) ((float) button_font_size * 2.5f);
}

int grid_rows(int values, int columns)
{
    const int c = columns <= 0 ? 1 : columns;
    return values <= 0 ? 0 : (values + c - 1) / c;
}

int combo_cell_height(int font_size_property, int label_height)
{
    // With a font size this is the label height plus `labelled_combo_box_height`; without one it
    // leaves 6 more than label and box (25 against 19).
    return font_size_property == -1 ? label_height + 25 : font_size_property + label_height + 4;
}

int labelled_combo_box_height(int font_size_property)
{
    return font_size_property == -1 ? 19 : font_size_property + 4;
}

int text_button_height(int font_size)
{
    return font_size + 5;
}

std::vector<Grid_Cell> grid_cells(const std::vector<std::vector<float>>& rows, int num_controls,
                                  const std::vector<int>& index_list)
{
    std::vector<Grid_Cell> cells;
    // Counts the cells that consume a control, not the controls placed, so a cell left empty by
    // the index list still uses up its turn.
    int k = 0;
    for (int r = 0; r < (int) rows.size(); ++r)
    {
        // Checked only between rows, so a row once begun is finished and its surplus cells get
        // control -1. Rows {1, 0, 1} and {2} with two controls give control 0, a spacer and
        // control 1; the second row is not walked.
        if (k >= num_controls)
            break;
        for (int i = 0; i < (int) rows[(size_t) r].size(); ++i)
        {
            Grid_Cell cell;
            cell.row = r;
            cell.position = i;
            cell.grow = rows[(size_t) r][(size_t) i];
            if (cell.grow == 0.0f)
            {
                cell.spacer = true;
                cells.push_back(cell);
                continue;
            }
            int index = k;
            if (!index_list.empty())
                index = k < (int) index_list.size() ? index_list[(size_t) k] : -1;
            cell.control = index >= 0 && index < num_controls ? index : -1;
            ++k;
            cells.push_back(cell);
        }
    }
    return cells;
}

juce::Rectangle<int> colour_selector_area(juce::Rectangle<int> area, bool phone)
{
    if (area.getWidth() != 0)
        return area;
    return phone ? juce::Rectangle<int>(0, 50, 400, 250) : juce::Rectangle<int>(0, 50, 500, 350);
}

juce::Rectangle<int> colour_call_out_bounds(juce::Rectangle<int> selector)
{
    return { 0, 0, (int) ((float) selector.getWidth() * 1.6f), (int) ((float) selector.getHeight() * 1.6f) };
}

juce::String colour_setting_key(int index)
{
    return "colour_" + juce::String(index);
}

int colour_setting_value(juce::Colour colour)
{
    // Colours with alpha 0x80 or more come out negative: opaque white is stored as -1.
    return (int) colour.getARGB();
}
namespace
{
const juce::Colour corner_unavailable{ 0xFF808080 };
const juce::Colour corner_mapped{ 0xFF008000 };
const juce::Colour corner_unmapped{ 0xFFFF0000 };
constexpr float corner_hover_brighten = 0.4f;
// The second top is 1 + 5 + 1, which leaves one pixel between the squares.
constexpr int corner_x = 2, corner_w = 4, corner_h = 5, corner_top = 1, corner_second_top = 7;

juce::Colour corner_colour(int index, bool mapped, bool hover)
{
    // Comes first, so an unavailable kind stays grey whatever the mapped and hover flags say.
    if (index == -1)
        return corner_unavailable;
    const auto c = mapped ? corner_mapped : corner_unmapped;
    return mapped && hover ? c.brighter(corner_hover_brighten) : c;
}
} // namespace

Mapping_Corner mapping_corner(bool has_macros, bool has_mods, int macro_index, int mod_index,
                              bool mapped_macro, bool mapped_mod, bool macro_hover, bool mod_hover)
{
    Mapping_Corner c;
    int mod_top = corner_top;
    if (has_macros)
    {
        c.macro_shown = true;
        c.macro = { corner_x, corner_top, corner_w, corner_h };
        c.macro_colour = corner_colour(macro_index, mapped_macro, macro_hover);
        mod_top = corner_second_top;
    }
    if (has_mods)
    {
        c.mod_shown = true;
        c.mod = { corner_x, mod_top, corner_w, corner_h };
        c.mod_colour = corner_colour(mod_index, mapped_mod, mod_hover);
    }
    return c;
}

bool in_macro_corner(juce::Point<int> p, bool has_macros)
{
    // Wider than the drawn square (x 2..5, y 1..5) to be easier to hit, yet it ends at y 6, just
    // above the mod square's top at 7.
    return has_macros && p.x >= 0 && p.x <= 9 && p.y >= 1 && p.y <= 6;
}

std::pair<juce::String, int> auto_section_target(const juce::String& param_name)
{
    // Drops the first character unchecked, so the name is expected to start with "/".
    const auto rest = param_name.substring(1);
    const auto group = rest.upToFirstOccurrenceOf("/", false, false);
    int digit = -1;
    for (int i = 0; i < group.length(); ++i)
        if (juce::CharacterFunctions::isDigit(group[i]))
        {
            digit = i;
            break;
        }
    if (digit == -1)
        return { "/" + group, -1 };
    // Only the first run of digits counts, and text after it is lost: "/mod3env2/x" gives ("/mod",
    // 2).
    const auto digits = group.substring(digit).initialSectionContainingOnly("0123456789");
    const int n = digits.getIntValue();
    // Here n - 1 would be -1 anyway; the early return matters because it keeps the digits in the
    // name, so "/osc0/x" gives "/osc0", not "/osc".
    if (n == 0)
        return { "/" + group, -1 };
    return { "/" + group.substring(0, digit), n - 1 };
}
} // namespace nep_gui::panel_rules
