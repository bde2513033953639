#pragma once

// The pictures of skin 4, drawn by code: the build runs tools/make_skin_assets.cpp to write
// them beside the program, tests and the gallery write them into a folder of their own.
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nep_gui
{
struct Moonlight_Picture
{
    juce::String file; // as the skin's picture set names it
    juce::Image image;
};

/** The eleven pictures: the two knob film strips, the vertical and horizontal fader pictures
    and the level scale. */
std::vector<Moonlight_Picture> draw_moonlight_pictures();

/** Size of one knob frame; the frame is 1.2 times as high as wide (the knob's shadow below). */
constexpr int moonlight_knob_width = 100;
constexpr int moonlight_knob_height = 120;

/** Writes the pictures as PNG files into `folder` (made when missing). Files whose bytes are
    unchanged are left alone. Returns false when one cannot be written. */
bool write_moonlight_pictures(const juce::File& folder);
} // namespace nep_gui
