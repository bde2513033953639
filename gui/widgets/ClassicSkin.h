#pragma once

// Vector knobs and faders. Classic_Skin measures a knob into a `Rotary` record and hands it to
// the concrete face; it draws the fader track and thumb for every vector skin, shaped by the
// switches below. The widget state it reads comes from component properties (LookAndFeelKeys.h).
#include "gui/widgets/BaseSkin.h"

namespace nep_gui
{
class Classic_Skin : public Base_Skin
{
public:
    struct Rotary
    {
        juce::Graphics& g;
        juce::Slider& slider;
        juce::AffineTransform transform;
        float radius = 0, centre_x = 0, centre_y = 0, rx = 0, ry = 0, rw = 0;
        float slider_pos = 0, rotary_start = 0, rotary_end = 0, angle = 0;
        float arc_start = 0, arc_end = 0;
        bool bipolar = false;
        juce::Colour value; // the value colour the frame set on `g`
    };

    virtual void draw_knob_face(Rotary& knob) = 0;
    virtual bool black_track() const { return false; }
    virtual bool fills_bar() const { return false; }
    virtual bool draws_thumb() const { return true; }
    virtual bool thumb_has_inner_line() const { return false; }
    virtual juce::Colour get_thumb_colour(juce::Colour c) const { return c; }

    bool mapping_highlight_on_top() const override { return true; }
    bool draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos, float start_angle,
                            float end_angle, juce::Slider& slider) override;
    bool draw_linear_slider_background(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y,
                                       int w, int h, float pos, float min_pos, float max_pos,
                                       juce::Slider::SliderStyle style, juce::Slider& slider) override;
    bool draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y,
                                  int w, int h, float pos, float min_pos, float max_pos,
                                  juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // The rules of the drawing, as pure functions for the faces and the tests.

    /** The knob's radius inside a w x h area; 1 or less draws nothing. */
    static float knob_radius(int w, int h);
    /** Where a bipolar knob's zero lies (a proportion 0..1) for the range start..end;
        `zero_proportion` is the slider's proportion of the value 0. */
    static float zero_of(double start, double end, float zero_proportion);
    static bool is_symmetric(double start, double end);
    /** Whether a bipolar knob at `pos` shows a value arc from its zero `z`. */
    static bool shows_value_arc(float pos, bool symmetric, float z);

    /** One end to the other of a fader's value bar along its axis, in pixels (from <= to).
        `origin` and `length` are the slider area's x and width (horizontal) or y and height. */
    struct Bar_Span
    {
        float from, to;
    };
    static Bar_Span bar_span(bool horizontal, bool bipolar, int origin, int length, float pos, double start,
                             double end);
    /** A vertical bipolar fader's zero point, in pixels from the top of the window. */
    static int fader_zero(int y, int h, double start, double end);
    /** The level line's length for a vertical fader of height h with track thickness tw. */
    static int level_line_length(int h, int tw, int level);
    static juce::Colour level_line_colour(bool pending);
    static juce::Colour track_shade(juce::Colour track, bool enabled); // c1
    static juce::Colour track_light(juce::Colour track);               // c2
    static bool is_horizontal(juce::Slider::SliderStyle style);

protected:
    /** The colour of a knob face's ring and value arcs; also the Tablet value colour. */
    static juce::Colour ring_colour(const juce::Slider& slider);
    /** The pointer and track every vector face shares. */
    static void draw_track_and_pointer(Rotary& knob);
    static bool is_bipolar(const juce::Slider& slider);
    static bool has_inner_ring(const juce::Slider& slider);
    /** The knob is enabled and the mouse is over it or dragging it. */
    static bool is_hot(const juce::Slider& slider);
    /** Proportion and angle of the zero of a bipolar knob. */
    static float zero_proportion(juce::Slider& slider);
};
} // namespace nep_gui
