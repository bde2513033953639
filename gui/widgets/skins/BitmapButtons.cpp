/*
 * Chooses a button's picture and overlay colour from its state, then draws the result stretched to
 * the given bounds. `bitmap_button_look` decides without drawing; `draw_bitmap_button` finds the
 * style's record, applies that decision and reports whether it could draw.
 */
#include "gui/widgets/skins/BitmapButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
namespace
{
const juce::Colour pressed_tint{ 0x40303030 };
constexpr juce::uint8 tint_alpha = 0x4c;
} // namespace

Bitmap_Button_Look bitmap_button_look(const Bitmap_Button& b)
{
    const bool on = b.toggled || b.down;
    const bool tinted = on ? b.on_tint : b.off_tint;
    Bitmap_Button_Look look{ on && !b.on_tint, std::nullopt };
    // The highlight and press tint wins over the button's own colour, so a toggled `on_tint`
    // button loses its colour while highlighted.
    if (b.highlighted || b.down)
        look.overlay = pressed_tint;
    else if (tinted)
        look.overlay = b.colour.withAlpha(tint_alpha);
    return look;
}

bool draw_bitmap_button(juce::Graphics& g, juce::Rectangle<float> bounds, const nep_app::Skin_Images& images,
                        const Bitmap_Button& button)
{
    if (button.style < 0 || (size_t) button.style >= images.buttons.size())
        return false;
    const auto& record = images.buttons[(size_t) button.style];
    if (!record.off.isValid())
        return false;

    const auto look = bitmap_button_look(button);
    // A record without an on picture falls back to the off picture, already checked above.
    const auto& picture = look.on_picture && record.on.isValid() ? record.on : record.off;
    if (!look.overlay)
    {
        g.drawImage(picture, bounds, juce::RectanglePlacement::stretchToFit);
        return true;
    }
    juce::DrawableImage drawable;
    drawable.setImage(picture);
    drawable.setOverlayColour(*look.overlay);
    drawable.drawWithin(g, bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    return true;
}
} // namespace nep_gui
