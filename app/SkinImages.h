#pragma once

// The picture set of the bitmap skin: which PNG files it uses, where it finds them and the
// copies it derives from them. The pictures are not compiled in; the build draws them
// (tools/make_skin_assets.cpp) and puts them in an "assets" folder beside the program.
// Message thread only (a file loaded again while its picture is held shares that picture).
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

namespace nep_app
{
struct Skin_Images
{
    struct Knob
    {
        juce::Image image;         // unipolar film strip, 128 frames stacked vertically
        juce::Image image_bipolar; // bipolar film strip
        juce::String file;
        juce::String file_bipolar; // the unipolar file when given empty
        bool loaded = false;       // both pictures have been asked for
        float scale = 1.0f;        // drawn height relative to the drawn width
    };

    /** The fader pictures, in the order a slider record keeps them. */
    enum Slider_Image
    {
        vertical_strip,   // whole-slider film strip, vertical
        horizontal_strip, // whole-slider film strip, horizontal
        back,
        slot,
        fill,
        thumb,
        fill_dimmed,
        thumb_dimmed,
        level_scale,
        back_h,
        slot_h,
        fill_h,
        thumb_h,
        fill_dimmed_h,
        thumb_dimmed_h,
        slider_image_count
    };

    struct Slider
    {
        std::array<juce::Image, slider_image_count> images;

        const juce::Image& operator[](Slider_Image which) const { return images[(size_t) which]; }
        juce::Image& operator[](Slider_Image which) { return images[(size_t) which]; }
    };

    struct Button
    {
        juce::Image off;
        juce::Image on;
        juce::Colour on_text_colour;
    };

    bool is_plugin = false; // only reported in error lines
    juce::String folder;    // asset sub-folder, with a trailing slash
    std::vector<Knob> knobs;
    std::vector<Slider> sliders;
    std::vector<Button> buttons;

    struct Knob_Preload;
    /** The decoding started by `preload_first_knob`; copies share it. */
    std::shared_ptr<Knob_Preload> knob_preload;

private:
    /** `load_asset`, taking `decoded` as the picture of `decoded_file` when that is the file found. */
    juce::Image load_asset(const juce::String& name, const juce::File& decoded_file,
                           const juce::Image& decoded) const;

public:
    /** Loads one picture of this set's folder: from the shared assets folder, else from the
        assets folder beside the program. Reports every load and every failure as a debug line. An
        empty name or a missing or broken file gives an empty image. */
    juce::Image load_asset(const juce::String& name) const;

    /** Asks for both pictures of the first knob once; returns that knob, or null without one. */
    Knob* first_knob();

    /** Starts decoding the first knob's pictures on a thread of their own, so that `first_knob`
        finds them ready (a window build runs meanwhile). What `first_knob` reports and returns
        is unchanged; a picture already shared is not read again. */
    void preload_first_knob();

    /** Where the pictures of all skins are looked for first: <common documents>/Osterlit/assets. */
    static juce::File assets_root();

    /** Where they are looked for next: the "assets" folder beside the program (or the folder
        set by `set_bundled_assets_root`). */
    static juce::File bundled_assets_root();

    /** Replaces the folder beside the program (tests and the gallery); an empty File restores it. */
    static void set_bundled_assets_root(const juce::File& root);

    /** The set of skin 4: its knob (not yet loaded) and its fader pictures, loaded now. */
    static Skin_Images make_moonlight(bool is_plugin);

    /** A copy of `image` with every alpha multiplied by `factor`; empty for an empty image. */
    static juce::Image dimmed_copy(const juce::Image& image, float factor);

    /** Names of skin 4's pictures, as the build writes them. */
    static constexpr const char* moonlight_folder = "Moonlight/";
    static constexpr const char* knob_file = "knob_big.png";
    static constexpr const char* knob_bipolar_file = "knob_big_bipolar.png";
    static constexpr const char* fader_back_file = "fader_back.png";
    static constexpr const char* fader_slot_file = "fader_slot.png";
    static constexpr const char* fader_fill_file = "fader_fill.png";
    static constexpr const char* fader_thumb_file = "fader.png";
    static constexpr const char* level_scale_file = "vu_scale.png";
    static constexpr const char* fader_back_h_file = "fader_back_h.png";
    static constexpr const char* fader_slot_h_file = "fader_slot_h.png";
    static constexpr const char* fader_fill_h_file = "fader_fill_h.png";
    static constexpr const char* fader_thumb_h_file = "fader_h.png";

    static constexpr float knob_scale = 1.2f;
    static constexpr float fill_dim_factor = 0.6f;
    static constexpr float thumb_dim_factor = 0.8f;
};
} // namespace nep_app
