/*
 * Adapts the slider and button drawing calls to three picture-based looks: an SVG knob body, a
 * bitmap set and LED-style hardware controls. Each drawing method copies values, range, flags and
 * colours from the juce::Slider into a plain struct and passes that to a free drawing function.
 * The small helpers in the anonymous namespaces gather this data, so related calls see the same
 * inputs. Returning false declines the operation, which happens for a missing knob picture or a
 * slider style the skin doesn't draw.
 */
#include "gui/widgets/PictureSkins.h"

#include "app/AppState.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/skins/BitmapFaders.h"
#include "gui/widgets/skins/FilmStrip.h"
#include "gui/widgets/skins/HardwareLeds.h"
#include "gui/widgets/skins/KnobImageSvg.h"

namespace nep_gui
{
namespace
{
// The flag comes from the slider's component properties, not from its range, so a slider running
// from -10 to 10 isn't bipolar unless it has been marked.
bool bipolar_of(const juce::Slider& slider)
{
    return laf_keys::get_flag(slider, laf_keys::bipolar);
}

/** Proportion of the value 0: the middle for ranges counted as symmetric. */
float zero_point(juce::Slider& slider)
{
    // The end <= start test catches an empty range before the proportion is computed. For a linear
    // slider from -10 to 30 that isn't counted as symmetric, the result is 10 / 40 = 0.25.
    const double start = slider.getMinimum(), end = slider.getMaximum();
    if (Classic_Skin::is_symmetric(start, end) || end <= start)
        return 0.5f;
    return (float) slider.valueToProportionOfLength(0.0);
}

bool is_multi_value(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::TwoValueHorizontal || s == juce::Slider::TwoValueVertical ||
           s == juce::Slider::ThreeValueHorizontal || s == juce::Slider::ThreeValueVertical;
}

// findColour alone would also return look-and-feel defaults. Asking isColourSpecified first keeps
// those out, so the caller can tell a colour set on this slider from an inherited one.
std::optional<juce::Colour> own_colour(const juce::Slider& slider, int id)
{
    if (slider.isColourSpecified(id))
        return slider.findColour(id);
    return std::nullopt;
}
} // namespace

// ---- Real knobs ----

Real_Skin::Real_Skin(Real_Face f, const juce::String& svg) : face(f), body(load_svg(svg)) {}

// Both knob skins start from the same embedded picture and differ in the face value, from which
// angles and traits are looked up.
Real1_Skin::Real1_Skin() : Real_Skin(Real_Face::ring_and_tip, embedded_knob_svg()) {}

Real2_Skin::Real2_Skin() : Real_Skin(Real_Face::black_ring, embedded_knob_svg()) {}

void Real_Skin::get_angles(bool bipolar, float& start, float& end) const
{
    const auto a = real_angles(face, bipolar);
    start = a.start;
    end = a.end;
}

bool Real_Skin::draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos, float start_angle,
                                   float end_angle, juce::Slider& slider)
{
    // The body is null when load_svg produced no drawable; declining here comes before body.get()
    // is passed on.
    if (body == nullptr)
        return false;
    Knob_Look k;
    k.pos = pos;
    k.rotary_start = start_angle;
    k.rotary_end = end_angle;
    k.bipolar = bipolar_of(slider);
    k.symmetric = is_symmetric(slider.getMinimum(), slider.getMaximum());
    k.zero = zero_point(slider);
    k.enabled = slider.isEnabled();
    k.hot = is_hot(slider);
    k.fill = slider.findColour(juce::Slider::rotarySliderFillColourId);
    return draw_real_knob(g, { x, y, w, h }, k, body.get(), face);
}

bool Real_Skin::draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y,
                                         int w, int h, float pos, float min_pos, float max_pos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The base class draws the thumb first, so the tick below lands on top of it. Its result is
    // also what the method returns, whether or not a tick was added.
    const bool drawn =
        Classic_Skin::draw_linear_slider_thumb(laf, g, x, y, w, h, pos, min_pos, max_pos, style, slider);
    const bool vertical = style == juce::Slider::LinearVertical;
    if (face == Real_Face::black_ring && (vertical || style == juce::Slider::LinearHorizontal))
    {
        // The track as the background drew it.
        const float tw = (float) (laf.getSliderThumbRadius(slider) - 2);
        // The strip is centred across the slider. A thumb radius of 10 gives tw = 8, so a vertical
        // slider 40 wide has its track at x + 20 - 4 = x + 16.
        const auto track = vertical ? juce::Rectangle<float>((float) x + (float) w / 2 - tw / 2, (float) y, tw,
                                                             (float) h)
                                    : juce::Rectangle<float>((float) x, (float) y + (float) h / 2 - tw / 2,
                                                             (float) w, tw);
        draw_black_ring_fader_tick(g, track, pos, vertical, slider.isEnabled());
    }
    return drawn;
}

bool Real_Skin::fill_panel(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> inner,
                           bool is_section)
{
    // Only a face whose traits ask for it paints panels; otherwise the call is declined and
    // nothing has been drawn.
    if (!traits().fills_panel)
        return false;
    draw_real_dark_panel(g, bounds, inner, is_section);
    return true;
}

// ---- Bitmap skin ----

Image_Skin::Image_Skin(bool is_plugin) : images(nep_app::Skin_Images::make_moonlight(is_plugin)) {}

bool Image_Skin::draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float, float, float,
                                    juce::Slider& slider)
{
    // Comes before the knob so that the picture is painted over it. The position and angles passed
    // in stay unused: the strip knob gets the raw value with its minimum and maximum.
    fill_mapping(g, slider);
    Film_Strip_Knob k;
    k.value = slider.getValue();
    k.min = slider.getMinimum();
    k.max = slider.getMaximum();
    k.bipolar = bipolar_of(slider);
    k.enabled = slider.isEnabled();
    return draw_film_strip_knob(g, { x, y, w, h }, images, k);
}

namespace
{
// Background and thumb are drawn in separate calls, and both build their data here so that they
// agree on value, thumb radius and flags.
Bitmap_Fader bitmap_fader(juce::Slider::LookAndFeelMethods& laf, float pos, juce::Slider::SliderStyle style,
                          juce::Slider& slider)
{
    Bitmap_Fader f;
    f.value = slider.getValue();
    f.min = slider.getMinimum();
    f.max = slider.getMaximum();
    f.pos = pos;
    f.thumb_radius = laf.getSliderThumbRadius(slider);
    f.horizontal = Classic_Skin::is_horizontal(style);
    f.bipolar = bipolar_of(slider);
    f.enabled = slider.isEnabled();
    f.level_scale = laf_keys::get_flag(slider, laf_keys::level_shown);
    return f;
}
} // namespace

bool Image_Skin::draw_linear_slider_background(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x,
                                               int y, int w, int h, float pos, float, float,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Sliders with two or three thumbs are declined here and in the thumb method alike, so such a
    // slider doesn't get half of its parts from the bitmaps.
    if (is_multi_value(style))
        return false;
    fill_mapping(g, slider);
    return draw_bitmap_fader_background(g, { x, y, w, h }, images, bitmap_fader(laf, pos, style, slider));
}

bool Image_Skin::draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x,
                                          int y, int w, int h, float pos, float, float,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (is_multi_value(style))
        return false;
    // No fill_mapping here: the background call has already done it, and repeating it would paint
    // over the finished track.
    return draw_bitmap_fader_thumb(g, { x, y, w, h }, images, bitmap_fader(laf, pos, style, slider));
}

// ---- Hardware skins ----

Hardware_Skin::Hardware_Skin(Hardware_Model m) : model(m) {}

namespace
{
Hardware_Control hardware_control(juce::Slider& slider, float pos)
{
    Hardware_Control c;
    c.pos = pos;
    c.bipolar = bipolar_of(slider);
    // A unipolar control is measured from its lower end, so zero_point matters only when the
    // bipolar flag is set.
    c.zero = c.bipolar ? zero_point(slider) : 0.0f;
    c.enabled = slider.isEnabled();
    // Without a colour of the slider's own the LEDs take the application's accent colour.
    std::optional<juce::Colour> accent;
    // The accent stays empty when there is no application state or its accent is transparent.
    // led_colour then still has the last argument, a plain colour that findColour resolves in
    // every case.
    if (auto* state = nep_app::AppState::m_p_instance;
        state != nullptr && !state->get_colours().accent.isTransparent())
        accent = state->get_colours().accent;
    c.led = led_colour(own_colour(slider, juce::Slider::rotarySliderFillColourId),
                       own_colour(slider, juce::Slider::thumbColourId), accent,
                       slider.findColour(juce::Slider::rotarySliderFillColourId));
    return c;
}
} // namespace

bool Hardware_Skin::draw_linear_slider(juce::Slider::LookAndFeelMethods&, juce::Graphics& g, int x, int y,
                                       int w, int h, float, float, float, juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    // Bars and multi-thumb styles are declined before anything is painted.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        return false;
    fill_mapping(g, slider);
    // JUCE passes linear sliders a pixel position, so the unnamed position argument can't serve as
    // a proportion and it is computed from the value. In a linear range of 0 to 127, value 64
    // gives about 0.504. An empty range gives 0 instead of a division by zero.
    const float p = slider.getMaximum() > slider.getMinimum()
                        ? (float) slider.valueToProportionOfLength(slider.getValue())
                        : 0.0f;
    draw_led_fader(g, { x, y, w, h }, hardware_control(slider, p), style == juce::Slider::LinearVertical);
    return true;
}

bool Hardware_Skin::draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos, float, float,
                                       juce::Slider& slider)
{
    fill_mapping(g, slider);
    // For rotary sliders JUCE already passes pos as a proportion from 0 to 1, so it goes in
    // unchanged. The caps cache belongs to this skin and is kept between paints.
    draw_hardware_knob(g, { x, y, w, h }, hardware_control(slider, pos), model, caps);
    return true;
}

bool Hardware_Skin::draw_button(juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted,
                                bool down, bool is_pad, bool enabled, bool has_led, bool trim_bottom,
                                juce::Colour colour)
{
    // Only pads have the hardware look; other buttons go to the base class with all arguments
    // unchanged.
    if (!is_pad)
        return Base_Skin::draw_button(g, r, on, highlighted, down, is_pad, enabled, has_led, trim_bottom,
                                      colour);
    // A pad that is held down is drawn as lit even before its toggle state changes.
    draw_hardware_pad(g, r, on || down, highlighted, enabled, accent(colour), model);
    return true;
}

std::optional<juce::Colour> Hardware_Skin::get_button_text_colour(bool on, bool is_pad, juce::Colour colour) const
{
    return hardware_button_text_colour(on, is_pad, colour, accent(colour), model);
}
} // namespace nep_gui
