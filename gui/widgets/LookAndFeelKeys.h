#pragma once

// The component properties through which widgets tell the look-and-feel and the skins how to
// draw them. The look-and-feel never casts to a widget class: a widget sets these on itself
// (juce::Component::getProperties()) and every drawing rule reads them. A missing key reads as
// the default given beside it.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui::laf_keys
{
// Buttons
inline const juce::Identifier left_arrow{ "left_arrow" };             // bool: drawn as a left arrow
inline const juce::Identifier right_arrow{ "right_arrow" };           // bool: drawn as a right arrow
inline const juce::Identifier page_button{ "page_button" };           // bool: the skin draws an LED
inline const juce::Identifier alert{ "alert" };                       // bool: red and on
inline const juce::Identifier in_use{ "in_use" };                     // bool: dimmed colour when off
inline const juce::Identifier own_colour{ "own_colour" };             // bool: use `saved_colour`
inline const juce::Identifier saved_colour{ "saved_colour" };         // ARGB as a number
inline const juce::Identifier button_kind{ "button_kind" };           // int: 0 ordinary, 1 drum pad
inline const juce::Identifier selector{ "selector" };                 // bool: a selector-row button
inline const juce::Identifier button_font_size{ "button_font_size" }; // int, -1 automatic
inline const juce::Identifier indent_x{ "indent_x" };                 // int, -1 automatic
inline const juce::Identifier indent_y{ "indent_y" };                 // int, -1 automatic
inline const juce::Identifier short_text{ "short_text" }; // text shown when the full one does not fit
inline const juce::Identifier font_size{ "font_size" };   // number, -1 automatic (toggles, combos)
inline const juce::Identifier square{ "square" };         // bool, default true (toggle tick box)

// Sliders
inline const juce::Identifier own_slider{
    "own_slider"
}; // bool: the editor's own slider (label rows, taller track)
inline const juce::Identifier centred_bar{ "centred_bar" }; // bool: bar styles grow from the middle
inline const juce::Identifier bipolar{ "bipolar" };         // bool: the parameter's zero is inside its range
inline const juce::Identifier has_inner_ring{ "has_inner_ring" }; // bool, default true
inline const juce::Identifier step_auto{ "step_auto" };           // bool: the parameter shows step automation
inline const juce::Identifier label_text_size{ "label_text_size" }; // int px of the label above
inline const juce::Identifier label_row{ "label_row" };             // bool: a label laid out above the slider
inline const juce::Identifier combo_row{ "combo_row" };             // bool: a combo box above the slider
inline const juce::Identifier level_shown{ "level_shown" };         // bool: the parameter has a level display
inline const juce::Identifier level{ "level" };                     // int 0..127
inline const juce::Identifier level_pending{ "level_pending" };     // bool: confirmation pending
inline const juce::Identifier mapping_kind{ "mapping_kind" };       // int: the mapping shown, -1 none
inline const juce::Identifier mapping_on{ "mapping_on" };           // bool: the slider is the selected one
inline const juce::Identifier mapping_colour{ "mapping_colour" };   // ARGB: the slider's mapping colour

// Labels
inline const juce::Identifier frame{ "frame" };       // bool: the selected grid cell's frame
inline const juce::Identifier vertical{ "vertical" }; // bool: text reads downwards
inline const juce::Identifier wrap_words{ "wrap_words" }; // bool: a text too wide wraps at spaces

// Combo boxes with a caption (the labelled combo)
inline const juce::Identifier multi_combo{ "multi_combo" }; // bool: a labelled combo
inline const juce::Identifier label_left{ "label_left" };   // bool: caption left (else above)
inline const juce::Identifier has_label{ "has_label" };     // bool
inline const juce::Identifier label_w{ "label_w" };         // int
inline const juce::Identifier label_h{ "label_h" };         // int
inline const juce::Identifier label_gap{ "label_gap" };     // int, default 2
inline const juce::Identifier box_height{ "box_height" };   // int, -1 follows the component
inline const juce::Identifier arrow{ "arrow" };             // bool, default true

// Section panels (set on the panel) and their title label (set on the label)
inline const juce::Identifier section{ "section" };               // bool: this component is a section panel
inline const juce::Identifier section_colour{ "section_colour" }; // ARGB
inline const juce::Identifier palette_index{ "palette_index" };   // int, -1 = no colour given
inline const juce::Identifier dimmed{ "dimmed" };                 // bool
inline const juce::Identifier ab_active{ "ab_active" };           // bool
inline const juce::Identifier title_on_top{ "title_on_top" };     // bool: title shown above, not vertical
inline const juce::Identifier title_options{ "title_options" };   // bool: the title row holds buttons
inline const juce::Identifier own_title_row{
    "own_title_row"
}; // bool: the panel lays out its title row itself
inline const juce::Identifier section_title{ "section_title" }; // bool, on the label: the section's title

bool get_flag(const juce::Component& c, const juce::Identifier& key, bool def = false);
int get_int(const juce::Component& c, const juce::Identifier& key, int def);
juce::Colour get_colour(const juce::Component& c, const juce::Identifier& key, juce::Colour def = {});
void set_colour(juce::Component& c, const juce::Identifier& key, juce::Colour colour);
} // namespace nep_gui::laf_keys
