// Text buttons from picture records: which picture, which tint, and when they decline.
#include "gui/widgets/skins/BitmapButtons.h"

#include <gtest/gtest.h>

using nep_gui::Bitmap_Button;

// Sets the state and the two tint flags by hand and checks the picture and overlay chosen from
// them, without drawing anything.
TEST(Bitmap_Buttons, picture_and_tint_by_state_and_flags)
{
    const juce::Colour own{ 0xff20c040 };
    // The button's own colour at alpha 0x4c, 76 of 255 or about 30 %, so the picture shows
    // through.
    const juce::Colour tint = own.withAlpha((juce::uint8) 0x4c);
    const juce::Colour pressed{ 0x40303030 };
    struct Case
    {
        bool toggled, highlighted, down, on_tint, off_tint;
        bool on_picture;
        std::optional<juce::Colour> overlay;
    };
    // A tint flag counts only in its own state: on_tint does nothing while the button is off, nor
    // off_tint while it is on. Highlighted or down replaces any tint with the pressed overlay, yet
    // in the last row the on tint still holds back the on picture. Highlighting alone does not
    // switch the picture.
    const Case cases[] = {
        { false, false, false, false, false, false, std::nullopt },
        { true, false, false, false, false, true, std::nullopt },
        { true, false, false, true, false, false, tint },  // on, tinted: keeps the off picture
        { false, false, false, false, true, false, tint }, // off, tinted
        { false, false, false, true, false, false, std::nullopt },
        { true, false, false, false, true, true, std::nullopt },
        { false, true, false, false, false, false, pressed },
        { false, false, true, false, false, true, pressed }, // down counts as on
        { true, true, false, true, false, false, pressed },
    };
    for (const auto& c : cases)
    {
        Bitmap_Button b;
        b.toggled = c.toggled;
        b.highlighted = c.highlighted;
        b.down = c.down;
        b.on_tint = c.on_tint;
        b.off_tint = c.off_tint;
        b.colour = own;
        const auto look = nep_gui::bitmap_button_look(b);
        EXPECT_EQ(look.on_picture, c.on_picture)
            << c.toggled << c.highlighted << c.down << c.on_tint << c.off_tint;
        EXPECT_EQ(look.overlay, c.overlay) << c.toggled << c.highlighted << c.down << c.on_tint << c.off_tint;
    }
}

// The style is an index into the records. Style 1 declines although it is toggled and its on
// picture exists, because its off picture is missing; 2 is past the end and -1 before the start.
TEST(Bitmap_Buttons, records_are_chosen_by_style_and_drawn_scaled)
{
    auto solid = [](juce::Colour colour) {
        // The pixels start uninitialised, so clear must fill the whole picture.
        juce::Image image(juce::Image::ARGB, 4, 4, false);
        image.clear(image.getBounds(), colour);
        return image;
    };
    nep_app::Skin_Images set;
    set.buttons.push_back({ solid(juce::Colours::red), solid(juce::Colours::blue), juce::Colours::white });
    set.buttons.push_back({ {}, solid(juce::Colours::blue), juce::Colours::white }); // no off picture

    struct Case
    {
        int style;
        bool toggled;
        bool drawn;
        juce::Colour centre;
    };
    for (const auto& c :
         { Case{ 0, false, true, juce::Colours::red }, Case{ 0, true, true, juce::Colours::blue },
           Case{ 1, true, false, juce::Colours::transparentBlack },
           Case{ 2, false, false, juce::Colours::transparentBlack },
           Case{ -1, false, false, juce::Colours::transparentBlack } })
    {
        juce::Image canvas(juce::Image::ARGB, 40, 20, true);
        Bitmap_Button b;
        b.style = c.style;
        b.toggled = c.toggled;
        {
            // The inner block destroys the graphics context before the pixel is read, so that all
            // drawing has reached the image.
            juce::Graphics g(canvas);
            EXPECT_EQ(nep_gui::draw_bitmap_button(g, { 0, 0, 40, 20 }, set, b), c.drawn) << c.style;
        }
        // The point (30, 15) lies far outside a 4 by 4 picture, so finding its colour there proves
        // the stretching. A declined draw must leave the canvas transparent.
        EXPECT_EQ(canvas.getPixelAt(30, 15), c.centre) << c.style << c.toggled;
    }
}
