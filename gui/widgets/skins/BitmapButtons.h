#pragma once

// Text buttons drawn from a picture set's button records (by button style). Skin 4 has no
// records, so its buttons never come here; a set that has them does.
#include "gui/widgets/skins/BitmapSkinAssets.h"

#include <optional>

namespace nep_gui
{
struct Bitmap_Button
{
    int style = 0; // the button's style number: index of its record
    bool toggled = false;
    bool highlighted = false;
    bool down = false;
    bool on_tint = false;  // a button that is on keeps its off picture and is tinted
    bool off_tint = false; // a button that is off is tinted
    juce::Colour colour;   // the button's own colour
};

/** Which picture a button shows and the overlay it is drawn with, if any. */
struct Bitmap_Button_Look
{
    bool on_picture;
    std::optional<juce::Colour> overlay;
};
Bitmap_Button_Look bitmap_button_look(const Bitmap_Button& b);

/** Draws the button's picture scaled to `bounds`; false, drawing nothing, when the set has no
    record for its style or the record has no off picture. */
bool draw_bitmap_button(juce::Graphics& g, juce::Rectangle<float> bounds, const nep_app::Skin_Images& images,
                        const Bitmap_Button& button);
} // namespace nep_gui
