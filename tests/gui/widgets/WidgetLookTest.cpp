// What the editor's widgets tell the look-and-feel about themselves, and the layout that follows.
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/MyToggleButton.h"

#include <gtest/gtest.h>

namespace keys = nep_gui::laf_keys;

// The constructor's second argument decides two flags together, the centred bar and the bipolar
// one, while the own-slider flag is set either way. The step-auto flag starts off and follows its
// setter without a repaint.
TEST(Widget_Look, a_slider_says_it_is_the_editors_own_and_whether_it_is_centred)
{
    for (bool centred : { false, true })
    {
        nep_gui::MySlider s("Cutoff", centred);
        EXPECT_TRUE(keys::get_flag(s, keys::own_slider));
        EXPECT_EQ(keys::get_flag(s, keys::centred_bar), centred);
        EXPECT_EQ(keys::get_flag(s, keys::bipolar), centred);
        EXPECT_FALSE(keys::get_flag(s, keys::step_auto));
        s.ci_show_step_auto(true);
        EXPECT_TRUE(keys::get_flag(s, keys::step_auto));
    }
}

// Checks the flags a slider publishes and then the layout computed from them: the knob must start
// below the caption and still keep a usable height. Two text sizes show that the kept room grows
// with the text, and the third case adds a combo row.
TEST(Widget_Look, a_knob_with_a_caption_starts_below_it)
{
    nep_gui::TonvaneLookAndFeel laf;
    struct Case
    {
        bool label, combo;
        int text_size;
    };
    for (auto c : { Case{ true, false, 15 }, Case{ true, false, 22 }, Case{ true, true, 15 } })
    {
        // Declared before the slider that is given its address, so it is still alive when the
        // slider is destroyed.
        juce::Component host;
        nep_gui::MySlider s("Resonance", false);
        s.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        s.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 60, 16);
        s.setLookAndFeel(&laf);
        s.setBounds(0, 0, 70, 110);
        s.set_has_label(c.label, c.text_size, {});
        if (c.combo)
            s.set_has_combo(&host, { "A", "B" }, {}, true, -1, -1, -1);

        EXPECT_EQ(keys::get_flag(s, keys::label_row), c.label);
        EXPECT_EQ(keys::get_flag(s, keys::combo_row), c.combo);
        EXPECT_EQ(keys::get_int(s, keys::label_text_size, 0), c.text_size);

        const auto knob = laf.getSliderLayout(s).sliderBounds;
        int caption_bottom = s.get_label()->getBottom() - 2; // the label row's padding may touch
        // With a combo the limit comes from the text size and not from the label: 15 gives 30
        // pixels for the two rows.
        if (c.combo)
            caption_bottom = c.text_size * 2;
        EXPECT_GE(knob.getY(), caption_bottom) << "text size " << c.text_size << ", combo " << c.combo;
        // Guards against meeting the caption limit by squeezing the knob to almost nothing.
        EXPECT_GT(knob.getHeight(), 20);
        // Detached while both objects are alive, so the slider never points at a destroyed
        // look-and-feel.
        s.setLookAndFeel(nullptr);
    }

    // The counterpart without a caption: the same size and rotary style, but the knob may start at
    // most 2 pixels down.
    nep_gui::MySlider plain("Plain", false);
    plain.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    plain.setLookAndFeel(&laf);
    plain.setBounds(0, 0, 70, 110);
    EXPECT_FALSE(keys::get_flag(plain, keys::label_row));
    EXPECT_LE(laf.getSliderLayout(plain).sliderBounds.getY(), 2) << "no caption, no room kept";
    plain.setLookAndFeel(nullptr);
}

// The button's members are set directly and the keys are read after painting into an image, so no
// window is needed. The numbers passed to get_int differ from the expected ones, so a value that
// was not published would fail the check.
TEST(Widget_Look, a_text_button_publishes_its_kind_colour_and_text_metrics_when_painted)
{
    nep_gui::TonvaneLookAndFeel laf;
    nep_gui::MyTextButton b("Pad", nullptr);
    b.setLookAndFeel(&laf);
    b.setBounds(0, 0, 60, 30);
    b.kind = nep_gui::MyTextButton::kind_pad;
    b.selector = true;
    b.font_size = 12;
    b.lr_indent = 4;
    b.tb_indent = 3;
    b.set_colour(juce::Colour(0xff336699));
    b.set_options({ "One", "Two" }, nullptr, true, nullptr);

    juce::Image canvas(juce::Image::ARGB, 60, 30, true);
    juce::Graphics g(canvas);
    // Must come before the checks below, which read what the button publishes while it is painted.
    b.paintEntireComponent(g, false);

    EXPECT_EQ(keys::get_int(b, keys::button_kind, -1), 1);
    EXPECT_TRUE(keys::get_flag(b, keys::selector));
    EXPECT_EQ(keys::get_int(b, keys::button_font_size, 0), 12);
    EXPECT_EQ(keys::get_int(b, keys::indent_x, 0), 4);
    EXPECT_EQ(keys::get_int(b, keys::indent_y, 0), 3);
    EXPECT_EQ(keys::get_colour(b, keys::saved_colour), juce::Colour(0xff336699));
    EXPECT_TRUE(keys::get_flag(b, keys::own_colour));
    // The third argument is now false, and the own-colour flag drops at once without another
    // paint.
    b.set_options({ "Three" }, nullptr, false, nullptr);
    EXPECT_FALSE(keys::get_flag(b, keys::own_colour));
    b.setLookAndFeel(nullptr);
}

// The label's size arrives through set_has_label_top, as width 50 and height 13, and placing it on
// top leaves the label-left flag off. Unlike the text button above, the combo needs no painting
// before its keys are read.
TEST(Widget_Look, a_labelled_combo_publishes_its_label_layout)
{
    nep_gui::MyCombo c("Wave");
    c.set_has_label_top(true, 50, 13);
    c.label_gap = 4;
    c.box_height = 18;
    c.arrow = false;
    c.setBounds(0, 0, 80, 40);
    EXPECT_TRUE(keys::get_flag(c, keys::multi_combo));
    EXPECT_TRUE(keys::get_flag(c, keys::has_label));
    EXPECT_FALSE(keys::get_flag(c, keys::label_left));
    EXPECT_EQ(keys::get_int(c, keys::label_w, 0), 50);
    EXPECT_EQ(keys::get_int(c, keys::label_h, 0), 13);
    EXPECT_EQ(keys::get_int(c, keys::label_gap, 0), 4);
    EXPECT_EQ(keys::get_int(c, keys::box_height, 0), 18);
    // Passing true as the fallback makes this check meaningful: false can come back only if the
    // combo published it.
    EXPECT_FALSE(keys::get_flag(c, keys::arrow, true));
}

// The slider here is a plain JUCE one, so the editor's label comes from the look-and-feel and not
// from the slider's class.
TEST(Widget_Look, the_slider_value_box_is_the_editors_label_and_toggles_read_on_dark_panels)
{
    nep_gui::TonvaneLookAndFeel laf;
    juce::Slider s;
    s.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 50, 16);
    // createSliderTextBox hands over a new label that the caller owns, so the unique_ptr deletes
    // it.
    std::unique_ptr<juce::Label> box(laf.createSliderTextBox(s));
    EXPECT_NE(dynamic_cast<nep_gui::MyLabel*>(box.get()), nullptr);

    nep_gui::MyToggleButton t("Sync");
    t.setLookAndFeel(&laf);
    // Text this bright, above 0.8 on a scale of 0 to 1, stays readable on a dark background.
    EXPECT_GT(t.findColour(juce::ToggleButton::textColourId).getPerceivedBrightness(), 0.8f);
    t.setLookAndFeel(nullptr);
}
