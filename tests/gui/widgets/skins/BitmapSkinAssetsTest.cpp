// The bitmap skin's picture set: where it looks, what it reports as debug lines, what it caches
// and the dimmed copies it derives.
#include "gui/widgets/skins/BitmapSkinAssets.h"
#include "gui/widgets/skins/FilmStrip.h"
#include "gui/widgets/skins/MoonlightArt.h"

#include "app/UserFolders.h"
#include "support/CapturedDebugLines.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstring>

using nep_app::Skin_Images;

namespace
{
// Gives each test a reset home folder and an image cache rid of unused pictures, so that what
// loads depends only on the files the test writes. The tests build a set, either through
// make_moonlight() or by hand with just a folder name, and compare the captured debug lines word
// for word and in order. The bundled root is static state shared by all sets, so it is pointed at
// a folder the tests leave unwritten and cleared again afterwards.
class Skin_Images_Test : public ::testing::Test
{
protected:
    Skin_Images_Test()
    {
        tonvane_test::TestHome::current()->reset();
        // The cache belongs to the whole process, so a picture left by an earlier test could
        // otherwise be served for the same path without its file being read.
        juce::ImageCache::releaseUnusedImages();
        // Nothing beside the test program: only the shared folder counts unless a test says so.
        Skin_Images::set_bundled_assets_root(
            tonvane_test::TestHome::current()->folder().getChildFile("no-bundle"));
    }
    // Without this the override would outlive the fixture and still apply to whatever runs next in
    // the same process.
    ~Skin_Images_Test() override { Skin_Images::set_bundled_assets_root({}); }

    // Worked out on each call instead of being kept, so it follows the home that is in force at
    // that moment.
    static juce::File shared_folder()
    {
        return nep_app::UserFolders::common_documents().getChildFile("Osterlit/assets/Moonlight");
    }

    // The path in the line is the one in the shared folder, even though the bundled root is
    // searched too. For "fader.png" the result is "*** Cannot load asset: fader.png, Moonlight/, "
    // followed by the full path and ", plugin: 0".
    static juce::String missing_line(const juce::String& name, const char* plugin = "0")
    {
        return "*** Cannot load asset: " + name + ", Moonlight/, " +
               shared_folder().getChildFile(name).getFullPathName() + ", plugin: " + plugin;
    }
};

juce::Image solid(int w, int h, juce::Colour colour)
{
    // Created uncleared because the next line fills every pixel anyway.
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), colour);
    return image;
}
} // namespace

TEST_F(Skin_Images_Test, without_the_folder_the_faders_are_reported_at_start_and_the_knobs_at_first_paint)
{
    // The capture has to exist before the set does, since the fader lines are written while
    // make_moonlight() runs.
    tonvane_test::Captured_Debug_Lines errors;
    auto set = Skin_Images::make_moonlight(false);

    // The comparison is ordered, so this list also fixes the order in which the fader pictures are
    // loaded.
    const juce::StringArray faders{ missing_line("fader_back.png"),   missing_line("fader_slot.png"),
                                    missing_line("fader_fill.png"),   missing_line("fader.png"),
                                    missing_line("vu_scale.png"),     missing_line("fader_back_h.png"),
                                    missing_line("fader_slot_h.png"), missing_line("fader_fill_h.png"),
                                    missing_line("fader_h.png") };
    EXPECT_EQ(errors.lines(), faders);
    // The knob has its entry even with no files present. Its loaded flag is still false because
    // nothing has asked for its strips yet.
    ASSERT_EQ(set.knobs.size(), 1u);
    EXPECT_FALSE(set.knobs[0].loaded);

    errors.clear();
    juce::Image canvas(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(canvas);
    // The first paint tries both strips before it declines: the missing plain strip does not stop
    // the bipolar one from being looked up and reported.
    EXPECT_FALSE(nep_gui::draw_film_strip_knob(g, canvas.getBounds(), set, {}));
    EXPECT_EQ(errors.lines(),
              (juce::StringArray{ missing_line("knob_big.png"), missing_line("knob_big_bipolar.png") }));

    // A failed load counts as done as well, so a missing file is not searched for and reported
    // again at every repaint.
    errors.clear();
    EXPECT_FALSE(nep_gui::draw_film_strip_knob(g, canvas.getBounds(), set, {}));
    EXPECT_TRUE(errors.lines().isEmpty()) << "a knob asks for its pictures once";
}

// Runs each case once with the strips read on demand and once with preload_first_knob() called
// before, and expects the same lines and the same pixels from both.
TEST_F(Skin_Images_Test, knobs_decoded_ahead_are_what_the_first_paint_reads_with_the_same_lines)
{
    auto same_pixels = [](const juce::Image& a, const juce::Image& b) {
        // Size and format must match first, because the row comparison takes its length from the
        // first image and applies it to both.
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;
        const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), (size_t) da.lineStride) != 0)
                return false;
        return true;
    };
    const juce::String names[] = { "knob_big.png", "knob_big_bipolar.png" };
    enum Case { no_pictures, pictures, pictures_held_elsewhere };
    for (auto c : { no_pictures, pictures, pictures_held_elsewhere })
    {
        SCOPED_TRACE(c);
        // The home is reset for each case; the case without pictures needs an empty folder, and
        // the others write their own.
        tonvane_test::TestHome::current()->reset();
        if (c != no_pictures)
            ASSERT_TRUE(nep_gui::write_moonlight_pictures(shared_folder()));
        // In the last case this set loads its strips and keeps them for the whole inner loop, so
        // the cache still has them in use when the second set asks.
        auto other = Skin_Images::make_moonlight(false);
        if (c == pictures_held_elsewhere)
            ASSERT_NE(other.first_knob(), nullptr);
        // Built once per case and not per value of ahead, since preloading may change neither the
        // text nor the order of the lines.
        juce::StringArray expected;
        for (const auto& name : names)
            expected.add(c == no_pictures ? missing_line(name)
                                          : "Loading asset: " + shared_folder().getChildFile(name).getFullPathName());

        for (bool ahead : { false, true })
        {
            SCOPED_TRACE(ahead);
            auto set = Skin_Images::make_moonlight(false);
            tonvane_test::Captured_Debug_Lines errors;
            // Preloading must stay silent. What it has to report is held back until first_knob()
            // is called, even when the files are missing.
            if (ahead)
                set.preload_first_knob();
            EXPECT_TRUE(errors.lines().isEmpty()) << "reports come with the first paint";
            // The pointer is valid even when both files are missing; the failure shows only in the
            // strips, which are then invalid images.
            auto* knob = set.first_knob();
            ASSERT_NE(knob, nullptr);
            EXPECT_EQ(errors.lines(), expected);
            const juce::Image* strips[] = { &knob->image, &knob->image_bipolar };
            for (size_t i = 0; i < 2; ++i)
            {
                if (c == no_pictures)
                {
                    EXPECT_FALSE(strips[i]->isValid());
                    continue;
                }
                const auto file = shared_folder().getChildFile(names[i]);
                // The reference is decoded straight from the file, past the image cache, so a
                // strip altered on its way through the set would differ.
                EXPECT_TRUE(same_pixels(*strips[i], juce::ImageFileFormat::loadFrom(file))) << names[i];
                // Equal pixel data pointers mean one shared buffer. An equal but separately
                // decoded copy would fail here.
                if (c == pictures_held_elsewhere)
                    EXPECT_EQ(strips[i]->getPixelData(),
                              (i == 0 ? other.knobs[0].image : other.knobs[0].image_bipolar).getPixelData());
            }
        }
    }
}

// Only the root is checked here. The skin's own folder, such as "Moonlight/", comes from the set
// and is added when a picture is looked up.
TEST_F(Skin_Images_Test, the_shared_assets_folder_follows_the_home)
{
    EXPECT_TRUE(Skin_Images::assets_root().isAChildOf(tonvane_test::TestHome::current()->folder()))
        << Skin_Images::assets_root().getFullPathName();
    EXPECT_TRUE(Skin_Images::assets_root().getFullPathName().endsWith("/Osterlit/assets"));
}

TEST_F(Skin_Images_Test, writing_the_pictures_again_leaves_unchanged_files_alone)
{
    const auto folder = tonvane_test::TestHome::current()->folder().getChildFile("pictures");
    ASSERT_TRUE(nep_gui::write_moonlight_pictures(folder));
    const auto file = folder.getChildFile("fader.png");
    // Months count from 0 in juce::Time, so this is 1 January 2001. Any rewrite of the file would
    // replace this time with the present one.
    const juce::Time old_time(2001, 0, 1, 0, 0);
    ASSERT_TRUE(file.setLastModificationTime(old_time));
    // Leaves a file of five bytes under a picture's name, so a size above 5 afterwards shows that
    // the picture was put back.
    ASSERT_TRUE(folder.getChildFile("vu_scale.png").replaceWithText("stale"));

    ASSERT_TRUE(nep_gui::write_moonlight_pictures(folder));
    EXPECT_EQ(file.getLastModificationTime(), old_time);
    EXPECT_GT(folder.getChildFile("vu_scale.png").getSize(), 5) << "a changed file is written again";
}

TEST_F(Skin_Images_Test, a_plugin_says_so_in_its_error_lines)
{
    tonvane_test::Captured_Debug_Lines errors;
    Skin_Images set;
    // The flag shows up only as the last figure of the line, "1" in place of "0". The set is
    // filled by hand so that the one load below is the only thing captured.
    set.is_plugin = true;
    set.folder = "Moonlight/";
    EXPECT_FALSE(set.load_asset("vu_scale.png").isValid());
    EXPECT_EQ(errors.lines(), juce::StringArray(missing_line("vu_scale.png", "1")));
}

// An empty name means that the skin has no such picture. It is therefore not an error, and neither
// a loading line nor a failure line is written.
TEST_F(Skin_Images_Test, an_empty_name_gives_an_empty_picture_silently)
{
    tonvane_test::Captured_Debug_Lines errors;
    Skin_Images set;
    set.folder = "Moonlight/";
    EXPECT_FALSE(set.load_asset({}).isValid());
    EXPECT_TRUE(errors.lines().isEmpty());
}

TEST_F(Skin_Images_Test, pictures_in_either_place_load_without_an_error_line)
{
    const auto bundle = tonvane_test::TestHome::current()->folder().getChildFile("beside-program");
    struct Case
    {
        const char* where;
        juce::File root;
        bool bundled;
    };
    // The shared case names the Moonlight folder itself, while the bundled root set below is its
    // parent, because the set adds "Moonlight/". Both paths are worked out before the loop resets
    // the home, so they count on its location staying the same.
    for (const auto& c : { Case{ "shared folder", shared_folder(), false },
                           Case{ "beside the program", bundle.getChildFile("Moonlight"), true } })
    {
        SCOPED_TRACE(c.where);
        tonvane_test::TestHome::current()->reset();
        // The previous round's set is gone by now, so its pictures are unused and can be dropped
        // before the other place is tried.
        juce::ImageCache::releaseUnusedImages();
        ASSERT_TRUE(nep_gui::write_moonlight_pictures(c.root));
        if (c.bundled)
            Skin_Images::set_bundled_assets_root(bundle);

        tonvane_test::Captured_Debug_Lines errors;
        auto set = Skin_Images::make_moonlight(false);
        // The canvas is 48 high because the knob's 40 pixel square is stretched to 40 * 1.2 = 48.
        juce::Image canvas(juce::Image::ARGB, 40, 48, true);
        juce::Graphics g(canvas);
        EXPECT_TRUE(nep_gui::draw_film_strip_knob(g, { 0, 0, 40, 40 }, set, {}));

        const auto lines = errors.lines();
        // Nine fader pictures at the start plus two knob strips at the first paint make 11 lines.
        EXPECT_EQ(lines.size(), 11);
        for (const auto& line : lines)
        {
            EXPECT_TRUE(line.startsWith("Loading asset: " + c.root.getFullPathName() + "/")) << line;
            EXPECT_FALSE(line.contains("Cannot")) << line;
        }
        for (auto which : { Skin_Images::back, Skin_Images::slot, Skin_Images::fill, Skin_Images::thumb,
                            Skin_Images::level_scale, Skin_Images::back_h, Skin_Images::slot_h,
                            Skin_Images::fill_h, Skin_Images::thumb_h })
            EXPECT_TRUE(set.sliders.at(0)[which].isValid()) << which;
        // The two strip slots stay empty without any complaint: the 11 lines above are all loading
        // lines for other pictures.
        EXPECT_FALSE(set.sliders[0][Skin_Images::vertical_strip].isValid());
        EXPECT_FALSE(set.sliders[0][Skin_Images::horizontal_strip].isValid());
        Skin_Images::set_bundled_assets_root(
            tonvane_test::TestHome::current()->folder().getChildFile("no-bundle"));
    }
}

TEST_F(Skin_Images_Test, the_knob_strips_hold_128_frames_one_fifth_taller_than_wide_lit_by_value)
{
    const auto pictures = nep_gui::draw_moonlight_pictures();
    EXPECT_EQ(pictures.size(), 11u);
    juce::Image plain, bipolar;
    for (const auto& picture : pictures)
    {
        if (picture.file == "knob_big.png")
            plain = picture.image;
        if (picture.file == "knob_big_bipolar.png")
            bipolar = picture.image;
    }
    for (const auto* strip : { &plain, &bipolar })
    {
        ASSERT_TRUE(strip->isValid());
        EXPECT_EQ(strip->getHeight() % nep_gui::film_strip_frames, 0);
        const int frame_height = strip->getHeight() / nep_gui::film_strip_frames;
        // The ratio of 1.2 in whole numbers, which avoids rounding: a strip 40 wide needs frames
        // 48 high, as 48 * 5 = 240 = 40 * 6.
        EXPECT_EQ(frame_height * 5, strip->getWidth() * 6);
    }

    // The value arc runs on a circle of 0.42 of the width about the top square's centre.
    const int w = plain.getWidth(), fh = plain.getHeight() / nep_gui::film_strip_frames;
    // Angles run clockwise from the top. The centre is w / 2 in both directions, not half the
    // frame height, because the extra fifth of the frame lies below the knob's square. Frame n
    // starts at row n * fh.
    auto lit = [&](const juce::Image& strip, int frame, float degrees) {
        const auto p = juce::Point<float>(w / 2.0f, w / 2.0f)
                           .getPointOnCircumference(0.42f * (float) w, juce::degreesToRadians(degrees));
        const auto c = strip.getPixelAt((int) p.x, frame * fh + (int) p.y);
        return c.getBlue() > 200;
    };
    EXPECT_FALSE(lit(plain, 0, 120.0f));
    EXPECT_TRUE(lit(plain, 127, 120.0f));
    EXPECT_TRUE(lit(plain, 127, -120.0f));
    EXPECT_FALSE(lit(bipolar, 64, 10.0f)) << "no arc at exactly 0";
    EXPECT_FALSE(lit(bipolar, 64, -10.0f));
    // At either end the bipolar arc covers its own side alone: right of the top for frame 127,
    // left of it for frame 0.
    EXPECT_TRUE(lit(bipolar, 127, 100.0f));
    EXPECT_FALSE(lit(bipolar, 127, -100.0f));
    EXPECT_TRUE(lit(bipolar, 0, -100.0f));
}

TEST_F(Skin_Images_Test, a_shared_picture_wins_over_the_one_beside_the_program)
{
    const auto bundle = tonvane_test::TestHome::current()->folder().getChildFile("beside-program");
    ASSERT_TRUE(solid(4, 4, juce::Colours::red).isValid());
    juce::PNGImageFormat png;
    auto write = [&](const juce::File& file, juce::Colour colour) {
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out(file);
        return out.openedOk() && png.writeImageToStream(solid(4, 4, colour), out);
    };
    // The same name gets a red picture in the shared folder and a blue one beside the program, so
    // the colour read back tells which place was used.
    ASSERT_TRUE(write(shared_folder().getChildFile("fader.png"), juce::Colours::red));
    ASSERT_TRUE(write(bundle.getChildFile("Moonlight/fader.png"), juce::Colours::blue));
    Skin_Images::set_bundled_assets_root(bundle);

    tonvane_test::Captured_Debug_Lines errors;
    Skin_Images set;
    set.folder = "Moonlight/";
    EXPECT_EQ(set.load_asset("fader.png").getPixelAt(1, 1), juce::Colours::red);
}

TEST_F(Skin_Images_Test, a_file_that_is_no_picture_is_reported_after_its_loading_line)
{
    ASSERT_TRUE(shared_folder().createDirectory());
    const auto file = shared_folder().getChildFile("fader.png");
    ASSERT_TRUE(file.replaceWithText("not a picture"));

    tonvane_test::Captured_Debug_Lines errors;
    Skin_Images set;
    set.folder = "Moonlight/";
    EXPECT_FALSE(set.load_asset("fader.png").isValid());
    // The file exists, so its loading line comes first. The failure line that follows has no
    // plugin part, unlike the line for a missing file.
    EXPECT_EQ(errors.lines(), (juce::StringArray{ "Loading asset: " + file.getFullPathName(),
                                                  "*** Cannot load asset: fader.png, Moonlight/, " +
                                                      file.getFullPathName() }));
}

TEST_F(Skin_Images_Test, a_file_loaded_twice_is_served_from_the_image_cache)
{
    ASSERT_TRUE(nep_gui::write_moonlight_pictures(shared_folder()));
    tonvane_test::Captured_Debug_Lines errors;
    Skin_Images set;
    set.folder = "Moonlight/";
    const auto first = set.load_asset("fader.png");
    const auto second = set.load_asset("fader.png");
    ASSERT_TRUE(first.isValid());
    // Both pictures are held here, so the second load must hand out the same buffer and not decode
    // the file again.
    EXPECT_EQ(first.getPixelData(), second.getPixelData());
}

TEST_F(Skin_Images_Test, a_file_whose_picture_was_let_go_is_read_again)
{
    const auto file = shared_folder().getChildFile("fader.png");
    auto write = [&](juce::Colour colour) {
        file.getParentDirectory().createDirectory();
        // FileOutputStream appends to an existing file. Without the delete, the blue picture would
        // land behind the red one, and a decoder would still read red.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream(solid(4, 4, colour), out);
    };
    tonvane_test::Captured_Debug_Lines errors;
    Skin_Images set;
    set.folder = "Moonlight/";
    ASSERT_TRUE(write(juce::Colours::red));
    auto held = set.load_asset("fader.png");
    ASSERT_TRUE(write(juce::Colours::blue));
    // Still held: the first picture is shared, not the changed file.
    EXPECT_EQ(set.load_asset("fader.png").getPixelAt(1, 1), juce::Colours::red);
    // Drops the last reference outside the cache. From here on the picture counts as unused, and
    // the next load goes to the changed file.
    held = {};
    EXPECT_EQ(set.load_asset("fader.png").getPixelAt(1, 1), juce::Colours::blue);
}

TEST_F(Skin_Images_Test, dimmed_copies_scale_alpha_and_leave_the_original_alone)
{
    // The expected alpha is 255 times the factor: 255 * 0.6 = 153 for the fill and 255 * 0.8 = 204
    // for the thumb.
    struct Case
    {
        float factor;
        int alpha;
    };
    for (const auto& c :
         { Case{ Skin_Images::fill_dim_factor, 153 }, Case{ Skin_Images::thumb_dim_factor, 204 } })
    {
        const auto original = solid(3, 3, juce::Colour(0xff4080c0));
        const auto dimmed = Skin_Images::dimmed_copy(original, c.factor);
        EXPECT_NEAR(dimmed.getPixelAt(1, 1).getAlpha(), c.alpha, 1);
        // Copies of a juce::Image share their pixels, so scaling the alpha without duplicating
        // them first would dim the original too.
        EXPECT_EQ(original.getPixelAt(1, 1), juce::Colour(0xff4080c0));
    }
    // An RGB picture has no alpha to scale, so the copy has to change to a format that does. An
    // invalid picture gives an invalid copy.
    const juce::Image opaque(juce::Image::RGB, 2, 2, true);
    EXPECT_TRUE(Skin_Images::dimmed_copy(opaque, 0.6f).hasAlphaChannel());
    EXPECT_FALSE(Skin_Images::dimmed_copy({}, 0.6f).isValid());
}

TEST_F(Skin_Images_Test, the_skin_keeps_dimmed_fill_and_thumb_copies_of_the_loaded_pictures)
{
    ASSERT_TRUE(nep_gui::write_moonlight_pictures(shared_folder()));
    tonvane_test::Captured_Debug_Lines errors;
    const auto set = Skin_Images::make_moonlight(false);
    const auto& s = set.sliders.at(0);
    struct Case
    {
        Skin_Images::Slider_Image plain, dimmed;
        float factor;
    };
    // The factors are written out here, so a change to the dim factors of the skin shows up in
    // this test.
    for (const auto& c : { Case{ Skin_Images::fill, Skin_Images::fill_dimmed, 0.6f },
                           Case{ Skin_Images::thumb, Skin_Images::thumb_dimmed, 0.8f },
                           Case{ Skin_Images::fill_h, Skin_Images::fill_dimmed_h, 0.6f },
                           Case{ Skin_Images::thumb_h, Skin_Images::thumb_dimmed_h, 0.8f } })
    {
        ASSERT_TRUE(s[c.dimmed].isValid());
        EXPECT_NE(s[c.plain].getPixelData(), s[c.dimmed].getPixelData());
        const auto centre = s[c.plain].getBounds().getCentre();
        const auto plain = s[c.plain].getPixelAt(centre.x, centre.y).getAlpha();
        // The dimmed alpha is measured against the picture's own alpha at its centre, which need
        // not be 255. The margin of 1.5 covers rounding to whole steps.
        EXPECT_NEAR(s[c.dimmed].getPixelAt(centre.x, centre.y).getAlpha(), plain * c.factor, 1.5) << c.plain;
    }
}
