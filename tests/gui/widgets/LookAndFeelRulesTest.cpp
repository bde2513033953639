// The look-and-feel's measurements and colour rules, worked out by hand.
#include "gui/widgets/LookAndFeelRules.h"
#include "gui/widgets/NoteNames.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace R = nep_gui::laf_rules;
using juce::Colour;

using tonvane_test::hex;

namespace
{
} // namespace

TEST(LookAndFeelRules, ThumbRadiusIsTheSmallestOfSevenAndTheHalvesPlusTwo)
{
    struct Case
    {
        int w, h, radius;
    } cases[] = {
        { 200, 30, 9 }, // 7 + 2
        { 200, 9, 6 },  // 9 / 2 = 4
        { 5, 100, 4 },  // 5 / 2 = 2
        { 0, 0, 2 },    { 15, 14, 9 },
    };
    for (auto c : cases)
        EXPECT_EQ(R::slider_thumb_radius(c.w, c.h), c.radius) << c.w << "x" << c.h;
}

TEST(LookAndFeelRules, LabelReserveCountsTheRowsAboveAnOwnSlider)
{
    EXPECT_EQ(R::label_reserve(12, true, true), 29);
    EXPECT_EQ(R::label_reserve(12, true, false), 15);
    EXPECT_EQ(R::label_reserve(12, false, true), 15);
    EXPECT_EQ(R::label_reserve(12, false, false), 0);
}

TEST(LookAndFeelRules, SliderLayoutPerStyle)
{
    using S = juce::Slider;
    juce::Slider::SliderLayout base;
    base.sliderBounds = { 10, 20, 100, 60 };
    base.textBoxBounds = { 10, 80, 100, 20 };

    // Rotary, box below, skin puts the box in the knob: the box sits in the middle of the knob
    // area and the knob starts at the top, reaching over the box.
    R::Slider_Layout_Input in;
    in.style = S::RotaryVerticalDrag;
    in.box = S::TextBoxBelow;
    in.own_slider = true;
    in.reserve = 15;
    in.text_box_in_knob = true;
    in.component_height = 100;
    in.text_box_height = 20;
    auto l = R::slider_layout(base, in);
    EXPECT_EQ(l.textBoxBounds.getY(), 45 / 2 + 15); // knob height after the reserve 60 - 15
    EXPECT_EQ(l.sliderBounds, juce::Rectangle<int>(11, 16, 98, 45 + 20 - 2));

    // Without the skin's wish a box above lifts the knob 5 px and takes 3 px of its height.
    in.text_box_in_knob = false;
    in.box = S::TextBoxAbove;
    in.reserve = 0;
    l = R::slider_layout(base, in);
    EXPECT_EQ(l.sliderBounds, juce::Rectangle<int>(11, 16, 98, 57 + 20 - 2));
    EXPECT_EQ(l.textBoxBounds, base.textBoxBounds);

    // Horizontal: widened by the thumb radius, moved in by 8, 3 more px for a box on the right.
    in = {};
    in.style = S::LinearHorizontal;
    in.box = S::TextBoxRight;
    in.thumb_radius = 9;
    l = R::slider_layout(base, in);
    EXPECT_EQ(l.sliderBounds, juce::Rectangle<int>(10 - 9 + 8, 20, 100 + 18 - 3 - 16, 60));

    // Vertical own slider without rows: the track grows 10 px up and 3 px down, then 1 px in.
    in = {};
    in.style = S::LinearVertical;
    in.own_slider = true;
    l = R::slider_layout(base, in);
    EXPECT_EQ(l.sliderBounds, juce::Rectangle<int>(11, 11, 98, 73 - 2));

    // Bar styles keep JUCE's layout; sizes never go negative.
    in.style = S::LinearBar;
    EXPECT_EQ(R::slider_layout(base, in).sliderBounds, base.sliderBounds);
    in = {};
    in.style = S::LinearHorizontal;
    juce::Slider::SliderLayout tiny;
    tiny.sliderBounds = { 0, 0, 4, 2 };
    EXPECT_EQ(R::slider_layout(tiny, in).sliderBounds.getWidth(), 0);
}

TEST(LookAndFeelRules, BarRectangles)
{
    // Vertical centred at its middle: an empty bar.
    EXPECT_EQ(R::bar_rectangle(true, true, 0, 0, 20, 100, 50).getHeight(), 0);
    EXPECT_EQ(R::bar_rectangle(true, true, 0, 0, 20, 100, 30), juce::Rectangle<int>(0, 30, 20, 20));
    EXPECT_EQ(R::bar_rectangle(true, true, 0, 0, 20, 100, 70), juce::Rectangle<int>(0, 50, 20, 20));
    EXPECT_EQ(R::bar_rectangle(true, false, 0, 0, 20, 100, 70), juce::Rectangle<int>(0, 70, 20, 31));
    // Horizontal bars ignore the centred flag.
    EXPECT_EQ(R::bar_rectangle(false, true, 5, 2, 100, 20, 45), juce::Rectangle<int>(5, 2, 40, 20));
    // A position left of x spans the same area the other way.
    EXPECT_EQ(R::bar_rectangle(false, false, 5, 2, 100, 20, 1), juce::Rectangle<int>(1, 2, 4, 20));
}

TEST(LookAndFeelRules, AnAlertIconSitsInItsColumnNoTallerThanTheTextBesideIt)
{
    struct Case
    {
        juce::Rectangle<int> text_area;
        int text_height;
        juce::Rectangle<int> icon;
    };
    const Case cases[] = {
        { { 10, 10, 600, 200 }, 150, { 18, 14, 64, 64 } }, // a long text: the column less its margins
        { { 10, 10, 600, 200 }, 40, { 30, 14, 40, 40 } },  // a short one: as tall as the text, centred
        { { 10, 10, 600, 200 }, 5, { 42, 14, 16, 16 } },   // never smaller than 16
        { { 10, 10, 600, 30 }, 150, { 39, 14, 22, 22 } },  // a low box: inside it
        { { 10, 10, 600, 4 }, 150, { 50, 14, 0, 0 } },     // no room: nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::alert_icon_bounds(c.text_area, c.text_height), c.icon) << c.text_area.toString();
}

TEST(LookAndFeelRules, ChannelShadingTruncates)
{
    EXPECT_EQ(hex(R::brightened(Colour(0xff808080), 0.08f)), "FF8A8A8A"); // 255 - 127 / 1.08
    EXPECT_EQ(hex(R::darkened(Colour(0xff808080), 0.08f)), "FF767676");   // 128 / 1.08
    EXPECT_EQ(hex(R::darkened(Colour(0xcc808080), 0.2f)), "CC6A6A6A");    // 128 / 1.2, alpha kept
    EXPECT_EQ(hex(R::with_alpha_times(Colour(0xff123456), 0.5f)), "80123456");
    EXPECT_EQ(hex(R::with_alpha_times(Colour(0xff123456), 0.9f)), "E6123456"); // 229.5 rounds up
}

TEST(LookAndFeelRules, TextButtonFontAndTextArea)
{
    EXPECT_FLOAT_EQ(R::text_button_font_height(40, -1), 20.0f);
    EXPECT_FLOAT_EQ(R::text_button_font_height(40, -12), 12.0f);
    EXPECT_FLOAT_EQ(R::text_button_font_height(10, -12), 7.0f); // 0.7 x height caps it

    // 80 x 30, font 20: vertical min(4, 9) = 4; corner 15; font part 12; side min(12, 2 + 7) = 9.
    auto t = R::button_text_area(80, 30, 20.0f, false, -1, -1);
    EXPECT_EQ(t.side, 9);
    EXPECT_EQ(t.area, juce::Rectangle<int>(9, 4, 62, 22));
    // Connected on the left: 2 + 15 / 4 = 5.
    EXPECT_EQ(R::button_text_area(80, 30, 20.0f, true, -1, -1).side, 5);
    // The button's own indents win.
    EXPECT_EQ(R::button_text_area(80, 30, 20.0f, false, 1, 0).area, juce::Rectangle<int>(1, 0, 78, 30));
    // Narrower than twice the side indent: no text.
    EXPECT_TRUE(R::button_text_area(10, 30, 20.0f, false, 5, -1).area.isEmpty());
}

TEST(LookAndFeelRules, ToggleTickBox)
{
    EXPECT_FLOAT_EQ(R::toggle_font_size(30, -1), 15.0f);
    EXPECT_FLOAT_EQ(R::toggle_font_size(12, -1), 9.0f);
    EXPECT_FLOAT_EQ(R::toggle_font_size(12, 22), 22.0f);
    EXPECT_EQ(R::tick_box_size(100, 20, 15, true, true), juce::Point<float>(16.5f, 16.5f));
    EXPECT_EQ(R::tick_box_size(30, 40, 15, false, true), juce::Point<float>(26, 26));
    EXPECT_EQ(R::tick_box_size(30, 40, 15, false, false), juce::Point<float>(26, 36));
}

TEST(LookAndFeelRules, ComboGeometry)
{
    // A 10 px high combo box draws a 10 px arrow area.
    R::Combo_Input in;
    in.width = 120;
    in.height = 10;
    auto c = R::combo_geometry(in);
    EXPECT_EQ(c.arrow_area, juce::Rectangle<int>(110, 0, 10, 10));
    EXPECT_EQ(c.text, juce::Rectangle<int>(0, 0, 110, 10));

    // A labelled combo without arrow: no arrow area, the text takes the full width.
    in = {};
    in.width = 120;
    in.height = 40;
    in.multi = true;
    in.has_label = true;
    in.label_h = 14;
    in.arrow = false;
    c = R::combo_geometry(in);
    EXPECT_TRUE(c.arrow_area.isEmpty());
    EXPECT_EQ(c.text, juce::Rectangle<int>(0, 16, 120, 24));

    // Caption on the left; "font_size" sets the box height, with the gap only for a labelled combo.
    in = {};
    in.width = 200;
    in.height = 40;
    in.multi = true;
    in.has_label = true;
    in.label_left = true;
    in.label_w = 50;
    in.font_size = 18;
    c = R::combo_geometry(in);
    EXPECT_EQ(c.box, juce::Rectangle<int>(50, 0, 150, 20));
    EXPECT_EQ(c.arrow, 16);
    in.multi = false;
    EXPECT_EQ(R::combo_geometry(in).box_height, 18);
}

TEST(LookAndFeelRules, ComboFontPerForm)
{
    using F = R::Form;
    EXPECT_FLOAT_EQ(R::combo_font_height(30, 0, -1, F::desktop), 14.0f); // min(25.5, 16) - 2
    EXPECT_FLOAT_EQ(R::combo_font_height(10, 0, -1, F::desktop), 6.5f);  // 8.5 - 2
    EXPECT_FLOAT_EQ(R::combo_font_height(30, 0, 12, F::desktop), 10.0f);
    EXPECT_FLOAT_EQ(R::combo_font_height(30, 0, -1, F::phone), 13.0f);
    EXPECT_FLOAT_EQ(R::combo_font_height(30, 0, -1, F::tablet), 18.0f);
    EXPECT_FLOAT_EQ(R::combo_font_height(30, 16, -1, F::tablet), 12.0f);
    EXPECT_FLOAT_EQ(R::combo_font_height(1, 0, -1, F::desktop), 0.1f); // JUCE's lower limit
}

TEST(LookAndFeelRules, OptionButtonColours)
{
    auto white = R::option_button_colours(juce::Colours::white);
    EXPECT_EQ(hex(white.on), "FFFFFFFF");
    EXPECT_EQ(hex(white.off), "FF202020");
    EXPECT_EQ(hex(white.text_on), "FF000000");
    EXPECT_EQ(hex(white.text_off), "FFFFFFFF");

    // Channels x 0.526316, truncated: 0xcc -> 107, 0xe0 -> 117, 0x40 -> 33.
    auto other = R::option_button_colours(Colour(0xffcce040));
    EXPECT_EQ(hex(other.off), "FF6B7521");
    EXPECT_EQ(hex(other.text_on), "FF000000");
    EXPECT_EQ(hex(other.text_off), "FFFFFFFF");
    // A white that is not opaque is not "white": it is halved too, alpha kept.
    EXPECT_EQ(hex(R::option_button_colours(Colour(0x80ffffff)).off), "80868686");
}

TEST(LookAndFeelRules, ButtonColourForTheSkin)
{
    const Colour section(0xff3366cc), app(0xff444444), own(0xff00ff00);
    struct Case
    {
        const char* what;
        bool has_section, title_row, own_colour, is_pad, on, alert, in_use;
        int palette;
        const char* colour;
    } cases[] = {
        { "section colour", true, false, false, false, false, false, false, 3, "FF3366CC" },
        { "section without palette colour", true, false, false, false, false, false, false, -1, "FF444444" },
        { "title row uses the application colour", true, true, false, false, false, false, false, 3,
          "FF444444" },
        { "own colour", true, false, true, false, false, false, false, 3, "FF00FF00" },
        { "pad that is on keeps the section colour", true, false, true, true, true, false, false, 3,
          "FF3366CC" },
        { "in use and off is dimmed", true, false, false, false, false, false, true, 3, "663366CC" },
        { "in use and on is not dimmed", true, false, false, false, true, false, true, 3, "FF3366CC" },
        { "alert beats in use and own colour", true, false, true, false, false, true, true, 3, "FFFF0000" },
        { "no section", false, false, false, false, false, false, false, 3, "FF444444" },
    };
    for (auto& c : cases)
    {
        R::Button_Colour_Input in;
        in.has_section = c.has_section;
        in.section_colour = section;
        in.palette_index = c.palette;
        in.in_title_row = c.title_row;
        in.app_button_colour = app;
        in.own_colour = c.own_colour;
        in.saved_colour = own;
        in.is_pad = c.is_pad;
        in.on = c.on;
        in.alert = c.alert;
        in.in_use = c.in_use;
        EXPECT_EQ(hex(R::button_accent(in)), c.colour) << c.what;
    }
}

TEST(LookAndFeelRules, AlphaBytes)
{
    EXPECT_EQ(R::alpha_byte(-0.5f), 0);
    EXPECT_EQ(R::alpha_byte(0.4f), 102);
    EXPECT_EQ(R::alpha_byte(1.2f), 255);
}

TEST(NoteNames, NameAndOctave)
{
    struct Case
    {
        int note, extra;
        const char* text;
    } cases[] = {
        { 60, 0, "C3" },
        { 0, 0, "C-2" },
        { 127, 0, "G8" },
        { 61, 0, "C#3" },
        { 11, 0, "B-2" },
        { 60, 1, "C4" },
        { -1, 0, "" },
        // Below -1 and with large offsets: true modulo, floored octave, no fixed-size text.
        { -2, 0, "A#-3" },
        { -12, 0, "C-3" },
        { -13, 0, "B-4" },
        { 60, 1000000000, "C1000000003" },
        { 2147483647, 0, "G178956968" },
    };
    for (auto& c : cases)
        EXPECT_EQ(nep_gui::note_text(c.note, c.extra), c.text) << c.note << " + " << c.extra;
}

TEST(LookAndFeelRules, ATextTooWideIsDrawnSmallerDownToTheSmallestFont)
{
    // A face whose widths are known: the test's own fixed-width characters are not needed, only
    // that widths grow with the height.
    const juce::Font font(20.0f);
    struct Case
    {
        juce::String text;
        int width;
        bool same_font;
        bool fits;
    };
    const float w20 = font.getStringWidthFloat("Exclude Morph");
    const Case cases[] = {
        { "Exclude Morph", (int) std::ceil(w20), true, true },           // fits as it is
        { "Exclude Morph", (int) std::ceil(w20 * 0.6f), false, true },   // smaller, still above the smallest
        { "Exclude Morph", (int) std::floor(w20 * 0.3f), false, false }, // not even at the smallest
        { "A001\nInit P1", (int) std::ceil(font.getStringWidthFloat("Init P1")), true, true },
        { "", 0, true, true },
    };
    for (auto& c : cases)
    {
        const auto fitted = R::fitted_font(font, c.text, { 0, 0, c.width, 40 });
        EXPECT_EQ(fitted.getHeight() == font.getHeight(), c.same_font) << c.text << " in " << c.width;
        EXPECT_GE(fitted.getHeight(), R::smallest_font_height) << c.text;
        EXPECT_EQ(R::widest_line(fitted, c.text) <= (float) c.width, c.fits) << c.text << " in " << c.width;
    }
    // Texts that fit only over the label's border take it; the others keep inside it.
    const juce::BorderSize<int> border(1, 5, 1, 5);
    const juce::Rectangle<int> label(0, 0, 20, 20);
    EXPECT_EQ(R::fitted_text_area(label, border, font, "D"), border.subtractedFrom(label));
    const juce::Font small(R::smallest_font_height);
    const juce::String wide = "WW";
    ASSERT_GT(small.getStringWidthFloat(wide), 10.0f);
    ASSERT_LT(small.getStringWidthFloat(wide), 18.0f);
    EXPECT_EQ(R::fitted_text_area(label, border, font, wide), juce::Rectangle<int>(1, 1, 18, 18));
}

TEST(LookAndFeelRules, WordsWrapAtSpacesWhereTheNextWouldPassTheWidth)
{
    const juce::Font font(20.0f);
    const auto w = [&](const char* text) { return font.getStringWidthFloat(text); };
    const struct
    {
        juce::String text;
        float width;
        juce::String wrapped;
    } cases[] = {
        { "Glassy Bell Choir", w("Glassy Bell Choir"), "Glassy Bell Choir" },  // fits as it is
        { "Glassy Bell Choir", w("Glassy Bell") + 1, "Glassy Bell\nChoir" },   // the last word moves down
        { "Glassy Bell Choir", w("Glassy"), "Glassy\nBell\nChoir" },          // a word a line
        { "Glassy Bell Choir", w("Bell"), "Glassy\nBell\nChoir" },            // a wider word keeps its own line
        { "Glassy Bell\nChoir", w("Glassy Bell Choir"), "Glassy Bell\nChoir" }, // given lines stay
        { "Init  P1", w("Init"), "Init\nP1" },                               // spaces do not make lines
        { "", 10.0f, "" },
    };
    for (auto& c : cases)
        EXPECT_EQ(R::word_wrapped(font, c.text, c.width), c.wrapped) << c.text << " in " << c.width;
}
