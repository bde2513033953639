#pragma once

// The look-and-feel's measurements and colour rules as pure functions: what the drawing
// operations compute before they touch a Graphics, so the rules can be tested as tables.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui::laf_rules
{
/** Alpha multiplied by `factor`, rounded, at most 255. */
juce::Colour with_alpha_times(juce::Colour c, float factor);
/** Each channel 255 - (255 - c) / (1 + amount), truncated; alpha kept. */
juce::Colour brightened(juce::Colour c, float amount);
/** Each channel c / (1 + amount), truncated; alpha kept. */
juce::Colour darkened(juce::Colour c, float amount);
/** (0.299 r + 0.587 g + 0.114 b) / 255. */
float brightness(juce::Colour c);

int slider_thumb_radius(int width, int height);

/** The width an alert window's layout leaves left of its text for an icon. */
constexpr int alert_icon_column = 80;
/** Where an alert window draws its icon: a square inside the icon column at the top left of its
    text area, no taller than the text beside it (`text_height`), so it never leaves the box. */
juce::Rectangle<int> alert_icon_bounds(juce::Rectangle<int> text_area, int text_height);
/** The rows above an own slider: 2t + 5 with a label and a combo, t + 3 with one, 0 without. */
int label_reserve(int text_size, bool label_row, bool combo_row);

/** What getSliderLayout needs to know besides JUCE's own layout. */
struct Slider_Layout_Input
{
    juce::Slider::SliderStyle style = juce::Slider::LinearHorizontal;
    juce::Slider::TextEntryBoxPosition box = juce::Slider::NoTextBox;
    bool own_slider = false;
    int reserve = 0;
    bool combo_row = false;
    int thumb_radius = 0;
    bool text_box_in_knob = false;
    int component_height = 0;
    int text_box_height = 0;
};
juce::Slider::SliderLayout slider_layout(juce::Slider::SliderLayout base, const Slider_Layout_Input& in);

/** The filled rectangle of a bar-style slider at pixel position `pos`. */
juce::Rectangle<int> bar_rectangle(bool vertical, bool centred, int x, int y, int width, int height, int pos);

/** Font height of a text button: min(0.7 height, |own size| or 20). */
float text_button_font_height(int button_height, int own_size);

struct Button_Text_Area
{
    int side = 0;              // indent at left and right
    int vertical = 0;          // indent at top and bottom
    juce::Rectangle<int> area; // empty: no text is drawn
};
Button_Text_Area button_text_area(int width, int height, float font_height, bool connected_left, int own_side,
                                  int own_vertical);

/** The tick box of a toggle button: size only (its x is 4, its y centres it). */
juce::Point<float> tick_box_size(int width, int height, float font_size, bool has_text, bool square);
float toggle_font_size(int height, float property_size);

/** A combo box's caption offsets, box height, arrow size and font. */
struct Combo_Input
{
    int width = 0, height = 0;
    int font_size = -1;
    bool multi = false, has_label = false, label_left = false;
    int label_w = 0, label_h = 0, label_gap = 2, box_height = -1;
    bool arrow = true;
};
struct Combo_Geometry
{
    int left = 0, top = 0, box_height = 0, arrow = 0;
    juce::Rectangle<int> box;
    juce::Rectangle<int> arrow_area; // empty without an arrow
    juce::Rectangle<int> text;
};
Combo_Geometry combo_geometry(const Combo_Input& in);

enum class Form
{
    desktop,
    phone,
    tablet
};
/** Font height of a combo box's text (already less 2, within JUCE's limits). */
float combo_font_height(int combo_height, int label_above_offset, int font_size, Form form);

struct Option_Colours
{
    juce::Colour on, off, text_on, text_off;
};
Option_Colours option_button_colours(juce::Colour option_colour);

/** What the skin is told about a button's colour. */
struct Button_Colour_Input
{
    bool has_section = false;
    juce::Colour section_colour;
    int palette_index = -1;
    bool in_title_row = false;
    juce::Colour app_button_colour; // transparent without an application state
    bool own_colour = false;
    juce::Colour saved_colour;
    bool is_pad = false;
    bool on = false;
    bool alert = false;
    bool in_use = false;
};
juce::Colour button_accent(const Button_Colour_Input& in);

/** The own background's base colour before hover and press shading. */
juce::Colour button_base(juce::Colour background, bool focused, bool enabled, bool highlighted, bool down);

/** Byte form of an alpha value: <= 0 gives 0, >= 1 gives 255, else round(v x 255). */
juce::uint8 alpha_byte(float value);

/** The smallest font height the look-and-feel draws a text at. */
constexpr float smallest_font_height = 9.0f;
/** The widest line of `text` (lines end at newlines) in `font`. */
float widest_line(const juce::Font& font, const juce::String& text);
/** The font a text is drawn with in `area`: `font` while every line fits, else made smaller until
    they do, never below the smallest height. */
juce::Font fitted_font(const juce::Font& font, const juce::String& text, juce::Rectangle<int> area);
/** `text` with each of its lines broken at spaces where the next word would pass `width` in
    `font`; a word wider than `width` keeps a line of its own. */
juce::String word_wrapped(const juce::Font& font, const juce::String& text, float width);
/** Whether `text`'s lines, in `font`, are no more than `area` holds and none is wider than it. */
bool lines_fit(const juce::Font& font, const juce::String& text, juce::Rectangle<int> area);
/** Where a label's text goes: inside its border, or on the whole label less one pixel when the
    text fits only there. */
juce::Rectangle<int> fitted_text_area(juce::Rectangle<int> bounds, juce::BorderSize<int> border,
                                      const juce::Font& font, const juce::String& text);
} // namespace nep_gui::laf_rules
