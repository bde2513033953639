#pragma once

// The geometry, naming, colour and size rules of the panels, as pure functions: the panels call
// them, and the tests check them without building a component.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nep_gui
{
/** Options of a section panel (`UIComponent_Section::Options`). */
struct Section_Options
{
    int index = -1;           // number within a family of like sections; -1 none
    int label_font_size = -1; // -1: the main window's global label font size
    int instance = -1;        // synth instance; -1 none
    int number_base = 1;      // added to `index` when the number is shown
    bool has_copy_paste = true;
    bool has_load_save = true;
    bool has_ab = true;
    bool has_menu = true;
    bool number_in_name = true;
    bool number_in_prefix = true;
    bool space_before_number = true;
    // Carried for the editions; the section does not read them.
    juce::String text;
    int extra_a = -1;
    int extra_b = -1;
    bool extra_flag_a = false;
    bool extra_flag_b = false;
};

namespace panel_rules
{
// Colours ---------------------------------------------------------------------------------------

/** Black on a light background, white on a dark one (luma weights 0.299, 0.587, 0.114). */
juce::Colour contrast_colour(juce::Colour background);

/** Red, green and blue each multiplied by `factor` and truncated; alpha kept. */
juce::Colour scale_rgb(juce::Colour colour, float factor);

/** Red, green and blue each divided by `divisor` and truncated; alpha kept. */
juce::Colour divide_rgb(juce::Colour colour, float divisor);

/** Entry `index` of a colour list; white when the list is empty or the index lies outside it. */
juce::Colour palette_entry(const juce::Array<juce::Colour>& palette, int index);

/** The four colours of a coloured text button. */
struct Button_Colours
{
    juce::Colour on;       // the own colour and the on colour
    juce::Colour on_text;  // contrast of `on`
    juce::Colour off;      // `on` darkened by the factor
    juce::Colour off_text; // contrast of `off`
};

/** Darkening factor of the usual button colouring. */
constexpr float button_off_factor = 5.0f / 9.0f;
/** Darkening factor of selector buttons on a white theme colour. */
constexpr float white_theme_off_factor = 0.2f;
/** Darkening of section toggles and radio buttons. */
constexpr float control_colour_factor = 5.0f / 7.0f;

Button_Colours button_colours(juce::Colour colour, float off_factor);

/** Selector-row buttons: a transparent colour takes the theme colour (when an application is
    reachable), darkened to 0.2 when that is opaque white. */
Button_Colours selector_button_colours(juce::Colour colour, bool app_reachable, juce::Colour theme);

/** The section title background: `colour` divided by (1 + ui_dim) at alpha 0xBF. */
juce::Colour title_background(juce::Colour colour, float ui_dim);

/** A section title in an exclusion mapping mode: 0xA0C080FF when the section takes part,
    0xB0404040 when it does not. */
juce::Colour exclusion_title_colour(bool taking_part);

/** Flips entry `section` of a randomise or morph section set and gives its new state (0 or 1),
    or -1 for a section outside 0..127 (nothing changes). An empty set means every section takes
    part, so it is first filled with 128 entries on; a shorter set is padded with entries off. */
int toggle_section_flag(std::vector<bool>& flags, int section);

// Panel geometry --------------------------------------------------------------------------------

/** The panel's flex area: inset by twice the margins, never negative. */
juce::Rectangle<float> flex_area(int width, int height, int margin_x, int margin_y);

/** Bounds a FlexBox gives a component for an item's float bounds (truncated edges). */
juce::Rectangle<int> item_bounds(juce::Rectangle<float> bounds);

// Labelled controls ------------------------------------------------------------------------------

enum class Caption_Pos
{
    top = 0,
    left = 1,
    left_vertical = 2
};

struct Caption_Layout
{
    juce::Rectangle<int> caption; // empty when no caption is shown
    juce::Rectangle<int> control;
};

/** The font height that shows a caption whole in its text area: the wanted height, lowered to
    the area's height and then until the text (`text_width` wide at the wanted height) fits the
    area's width, but never below `min_height`. An empty area keeps the wanted height. */
float fitted_caption_height(float wanted, float text_width, int area_width, int area_height, float min_height);

/** Where the caption and the inner widget of a labelled control go. */
Caption_Layout caption_layout(Caption_Pos pos, bool shown, int width, int height, int label_width,
                              int label_size);

/** The ping frame's next level: one tenth less, computed in double and stored as float; below
    0 it becomes 0 and the flash ends (`ended`). */
float next_ping_level(float level, bool& ended);

/** The ping frame's alpha for a level: the nearest integer to level x 255, within 0..255. */
int ping_alpha(float level);

/** A font height within the bounds JUCE accepts: 0.1 for 0 or less, at most 10000. */
float limited_font_height(float height);

// Sections --------------------------------------------------------------------------------------

/** What `set_options` makes of a section's names and numbers. */
struct Section_Names
{
    juce::String display_name;
    juce::String section_key;
    int section = -1;
    int values_index = -1;
    int instance = -1;      // synth instance applied; -1 none
    int palette_index = -1; // set with an instance
    bool numbered = false;  // the component name and title take `display_name`
};

/** The instance offsets apply when `num_instances` is 2 or more and `instance` is not -1. */
Section_Names section_names(const juce::String& prefix, const juce::String& name, int section,
                            const Section_Options& options, int num_instances, int instance,
                            const juce::String& instance_prefix, int first_instance);

/** Section metrics by form. */
int section_label_font_size(bool tablet);
int section_label_height_adjust();
int section_button_font_size(bool tablet, int label_font_size);
int section_button_width(bool tablet, bool vertical_label, int button_font_size);

/** Rows of a value grid: the value count over the columns, rounded up (columns -1 is 1). */
int grid_rows(int values, int columns);

/** Height of a combo cell: label height + 25 without a font-size property (or -1), else font
    size + label height + 4. */
int combo_cell_height(int font_size_property, int label_height);
/** Box height of a labelled combo, which places its pop-up: font size + 4, 19 without. */
int labelled_combo_box_height(int font_size_property);
/** Height of a text button with a font-size override: size + 5. */
int text_button_height(int font_size);

// The two-level grid of a section ------------------------------------------------------------------

/** One cell of the grid: which control it takes (-1 none) and whether it consumes one. */
struct Grid_Cell
{
    int row = 0;
    int position = 0;
    float grow = 1.0f;
    int control = -1; // position in the section's control list; -1 an empty cell
    bool spacer = false;
};

/** Walks the rows as the section layout does: a cell of width 0 takes no control, every other
    cell takes the next one (through `index_list` when it is not empty). The walk stops at the
    first row that starts after the last control. An index list shorter than the cells is
    never read past: the cells beyond it are empty. */
std::vector<Grid_Cell> grid_cells(const std::vector<std::vector<float>>& rows, int num_controls,
                                  const std::vector<int>& index_list);

// Colour call-out -------------------------------------------------------------------------------

/** The picker's bounds: `area`, or (0, 50, 500, 350) for an area of width 0 (400 x 250 on a
    phone). */
juce::Rectangle<int> colour_selector_area(juce::Rectangle<int> area, bool phone);
/** The call-out box: the picker's size times 1.6, truncated, at (0, 0). */
juce::Rectangle<int> colour_call_out_bounds(juce::Rectangle<int> selector);

/** The setting that stores user colour `index`, and its value. */
juce::String colour_setting_key(int index);
int colour_setting_value(juce::Colour colour);

// Mapping-status corner of labelled controls -------------------------------------------------------

/** The two squares in a labelled control's top-left corner: macro above, mod below (or alone at
    the top without macros). */
struct Mapping_Corner
{
    bool macro_shown = false;
    bool mod_shown = false;
    juce::Rectangle<int> macro;
    juce::Rectangle<int> mod;
    juce::Colour macro_colour;
    juce::Colour mod_colour;
};

/** Grey for a kind the parameter cannot be a destination of (index -1), else green when mapped
    and red when not; a mapped square under the mouse is brightened. */
Mapping_Corner mapping_corner(bool has_macros, bool has_mods, int macro_index, int mod_index,
                              bool mapped_macro, bool mapped_mod, bool macro_hover, bool mod_hover);
/** The macro square's hover zone: x 0..9, y 1..6, only with macros. */
bool in_macro_corner(juce::Point<int> p, bool has_macros);

// Automatic sections ------------------------------------------------------------------------------

/** Which member of a group of like sections a pinged parameter belongs to: the first name
    segment, split at its first decimal number n into ("/" + text before it, n - 1). Without a
    number, or with n 0, the whole segment and -1. "/osc12/x" gives ("/osc", 11). */
std::pair<juce::String, int> auto_section_target(const juce::String& param_name);
} // namespace panel_rules
} // namespace nep_gui
