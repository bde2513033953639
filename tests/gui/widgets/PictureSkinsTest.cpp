// The picture skins behind the look-and-feel: each draws its own knobs and faders, a broken
// knob body falls back to the vector knob, and skin 4 reports missing pictures as debug lines.
#include "gui/widgets/PictureSkins.h"

#include "app/AppState.h"
#include "app/UserFolders.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/OrigSkin.h"
#include "gui/widgets/SkinRegistry.h"
#include "gui/widgets/skins/HardwareLeds.h"
#include "gui/widgets/skins/MoonlightArt.h"
#include "support/CapturedDebugLines.h"
#include "support/Printers.h"
#include "support/TestHome.h"

#include "support/CurrentSkin.h"

#include <gtest/gtest.h>

using nep_app::Skin_Images;
using juce::Colour;

using tonvane_test::hex;

namespace
{
const Colour background{ 0xff00ff00 }; // no skin draws pure green
const Colour fill_colour{ 0xffff8000 };
const Colour back_colour{ 0xff2040c0 };
const Colour thumb_colour{ 0xffc0c0c0 };
const Colour knob_colour{ 0xffa01060 };

class Picture_Skins_Test : public ::testing::Test
{
protected:
    Picture_Skins_Test()
    {
        tonvane_test::TestHome::current()->reset();
        juce::ImageCache::releaseUnusedImages();
        Skin_Images::set_bundled_assets_root(tonvane_test::TestHome::current()->folder().getChildFile("none"));
    }
    ~Picture_Skins_Test() override
    {
        nep_app::AppState::m_current_skin = nep_app::Skin::empty();
        Skin_Images::set_bundled_assets_root({});
        juce::ImageCache::releaseUnusedImages();
    }

    static juce::File shared_folder()
    {
        return nep_app::UserFolders::common_documents().getChildFile("Osterlit/assets/Moonlight");
    }

    static juce::String missing_line(const juce::String& name)
    {
        return "*** Cannot load asset: " + name + ", Moonlight/, " +
               shared_folder().getChildFile(name).getFullPathName() + ", plugin: 0";
    }

    /** Solid pictures under skin 4's names, so a probe tells which one was drawn. */
    static void write_solid_pictures()
    {
        auto folder = shared_folder();
        ASSERT_TRUE(folder.createDirectory());
        auto write = [&](const char* name, int w, int h, Colour c) {
            juce::Image image(juce::Image::ARGB, w, h, false);
            image.clear(image.getBounds(), c);
            auto file = folder.getChildFile(name);
            file.deleteFile();
            juce::FileOutputStream out(file);
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
        };
        write(Skin_Images::knob_file, 10, 12 * 128, knob_colour);
        write(Skin_Images::knob_bipolar_file, 10, 12 * 128, knob_colour);
        for (auto* name : { Skin_Images::fader_back_file, Skin_Images::fader_slot_file,
                            Skin_Images::fader_back_h_file, Skin_Images::fader_slot_h_file })
            write(name, 8, 8, back_colour);
        write(Skin_Images::fader_fill_file, 8, 8, fill_colour);
        write(Skin_Images::fader_fill_h_file, 8, 8, fill_colour);
        write(Skin_Images::fader_thumb_file, 8, 8, thumb_colour);
        write(Skin_Images::fader_thumb_h_file, 8, 8, thumb_colour);
        write(Skin_Images::level_scale_file, 8, 8, back_colour);
    }

    static juce::Array<nep_app::Skin> skins()
    {
        juce::Array<nep_app::Skin> list;
        nep_gui::add_skins(list, false, 0);
        return list;
    }

    /** Paints `slider` with `skin` current into a green canvas. */
    juce::Image paint(juce::Slider& slider, const nep_app::Skin& skin)
    {
        nep_app::AppState::m_current_skin = skin;
        return tonvane_test::paint_over(slider, laf, background);
    }

    static std::unique_ptr<juce::Slider> knob(double value, bool bipolar = false)
    {
        auto s = std::make_unique<juce::Slider>(juce::Slider::RotaryHorizontalVerticalDrag,
                                                juce::Slider::NoTextBox);
        s->setRange(bipolar ? -64.0 : 0.0, bipolar ? 63.0 : 127.0, 1.0);
        s->setValue(value, juce::dontSendNotification);
        s->getProperties().set(nep_gui::laf_keys::bipolar, bipolar);
        s->setColour(juce::Slider::rotarySliderFillColourId, Colour(0xff20a0ff));
        s->setBounds(0, 0, 100, 100);
        return s;
    }

    static std::unique_ptr<juce::Slider> fader(double value)
    {
        auto s = std::make_unique<juce::Slider>(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        s->setRange(0.0, 127.0, 1.0);
        s->setValue(value, juce::dontSendNotification);
        s->setColour(juce::Slider::rotarySliderFillColourId, Colour(0xff20a0ff));
        s->setBounds(0, 0, 40, 200);
        return s;
    }

    nep_gui::TonvaneLookAndFeel laf;
};

bool near(Colour a, Colour b, int tolerance = 12)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

/** The pixel at `radius` from the centre of `area`, along the hardware knob angle of `pos`. */
juce::Point<int> along(juce::Rectangle<int> area, float pos, float radius)
{
    const auto c = area.toFloat().getCentre();
    const float a = pos * juce::MathConstants<float>::pi * 1.5f - juce::MathConstants<float>::pi * 0.75f;
    return { (int) std::floor(c.x + radius * std::sin(a)), (int) std::floor(c.y - radius * std::cos(a)) };
}
} // namespace

TEST_F(Picture_Skins_Test, each_skin_draws_its_own_knob)
{
    write_solid_pictures();
    const auto list = skins();
    auto k = knob(127.0);
    const auto centre_of = [&](int id) { return paint(*k, list[id]).getPixelAt(50, 50); };

    const auto orig = centre_of(nep_gui::orig_skin);
    const auto real1 = centre_of(nep_gui::real1_skin);
    EXPECT_NE(real1, orig);
    EXPECT_TRUE(real1.getRed() == real1.getGreen() && real1.getGreen() == real1.getBlue() &&
                real1.getRed() >= 40 && real1.getRed() <= 120)
        << "the grey knob body covers the centre: " << hex(real1);
    EXPECT_EQ(centre_of(nep_gui::real2_skin), background) << "the black-ring face leaves the centre open";
    EXPECT_EQ(centre_of(nep_gui::image_skin), knob_colour) << "the film strip's frame";

    // At the maximum the last ring LED is lit in the knob's colour; the pointers differ.
    const auto area = laf.getSliderLayout(*k).sliderBounds;
    const auto s = (float) std::min(area.getWidth(), area.getHeight());
    for (int id : { (int) nep_gui::vurarazevi_skin, (int) nep_gui::dodazuriri_skin })
    {
        const auto image = paint(*k, list[id]);
        const auto led = along(area, 1.0f, 0.46f * s);
        EXPECT_TRUE(near(image.getPixelAt(led.x, led.y), Colour(0xff20a0ff), 40))
            << "skin " << id << ": " << hex(image.getPixelAt(led.x, led.y));
        const auto first = along(area, 0.0f, 0.46f * s);
        EXPECT_TRUE(near(image.getPixelAt(first.x, first.y), Colour(0xff20a0ff), 40)) << "skin " << id;
    }
    const auto r = 0.36f * s;
    const auto light = along(area, 1.0f, (1.02f * 0.74f * r + 0.95f * r) / 2);
    EXPECT_GT(paint(*k, list[nep_gui::vurarazevi_skin]).getPixelAt(light.x, light.y).getBrightness(), 0.8f)
        << "skin 5's light pointer beyond its small cap";
    const auto dark = along(area, 1.0f, (0.45f + 0.92f) / 2 * 0.9f * r);
    EXPECT_LT(paint(*k, list[nep_gui::dodazuriri_skin]).getPixelAt(dark.x, dark.y).getBrightness(), 0.15f)
        << "skin 6's dark pointer on its large cap";
}

TEST_F(Picture_Skins_Test, the_hardware_skins_keep_their_own_knob_caps)
{
    nep_gui::Vurarazevi_Skin five;
    nep_gui::Dodazuriri_Skin six;
    auto k = knob(64.0);
    paint(*k, { nep_gui::vurarazevi_skin, 0, std::shared_ptr<nep_app::Skin_Renderer>(&five, [](auto*) {}) });
    EXPECT_EQ(five.cap_cache().size(), 1u);
    EXPECT_EQ(six.cap_cache().size(), 0u);
    paint(*k, { nep_gui::dodazuriri_skin, 0, std::shared_ptr<nep_app::Skin_Renderer>(&six, [](auto*) {}) });
    EXPECT_EQ(six.cap_cache().size(), 1u);
    EXPECT_EQ(five.cap_cache().size(), 1u);
    EXPECT_EQ(five.get_fallback(), dynamic_cast<nep_gui::Real2_Skin*>(five.get_fallback()));
}

TEST_F(Picture_Skins_Test, each_skin_draws_its_own_fader)
{
    write_solid_pictures();
    const auto list = skins();

    // Skin 4: the fill picture below the value, the back picture above it.
    auto full = fader(127.0), empty = fader(0.0);
    EXPECT_EQ(paint(*full, list[nep_gui::image_skin]).getPixelAt(20, 150), fill_colour);
    EXPECT_EQ(paint(*empty, list[nep_gui::image_skin]).getPixelAt(20, 100), back_colour);

    // Skins 5 and 6: a row of LEDs, the bottom one lit at the maximum, all dark at the minimum,
    // where the light cursor lies over the bottom one.
    for (int id : { (int) nep_gui::vurarazevi_skin, (int) nep_gui::dodazuriri_skin })
    {
        const auto area = laf.getSliderLayout(*full).sliderBounds;
        const auto layout =
            nep_gui::led_fader_layout((float) area.getWidth(), (float) area.getHeight(), false);
        const int bottom = area.getBottom() - 2, middle = area.getCentreX();
        const int second = area.getBottom() - juce::roundToInt(layout.offset(1));
        const auto lit = paint(*full, list[id]);
        const auto bottom_led = lit.getPixelAt(middle, bottom);
        EXPECT_TRUE(near(bottom_led, Colour(0xff20a0ff), 40)) << "skin " << id << ": " << hex(bottom_led);
        const auto at_minimum = paint(*empty, list[id]);
        const auto dark = at_minimum.getPixelAt(middle, second);
        EXPECT_TRUE(near(dark, Colour(0xff2a2c2e), 6)) << "skin " << id << ": " << hex(dark);
        const auto cursor = at_minimum.getPixelAt(middle, bottom);
        EXPECT_TRUE(near(cursor, Colour(0xffe8e8e8), 6)) << "skin " << id << ": " << hex(cursor);
    }

    // Skin 3's black track against skin 0's grey one, at the centre of an empty fader.
    const auto orig = paint(*empty, list[nep_gui::orig_skin]).getPixelAt(20, 100);
    const auto real2 = paint(*empty, list[nep_gui::real2_skin]).getPixelAt(20, 100);
    EXPECT_NE(orig, real2);
    EXPECT_EQ(real2, Colour(0xff000000)) << hex(real2);
}

TEST_F(Picture_Skins_Test, a_broken_knob_body_falls_back_to_the_vector_knob)
{
    auto k = knob(100.0);
    const auto orig = paint(*k, { nep_gui::orig_skin, 0, std::make_shared<nep_gui::Orig_Skin>() });
    for (auto svg : { juce::String("<html><body/></html>"), juce::String("not xml at all"), juce::String() })
    {
        auto broken = std::make_shared<nep_gui::Real1_Skin>(svg);
        EXPECT_FALSE(broken->has_body());
        juce::Image scratch(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(scratch);
        EXPECT_FALSE(broken->draw_rotary_slider(g, 0, 0, 100, 100, 0.8f, 0.0f, 1.0f, *k));

        const auto drawn = paint(*k, { nep_gui::real1_skin, 0, broken });
        for (auto p : { juce::Point<int>(50, 50), juce::Point<int>(75, 70), juce::Point<int>(30, 30) })
            EXPECT_EQ(drawn.getPixelAt(p.x, p.y), orig.getPixelAt(p.x, p.y)) << p.toString();
    }
    EXPECT_TRUE(nep_gui::Real1_Skin().has_body());
    EXPECT_TRUE(nep_gui::Real2_Skin().has_body());
}

TEST_F(Picture_Skins_Test, without_the_pictures_start_up_reports_the_faders_and_the_first_knob_paint_the_knobs)
{
    tonvane_test::Captured_Debug_Lines errors;
    const auto list = skins();
    const juce::StringArray faders{ missing_line("fader_back.png"),   missing_line("fader_slot.png"),
                                    missing_line("fader_fill.png"),   missing_line("fader.png"),
                                    missing_line("vu_scale.png"),     missing_line("fader_back_h.png"),
                                    missing_line("fader_slot_h.png"), missing_line("fader_fill_h.png"),
                                    missing_line("fader_h.png") };
    EXPECT_EQ(errors.lines(), faders);

    errors.clear();
    auto f = fader(64.0);
    paint(*f, list[nep_gui::image_skin]);
    EXPECT_TRUE(errors.lines().isEmpty()) << "a fader asks nothing more";

    auto k = knob(64.0);
    const auto drawn = paint(*k, list[nep_gui::image_skin]);
    EXPECT_EQ(errors.lines(),
              (juce::StringArray{ missing_line("knob_big.png"), missing_line("knob_big_bipolar.png") }));
    const auto orig = paint(*k, list[nep_gui::orig_skin]);
    EXPECT_EQ(drawn.getPixelAt(50, 50), orig.getPixelAt(50, 50)) << "the vector knob stands in";

    errors.clear();
    paint(*k, list[nep_gui::image_skin]);
    EXPECT_TRUE(errors.lines().isEmpty()) << "the knob pictures are asked for once";
}

TEST_F(Picture_Skins_Test, with_the_pictures_nothing_is_reported)
{
    ASSERT_TRUE(nep_gui::write_moonlight_pictures(shared_folder()));
    tonvane_test::Captured_Debug_Lines errors;
    const auto list = skins();
    auto k = knob(0.0, true);
    auto f = fader(30.0);
    paint(*k, list[nep_gui::image_skin]);
    paint(*f, list[nep_gui::image_skin]);
    EXPECT_TRUE(errors.errors().isEmpty()) << errors.errors().joinIntoString("\n");
    EXPECT_EQ(errors.lines().size(), 11) << "each picture is loaded once";
}
