// Whatever the value, a knob shows where it points and a fader shows where it runs and where it
// stands, in the skins a user starts with and in the black-ring skin: probes of painted knobs and
// faders on the dark section grounds. The faders and bars of the randomise, morph, performance
// and macro panels are read in every skin, on those grounds and on the sub panel's black.
#include "app/AudioAppLookAndFeel.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/SkinRegistry.h"
#include "gui/widgets/skins/MoonlightArt.h"
#include "support/CurrentSkin.h"
#include "support/SliderReading.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

namespace
{
/** How far two colours lie apart: the largest difference of one channel, 0 to 1. */
float distance(juce::Colour a, juce::Colour b)
{
    // Alpha plays no part. The fill 0xffd05020 against the ground 0xff202020 differs most in red,
    // (208 - 32) / 255, so the answer is about 0.69.
    return std::max({ std::abs(a.getFloatRed() - b.getFloatRed()), std::abs(a.getFloatGreen() - b.getFloatGreen()),
                      std::abs(a.getFloatBlue() - b.getFloatBlue()) });
}

constexpr float pi = juce::MathConstants<float>::pi;
const juce::Colour grounds[] = { juce::Colour(0xff101010), juce::Colour(0xff202020) };
// Far from both greys, so a value drawn in this colour can be told from the ground.
const juce::Colour fill{ 0xffd05020 };

// One value to set on a slider. The bipolar flag picks the range too: -64 to 63 when it is set, 0
// to 127 when it is not.
struct Value_Case
{
    const char* name;
    double value;
    bool bipolar;
};
// Three values for each polarity. The fader tests pick entries 0, 1, 2 and 4 by index, so the
// order matters. Zero in the bipolar range lies at 64 / 127, about 0.504, a little past the
// middle.
const Value_Case knob_values[] = {
    { "minimum", 0.0, false },   { "centre", 63.5, false },  { "maximum", 127.0, false },
    { "bipolar minimum", -64.0, true }, { "bipolar zero", 0.0, true }, { "bipolar maximum", 63.0, true },
};

// Sets up a reset home folder, a list of skins and the one look-and-feel that paints them. The
// tests build a slider, paint it over a ground with one skin current, and then read pixels from
// the image.
class Skin_Readability : public ::testing::Test
{
protected:
    Skin_Readability()
    {
        // The order of these steps counts: the folder is asked for after the reset, and the
        // pictures are in place and the root points at them before the skins are made.
        tonvane_test::TestHome::current()->reset();
        const auto assets = tonvane_test::TestHome::current()->folder().getChildFile("assets");
        EXPECT_TRUE(nep_gui::write_moonlight_pictures(assets.getChildFile("Moonlight")));
        nep_app::Skin_Images::set_bundled_assets_root(assets);
        nep_gui::add_skins(skins, false, 0);
    }
    // The assets root is static and would outlast the fixture, so it is emptied here and the next
    // test does not inherit this folder.
    ~Skin_Readability() override { nep_app::Skin_Images::set_bundled_assets_root({}); }

    juce::Image paint(juce::Slider& slider, int skin, juce::Colour ground)
    {
        // Named, not a temporary, so that it lives until the image has been painted in the return
        // statement. The skin number is a position in the list and is also handed on as the skin's
        // id.
        tonvane_test::Current_Skin current(skins[skin].renderer, skin);
        return tonvane_test::paint_over(slider, laf, ground);
    }

    // Builds a slider without a text box, so no value text gets into the picture.
    static std::unique_ptr<juce::Slider> slider(juce::Slider::SliderStyle style, const Value_Case& v, int w, int h)
    {
        auto s = std::make_unique<juce::Slider>(style, juce::Slider::NoTextBox);
        // The range goes in before the value, because a slider clamps a value to the range it has
        // at that moment. Without a step the range is continuous and 63.5 stays 63.5.
        s->setRange(v.bipolar ? -64.0 : 0.0, v.bipolar ? 63.0 : 127.0);
        s->setValue(v.value, juce::dontSendNotification);
        // The range alone does not carry the polarity to the look-and-feel; it travels as a
        // property of the slider.
        s->getProperties().set(nep_gui::laf_keys::bipolar, v.bipolar);
        s->setColour(juce::Slider::rotarySliderFillColourId, fill);
        s->setBounds(0, 0, w, h);
        return s;
    }

    /** Mean colour along the ray at `angle` (clockwise from 12 o'clock) between the radii. */
    static juce::Colour ray(const juce::Image& image, juce::Point<float> c, float angle, float from, float to)
    {
        // Samples are one pixel apart and n counts them. A band from 12.5 to 25 gives 13 samples,
        // 12.5 to 24.5. The caller must pass from <= to, or n stays 0 and the mean is a division
        // by zero.
        float sum[3] = {};
        int n = 0;
        for (float r = from; r <= to; r += 1.0f, ++n)
        {
            // Image rows grow downwards, hence the minus before the cosine. With the centre at
            // (50, 50) and r = 10, angle 0 reads pixel (50, 40) and a quarter turn reads (60, 50).
            const auto p = image.getPixelAt((int) std::floor(c.x + r * std::sin(angle)),
                                            (int) std::floor(c.y - r * std::cos(angle)));
            sum[0] += p.getFloatRed();
            sum[1] += p.getFloatGreen();
            sum[2] += p.getFloatBlue();
        }
        return juce::Colour::fromFloatRGBA(sum[0] / (float) n, sum[1] / (float) n, sum[2] / (float) n, 1.0f);
    }

    juce::Array<nep_app::Skin> skins;
    nep_gui::TonvaneLookAndFeel laf;
};

/** Where a skin shows a knob's value: the sweep of its pointer (none: the slider's own angles)
    and the band of the radius it is drawn in. */
struct Knob_Face
{
    // A position in the fixture's skin list, as paint() uses it.
    int skin;
    std::optional<std::pair<float, float>> sweep;
    // Fractions of half the shorter side of the knob's area, not pixels.
    float from, to;
};
// The angles are radians clockwise from 12 o'clock and may pass a full turn, since only their sine
// and cosine are used. Less 2 pi, the last pair is about -2.236 to 2.236, so that sweep too is
// symmetric about the top.
const Knob_Face knob_faces[] = {
    { nep_gui::orig_skin, std::nullopt, 0.25f, 0.5f },
    { nep_gui::tablet_skin, std::nullopt, 0.25f, 0.5f },
    { nep_gui::image_skin, std::make_pair(-0.75f * pi, 0.75f * pi), 0.25f, 0.5f }, // the film strip
    { nep_gui::real2_skin, std::make_pair(4.04697f, 8.51941f), 0.82f, 0.94f },     // on the black ring
};
// The skins whose fader track is compared with the panel. The black-ring skin is left out, as its
// fader is judged by its mark in a test of its own.
const int probed_skins[] = { nep_gui::orig_skin, nep_gui::tablet_skin, nep_gui::image_skin };

// Works out the pointer's angle from the value, then compares the mean colour along it with the
// mean on a ray at either side. A pointer drawn at the wrong angle fails just as a faint one does.
TEST_F(Skin_Readability, a_knob_pointer_stands_out_from_the_knob_beside_it_at_every_value)
{
    for (const auto& face : knob_faces)
        for (const auto& v : knob_values)
            for (auto ground : grounds)
            {
                auto knob = slider(juce::Slider::RotaryHorizontalVerticalDrag, v, 100, 100);
                const auto image = paint(*knob, face.skin, ground);
                const auto rotary = knob->getRotaryParameters();
                // A face with a sweep of its own overrides the slider's rotary angles. Probing
                // such a skin at the slider's angles could miss the pointer.
                const float start = face.sweep ? face.sweep->first : rotary.startAngleRadians;
                const float end = face.sweep ? face.sweep->second : rotary.endAngleRadians;
                // The value's share of the range, 0 to 1. For the film strip the centre value
                // gives 0.5, and -0.75 pi + 0.5 * 1.5 pi is 0, which is straight up.
                const float pos = (float) knob->valueToProportionOfLength(v.value);
                const float angle = start + pos * (end - start);
                // The same look-and-feel that painted the knob gives its area, so centre and
                // radius match the picture.
                const auto area = laf.getSliderLayout(*knob).sliderBounds.toFloat();
                const float radius = std::min(area.getWidth(), area.getHeight()) / 2.0f;
                const auto c = area.getCentre();
                const auto on = ray(image, c, angle, face.from * radius, face.to * radius);
                // Half a radian is about 29 degrees. At either end of the sweep one of these rays
                // falls in the gap below the knob. The narrowest fixed gap here is a quarter turn,
                // about 1.57 radians, so that ray does not reach the other end.
                for (float side : { -0.5f, 0.5f })
                    EXPECT_GE(distance(on, ray(image, c, angle + side, face.from * radius, face.to * radius)),
                              0.25f)
                        << "skin " << face.skin << ", " << v.name << ", ground "
                        << ground.toDisplayString(false);
            }
}

// Samples the track along its length and asks that nine tenths of the samples differ from the
// ground.
TEST_F(Skin_Readability, a_fader_track_stands_out_from_the_panel_at_every_value)
{
    // The bipolar ends are left out; bipolar zero stays, where the value sits near the middle of a
    // two-sided range.
    const Value_Case values[] = { knob_values[0], knob_values[1], knob_values[2], knob_values[4] };
    for (int skin : probed_skins)
        for (bool vertical : { true, false })
            for (const auto& v : values)
                for (auto ground : grounds)
                {
                    auto fader = slider(vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal, v,
                                        vertical ? 40 : 200, vertical ? 200 : 40);
                    const auto image = paint(*fader, skin, ground);
                    const auto area = laf.getSliderLayout(*fader).sliderBounds;
                    const float pos = (float) fader->valueToProportionOfLength(v.value);
                    // Along the track's middle line, away from the thumb.
                    int seen = 0, standing_out = 0;
                    // About 41 probes from a tenth to nine tenths of the length, which leaves out
                    // the ends of the track.
                    for (float along = 0.1f; along <= 0.9f; along += 0.02f)
                    {
                        // The skipped stretch is 0.4 long at most and the probes span 0.8, so some
                        // remain. With the value at 0.5, the stretches near 0.1 to 0.3 and 0.7 to
                        // 0.9 are read.
                        if (std::abs(along - pos) < 0.2f)
                            continue;
                        // A vertical fader runs upwards, so its distance is taken off the bottom
                        // edge; a horizontal one counts from the left.
                        const auto p = vertical ? juce::Point<int>(area.getCentreX(),
                                                                   area.getBottom() - (int) (along * area.getHeight()))
                                                : juce::Point<int>(area.getX() + (int) (along * area.getWidth()),
                                                                   area.getCentreY());
                        ++seen;
                        // A limit of 0.15 is 39 steps of 255 in at least one channel.
                        if (distance(image.getPixelAt(p.x, p.y), ground) >= 0.15f)
                            ++standing_out;
                    }
                    // Nine tenths in whole numbers, without rounding: of 36 probes 33 must stand
                    // out, since 330 >= 324 but 320 is not. The slack allows for small breaks in
                    // the track.
                    EXPECT_GE(standing_out * 10, seen * 9)
                        << "skin " << skin << (vertical ? ", vertical, " : ", horizontal, ") << v.name << ", ground "
                        << ground.toDisplayString(false);
                }
}

// Reads the single pixel on the middle line at the value's own position, which the track test
// above skips.
TEST_F(Skin_Readability, a_fader_on_a_black_track_shows_where_it_stands_at_every_value)
{
    // The black-ring skin draws no thumb: at the value a mark stands out from the track and the panel.
    const Value_Case values[] = { knob_values[0], knob_values[1], knob_values[2], knob_values[4] };
    for (bool vertical : { true, false })
        for (const auto& v : values)
            for (auto ground : grounds)
            {
                auto fader = slider(vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal, v,
                                    vertical ? 40 : 200, vertical ? 200 : 40);
                const auto image = paint(*fader, nep_gui::real2_skin, ground);
                const auto area = laf.getSliderLayout(*fader).sliderBounds;
                const float along = (float) fader->valueToProportionOfLength(v.value);
                const auto at = vertical ? image.getPixelAt(area.getCentreX(),
                                                            area.getBottom() - (int) (along * area.getHeight()))
                                         : image.getPixelAt(area.getX() + (int) (along * area.getWidth()),
                                                            area.getCentreY());
                // The mark has to clear both neighbours. On the lighter ground, 0x20, this means
                // one channel of at least 96: 64 steps above the ground, which also puts it clear
                // of black.
                for (auto beside : { ground, juce::Colour(0xff000000) })
                    EXPECT_GE(distance(at, beside), 0.25f)
                        << (vertical ? "vertical, " : "horizontal, ") << v.name << ", ground "
                        << ground.toDisplayString(false) << ", beside " << beside.toDisplayString(false);
            }
}

/** A fader or bar as one of the performance panels builds it. */
struct Panel_Slider
{
    const char* name;
    juce::Slider::SliderStyle style;
    juce::Slider::TextEntryBoxPosition box;
    int w, h;
    // Also selects the values to try: only those of the same polarity are set on this slider.
    bool bipolar;
    std::optional<juce::Colour> thumb; // none: the look-and-feel's own
    // Defaults to true, so that just the disabled entries need to name it.
    bool enabled = true;
};
// The sizes, text boxes and thumb colours vary on purpose. Light and dark colours, enabled and
// disabled, check that the value can be read whatever the thumb colour.
const Panel_Slider panel_sliders[] = {
    { "randomise slider", juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft, 300, 25, false, {} },
    { "noise or affinity slider",
      juce::Slider::LinearHorizontal,
      juce::Slider::TextBoxLeft,
      300,
      25,
      true,
      {} },
    { "morph bar", juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, 600, 25, false, {} },
    { "page morph bar", juce::Slider::LinearVertical, juce::Slider::NoTextBox, 50, 480, false, {} },
    { "custom control, unmapped", juce::Slider::LinearVertical, juce::Slider::NoTextBox, 70, 120, false,
      juce::Colours::darkgrey },
    { "custom control, mapped", juce::Slider::LinearVertical, juce::Slider::NoTextBox, 70, 120, false,
      juce::Colours::white },
    { "page custom control", juce::Slider::LinearBarVertical, juce::Slider::NoTextBox, 75, 200, false,
      juce::Colours::darkgrey },
    { "page custom control, disabled", juce::Slider::LinearBarVertical, juce::Slider::NoTextBox, 75, 200, false,
      juce::Colours::darkgrey, false },
    { "page custom control, light colour", juce::Slider::LinearBarVertical, juce::Slider::NoTextBox, 75, 200,
      false, juce::Colour(0xffffc8b4) },
    { "page custom control, light and disabled", juce::Slider::LinearBarVertical, juce::Slider::NoTextBox, 75,
      200, false, juce::Colour(0xffffc8b4), false },
    { "custom control, disabled", juce::Slider::LinearVertical, juce::Slider::NoTextBox, 70, 120, false,
      juce::Colours::darkgrey, false },
    { "page V-Macro bar", juce::Slider::LinearBarVertical, juce::Slider::NoTextBox, 150, 200, false,
      juce::Colour(0xff3a8e6a) },
    { "macro amount", juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft, 150, 20, true,
      juce::Colour(0xff3a8e6a) },
    { "macro position", juce::Slider::LinearVertical, juce::Slider::TextBoxBelow, 60, 120, false,
      juce::Colour(0xff3a8e6a) },
};
// The two section grounds and pure black, on which a dark track is hardest to see.
const juce::Colour panel_grounds[] = { juce::Colour(0xff000000), juce::Colour(0xff101010),
                                       juce::Colour(0xff202020) };

TEST_F(Skin_Readability,
       every_fader_and_bar_of_the_performance_panels_shows_its_track_and_value_in_every_skin)
{
    // The application's colours go into the look-and-feel first, as the entries without a thumb
    // colour rely on what it holds.
    nep_audio_app::set_laf_colours(laf);
    for (int skin = 0; skin < nep_gui::built_in_skin_count; ++skin)
        for (const auto& kind : panel_sliders)
            for (const auto& v : knob_values)
            {
                // Setting a value of the other polarity would test the wrong range, so each slider
                // gets three of the six values.
                if (v.bipolar != kind.bipolar)
                    continue;
                for (auto ground : panel_grounds)
                {
                    nep_gui::MySlider s(kind.name, false);
                    s.setSliderStyle(kind.style);
                    s.setTextBoxStyle(kind.box, false, 30, 20);
                    // With a step of 1 the centre value 63.5 cannot stay as it is and snaps to a
                    // whole number. The position below is therefore taken from getValue(), not
                    // from the case.
                    s.setRange(v.bipolar ? -64.0 : 0.0, v.bipolar ? 63.0 : 127.0, 1.0);
                    s.setValue(v.value, juce::dontSendNotification);
                    s.getProperties().set(nep_gui::laf_keys::bipolar, v.bipolar);
                    if (kind.thumb)
                        s.setColour(juce::Slider::thumbColourId, *kind.thumb);
                    s.setEnabled(kind.enabled);
                    // A slider works out its layout with its own look-and-feel, so this one is set
                    // before the bounds and before the position is asked for.
                    s.setLookAndFeel(&laf);
                    s.setBounds(0, 0, kind.w, kind.h);
                    const auto area = laf.getSliderLayout(s).sliderBounds;
                    // A pixel coordinate along the slider, x or y by its direction, not a share
                    // from 0 to 1.
                    const float at = s.getPositionOfValue(s.getValue());
                    // Area and position have been read by now. Taking the look-and-feel off lays
                    // the slider out anew, so reading them later could give other numbers; paint()
                    // hands its own to the painting helper.
                    s.setLookAndFeel(nullptr);
                    const auto image = paint(s, skin, ground);
                    // The vertical bar style counts as vertical too; testing for LinearVertical
                    // alone would read bars across their width.
                    const bool vertical = kind.style == juce::Slider::LinearVertical ||
                                          kind.style == juce::Slider::LinearBarVertical;
                    const auto seen = tonvane_test::read_slider(image, area, vertical, at, ground);
                    // Built once for both checks. The skin number is raised by one to match the
                    // list the user sees, which starts at 1.
                    const auto where = ::testing::Message()
                                       << "skin list " << skin + 1 << ", " << kind.name << ", " << v.name
                                       << ", ground " << ground.toDisplayString(false);
                    // The track and the value are checked apart, so a failure tells which of the
                    // two cannot be seen.
                    EXPECT_GE(seen.track_shown, 0.9f) << where;
                    EXPECT_TRUE(seen.value_shown) << where;
                }
            }
}
} // namespace
