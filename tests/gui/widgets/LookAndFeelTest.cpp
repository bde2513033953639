// The look-and-feel with real JUCE controls: what it asks the skin, what it draws itself when
// the skin declines, and its typeface.
#include "gui/widgets/LookAndFeel.h"
#include "app/AppState.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/OrigSkin.h"
#include "gui/widgets/PictureSkins.h"

#include "support/CurrentSkin.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using juce::Colour;
namespace keys = nep_gui::laf_keys;

using tonvane_test::Current_Skin;
using tonvane_test::hex;

namespace
{
/** A skin that declines everything. */
class Declining_Skin : public nep_app::Skin_Renderer
{
public:
    // Returning false hands the drawing back to the look-and-feel. Each override below declines in
    // the form its return type allows: false, an empty rectangle or an empty optional.
    bool draw_rotary_slider(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override
    {
        return false;
    }
    bool draw_button(juce::Graphics&, juce::Rectangle<float>, bool, bool, bool, bool, bool, bool, bool,
                     juce::Colour) override
    {
        return false;
    }
    bool draw_section_header(juce::Graphics&, juce::Rectangle<float>, juce::Colour) override { return false; }
    bool draw_section_title(juce::Graphics&, juce::Rectangle<float>, const juce::String&, const juce::Font&,
                            juce::Justification, juce::Colour, bool, bool) override
    {
        return false;
    }
    juce::Rectangle<float> get_section_ab_area(juce::Rectangle<float>, const juce::String&, const juce::Font&,
                                               juce::Justification) const override
    {
        return {};
    }
    // An empty optional differs from any real colour, even a transparent one, so the caller can
    // tell "no answer" from "draw it invisible".
    std::optional<juce::Colour> get_button_text_colour(bool, bool, juce::Colour) const override
    {
        return std::nullopt;
    }
};

/** A skin that records what it is asked and draws what it is told to. */
class Recording_Skin : public Declining_Skin
{
public:
    // The answer given by the overrides below. The call is recorded before it is returned, so a
    // skin that declines still shows that it was asked.
    bool draws = false;
    int rotary = 0, backgrounds = 0;
    // One draw_button call as the skin received it. The rectangle and the two unnamed flags
    // between "on" and "is_pad" are dropped, as no test here looks at them.
    struct Button_Call
    {
        bool on, is_pad, enabled, has_led, trim_bottom;
        Colour colour;
    };
    std::vector<Button_Call> buttons;
    // The title text as passed to the skin, paired with its dirty flag.
    std::vector<std::pair<juce::String, bool>> titles;

    bool draw_rotary_slider(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override
    {
        ++rotary;
        return draws;
    }
    bool draw_linear_slider_background(juce::Slider::LookAndFeelMethods&, juce::Graphics&, int, int, int, int,
                                       float, float, float, juce::Slider::SliderStyle, juce::Slider&) override
    {
        ++backgrounds;
        return draws;
    }
    bool draw_button(juce::Graphics&, juce::Rectangle<float>, bool on, bool, bool, bool is_pad, bool enabled,
                     bool has_led, bool trim_bottom, Colour colour) override
    {
        buttons.push_back({ on, is_pad, enabled, has_led, trim_bottom, colour });
        return draws;
    }
    bool draw_section_title(juce::Graphics&, juce::Rectangle<float>, const juce::String& text,
                            const juce::Font&, juce::Justification, Colour, bool dirty, bool) override
    {
        titles.emplace_back(text, dirty);
        return draws;
    }
};

struct Fixture : ::testing::Test
{
    nep_gui::TonvaneLookAndFeel laf;

    // Paints one component alone into a cleared ARGB image, so pixel coordinates are the
    // component's own and alpha 0 means that nothing was drawn there. The size is raised to at
    // least 1 x 1 because a JUCE image may not be empty.
    juce::Image paint(juce::Component& c)
    {
        c.setLookAndFeel(&laf);
        juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
        juce::Graphics g(image);
        // True makes JUCE ignore the component's own alpha level, so the pixels show just what the
        // paint code produced.
        c.paintEntireComponent(g, true);
        // Detached again at once, so no component keeps pointing to the fixture's look-and-feel
        // after its picture is taken.
        c.setLookAndFeel(nullptr);
        return image;
    }
};
using LookAndFeel = Fixture;
} // namespace

TEST_F(LookAndFeel, WithoutSkinSlidersUseTheVectorFallbackAndButtonsTheOwnShape)
{
    // The current skin is process-wide state. If another test had left a renderer in place, the
    // checks below would measure that renderer and not the fallback, so the test stops here.
    ASSERT_EQ(nep_app::AppState::m_current_skin.renderer, nullptr);
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setColour(juce::Slider::trackColourId, Colour(0xff404040));
    slider.setBounds(0, 0, 200, 30);
    auto image = paint(slider);
    // The track's middle row is the fallback's gradient over the grey track.
    const auto track = image.getPixelAt(60, 15);
    EXPECT_GT(track.getAlpha(), 0xf0);
    // Accepts 0x38 to 0x40 (56 to 64): the gradient may darken the 0x40 grey slightly, but it may
    // not hide or brighten it.
    EXPECT_NEAR(track.getRed(), 0x3c, 4);

    // No skin: corner size 7 from the empty skin; with corner 0 the corners are square.
    juce::TextButton button("OK");
    button.setBounds(0, 0, 80, 30);
    button.setColour(juce::TextButton::buttonColourId, Colour(0xff3366cc));
    // The renderer stays null, so the button is still drawn by the look-and-feel itself; just the
    // corner size changes, to 0.
    Current_Skin square(nullptr, -1, 0);
    auto drawn = paint(button);
    EXPECT_GT(drawn.getPixelAt(1, 1).getAlpha(), 0x80); // square corner reaches (1, 1)
    // The base colour has red 0x33, so a value of 0x20 or less at the left edge can't be the base
    // colour itself.
    EXPECT_LT(drawn.getPixelAt(0, 15).getRed(), 0x21);  // the dark outer layer
    // The base colour has blue 0xcc against red 0x33. Comparing the two channels lets the shape
    // shade the colour without breaking the test.
    EXPECT_GT(drawn.getPixelAt(40, 5).getBlue(),
              drawn.getPixelAt(40, 5).getRed()); // inner in the base colour
}

TEST_F(LookAndFeel, ChainedOperationsFallBackWhenTheSkinDeclines)
{
    // The test keeps its own pointer to the skin, so it can change the skin's answer and read its
    // counters while the skin is installed.
    auto skin = std::make_shared<Recording_Skin>();
    Current_Skin current(skin, 5);
    juce::Slider knob(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setColour(juce::Slider::rotarySliderFillColourId, Colour(0xff00ff00));
    knob.setBounds(0, 0, 60, 60);
    // 10 is the top of a JUCE slider's default range of 0 to 10, so the knob is painted at its end
    // position.
    knob.setValue(10);
    auto image = paint(knob);
    EXPECT_EQ(skin->rotary, 1);
    // The process-wide vector skin drew the knob: its track is there.
    int drawn = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            drawn += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    // Of the 3600 pixels more than 100 must be touched. The recording skin draws nothing itself,
    // so each of them comes from the next renderer in the chain.
    EXPECT_GT(drawn, 100);

    skin->draws = true;
    auto taken = paint(knob);
    EXPECT_EQ(skin->rotary, 2);
    EXPECT_EQ(taken.getPixelAt(30, 30).getAlpha(), 0); // the skin said it drew: nothing else did
}

TEST_F(LookAndFeel, ButtonsTellTheSkinTheirStateAndColour)
{
    auto skin = std::make_shared<Recording_Skin>();
    Current_Skin current(skin, 5);
    auto* state_colours = nep_app::AppState::m_p_instance;
    (void) state_colours;

    // The look-and-feel knows a section by its component properties, not by its class, so a bare
    // component with the right keys is enough here.
    juce::Component section;
    section.getProperties().set(keys::section, true);
    keys::set_colour(section, keys::section_colour, Colour(0xff3366cc));
    section.getProperties().set(keys::palette_index, 2);
    section.getProperties().set(keys::title_options, true);
    section.setBounds(0, 0, 300, 200);
    juce::Label title;
    title.getProperties().set(keys::section_title, true);
    // The title covers rows 0 to 19 of the section. Where a button lies relative to this strip
    // decides how it is drawn.
    title.setBounds(0, 0, 300, 20);
    section.addAndMakeVisible(title);

    juce::TextButton plain("A"), alert("B"), strip("C"), page("D");
    // The buttons must be children of the section: "plain" has no colour of its own, and the
    // section's blue can reach it through its parent alone.
    for (auto* b : { &plain, &alert, &strip, &page })
        section.addAndMakeVisible(b);
    plain.setBounds(10, 50, 60, 24);
    alert.setBounds(10, 80, 60, 24);
    // Rows 2 to 17 lie wholly inside the title's 20 rows, which makes this the title strip button.
    // The other three start at row 50 or lower.
    strip.setBounds(200, 2, 60, 16);
    page.setBounds(10, 110, 60, 24);
    alert.getProperties().set(keys::alert, true);
    alert.getProperties().set(keys::in_use, true);
    alert.getProperties().set(keys::own_colour, true);
    // Green is stored as a competing colour, so the red expected below shows that "alert" wins
    // over it.
    keys::set_colour(alert, keys::saved_colour, Colour(0xff00ff00));
    page.getProperties().set(keys::page_button, true);
    page.setEnabled(false);

    // Each button is painted separately and in this order, which fixes the indices used below: 0
    // plain, 1 alert, 2 strip, 3 page.
    for (auto* b : { &plain, &alert, &strip, &page })
        paint(*b);
    // Exactly one request for each button. As an assertion it also ends the test before a missing
    // entry could be indexed.
    ASSERT_EQ(skin->buttons.size(), 4u);
    EXPECT_FALSE(skin->buttons[0].on);
    EXPECT_EQ(hex(skin->buttons[0].colour), "FF3366CC");
    // "alert": red and on, even with "in_use" and "own_colour".
    EXPECT_TRUE(skin->buttons[1].on);
    EXPECT_EQ(hex(skin->buttons[1].colour), "FFFF0000");
    // In the title strip: trimmed, and no section colour.
    EXPECT_TRUE(skin->buttons[2].trim_bottom);
    EXPECT_NE(hex(skin->buttons[2].colour), "FF3366CC");
    EXPECT_TRUE(skin->buttons[3].has_led);
    EXPECT_FALSE(skin->buttons[3].enabled);
}

TEST_F(LookAndFeel, ArrowButtonsShowOnlyTheLeftArrowAndNoBackground)
{
    auto skin = std::make_shared<Recording_Skin>();
    Current_Skin current(skin, 5);
    juce::TextButton button;
    button.setBounds(0, 0, 40, 21);
    // Both arrow keys are set on purpose: the left one has to win, and the right half of the
    // button has to stay empty.
    button.getProperties().set(keys::left_arrow, true);
    button.getProperties().set(keys::right_arrow, true);
    auto image = paint(button);
    // The skin is installed but never asked for a button shape, so an arrow button bypasses it
    // altogether.
    EXPECT_TRUE(skin->buttons.empty());
    EXPECT_EQ(image.getPixelAt(30, 10).getAlpha(), 0); // no background
    // The 7 x 7 arrow at (10, 7): a left-pointing triangle is wide at its right side.
    EXPECT_GT(image.getPixelAt(15, 10).getAlpha(), 0x80);
    EXPECT_GT(image.getPixelAt(15, 10).getBlue(), 0xe0);
    // Both pixels lie two rows above the middle row 10. Near the tip, at x = 10, the triangle
    // covers less of that row than at x = 15, so the arrow points left.
    EXPECT_LT(image.getPixelAt(10, 8).getAlpha(), image.getPixelAt(15, 8).getAlpha());
}

TEST_F(LookAndFeel, SectionTitlesGoToTheSkinWithoutTheirStar)
{
    auto skin = std::make_shared<Recording_Skin>();
    // The skin claims to have drawn the title, though it leaves the image untouched. Anything
    // visible would then come from the look-and-feel.
    skin->draws = true;
    Current_Skin current(skin, 5);
    juce::Component section;
    section.getProperties().set(keys::section, true);
    // The leading star marks unsaved or changed state within the text. The look-and-feel has to
    // cut it off and pass it on as the dirty flag.
    juce::Label title("", "*Filter");
    title.getProperties().set(keys::section_title, true);
    title.setColour(juce::Label::backgroundColourId, Colour(0xffff0000));
    title.setBounds(0, 0, 100, 20);
    section.addAndMakeVisible(title);
    auto image = paint(title);
    ASSERT_EQ(skin->titles.size(), 1u);
    EXPECT_EQ(skin->titles[0].first, "Filter");
    EXPECT_TRUE(skin->titles[0].second);
    EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0); // the label's background is not painted

    // An ordinary label draws its own background.
    juce::Label other("", "Filter");
    other.setColour(juce::Label::backgroundColourId, Colour(0xffff0000));
    other.setBounds(0, 0, 100, 20);
    EXPECT_EQ(hex(paint(other).getPixelAt(1, 10)), "FFFF0000");
    // Still one entry: a label without the section title key is not offered to the skin.
    EXPECT_EQ(skin->titles.size(), 1u);
}

TEST_F(LookAndFeel, ComboBoxFontAlertsAndOptionButtons)
{
    juce::ComboBox combo;
    combo.setBounds(0, 0, 120, 30);
    EXPECT_FLOAT_EQ(laf.getComboBoxFont(combo).getHeight(), 14.0f);
    combo.getProperties().set(keys::font_size, 12);
    // The stored size is not used as it is: 12 gives a font height of 10.
    EXPECT_FLOAT_EQ(laf.getComboBoxFont(combo).getHeight(), 10.0f);

    // createAlertWindow returns a raw pointer that the caller owns, hence the unique_ptr. The
    // third button text is empty, and the count of 2 asks for two buttons.
    std::unique_ptr<juce::AlertWindow> alert(laf.createAlertWindow(
        "Title", "Message", "OK", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2, nullptr));
    int buttons = 0;
    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child))
        {
            ++buttons;
            EXPECT_EQ(hex(b->findColour(juce::TextButton::buttonColourId)), "FF505050");
        }
    // Without this count the colour check in the loop would also pass for a window with no buttons
    // at all.
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(laf.getAlertWindowButtonHeight(), 32);
    EXPECT_FLOAT_EQ(laf.getAlertWindowMessageFont().getHeight(), 25.0f);

    juce::TextButton option;
    // A static call on a button that the fixture's look-and-feel was never attached to, with null
    // for the other argument: one button alone is accepted.
    nep_gui::TonvaneLookAndFeel::set_option_button_laf(nullptr, &option);
    EXPECT_EQ(hex(option.findColour(juce::TextButton::buttonOnColourId)), "FFFFFFFF");
    EXPECT_EQ(hex(option.findColour(juce::TextButton::buttonColourId)), "FF202020");
    EXPECT_EQ(hex(option.findColour(juce::TextButton::textColourOnId)), "FF000000");
    EXPECT_EQ(hex(option.findColour(juce::TextButton::textColourOffId)), "FFFFFFFF");
}

TEST_F(LookAndFeel, ToggleTickBoxFillsTheButton)
{
    juce::ToggleButton toggle;
    toggle.setBounds(0, 0, 30, 40);
    // The tick is drawn only in the on state, so the state is set first, without telling any
    // listeners.
    toggle.setToggleState(true, juce::dontSendNotification);
    // The box takes its colour from the text button's colour id, while the tick uses the toggle
    // button's own.
    toggle.setColour(juce::TextButton::buttonColourId, Colour(0xff0000ff));
    toggle.setColour(juce::ToggleButton::tickColourId, Colour(0xffffffff));
    auto image = paint(toggle);
    // Box 26 x 26 at (4, 7), the tick 2 px inside it.
    EXPECT_EQ(image.getPixelAt(5, 20).getBlue(), 0xff);
    EXPECT_EQ(hex(image.getPixelAt(15, 20)), "FFFFFFFF");
    // The box is centred vertically: (40 - 26) / 2 = 7 rows stay free above it, so row 3 must be
    // clear.
    EXPECT_EQ(image.getPixelAt(15, 3).getAlpha(), 0);
}

TEST_F(LookAndFeel, EmbeddedTypefaceAnswersEveryDefaultSansSerifFont)
{
    const juce::Font plain(14.0f);
    auto first = laf.getTypefaceForFont(plain);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "DejaVu Sans");
    nep_gui::TonvaneLookAndFeel second_laf;
    // Both the size and the look-and-feel object differ, yet the same typeface object comes back:
    // it is shared and independent of the font height.
    EXPECT_EQ(second_laf.getTypefaceForFont(juce::Font(30.0f)).get(), first.get());

    const juce::Font named("Some Other Face", 14.0f, juce::Font::plain);
    auto a = laf.getTypefaceForFont(named);
    auto b = laf.getTypefaceForFont(named);
    // The direct calls go past JUCE's own typeface cache, so a named font gets a new object each
    // time. Both results are kept alive here, as a freed address could be used again and make the
    // pointers equal.
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a.get(), first.get());
}

TEST_F(LookAndFeel, ProgressBarFillsOrShowsStripes)
{
    auto draw = [this](double progress) {
        // JUCE's progress bar keeps a reference to the value, which is the lambda's parameter and
        // so lives longer than the bar.
        juce::ProgressBar bar(progress);
        bar.setColour(juce::ProgressBar::backgroundColourId, Colour(0xff000000));
        bar.setColour(juce::ProgressBar::foregroundColourId, Colour(0xffff0000));
        juce::Image image(juce::Image::ARGB, 100, 10, true);
        juce::Graphics g(image);
        // Called directly, so the value reaches the drawing code as given, without the bar's timer
        // or a message loop.
        laf.drawProgressBar(g, bar, 100, 10, progress, {});
        int red = 0;
        for (int x = 0; x < 100; ++x)
            red += image.getPixelAt(x, 5).getRed() > 0x80 ? 1 : 0;
        return red;
    };
    // The fill starts at x = 1 and the inner width is 100 - 2 = 98, so half of it is 49 red pixels
    // on row 5.
    EXPECT_EQ(draw(0.5), 49); // (1, 1, 0.5 x 98, 8)
    EXPECT_EQ(draw(0.0), 0);
    // Exactly 1 and below 0 are "unknown": moving stripes, not a full or empty bar.
    for (double unknown : { 1.0, -1.0 })
    {
        const int red = draw(unknown);
        EXPECT_GT(red, 10) << unknown;
        EXPECT_LT(red, 95) << unknown;
    }
}

TEST_F(LookAndFeel, ShortLabelTextOnlyOnTouchForms)
{
    juce::Label label("", "Oscillator Waveform Select");
    label.getProperties().set(keys::short_text, "Wave");
    label.setColour(juce::Label::textColourId, Colour(0xffffffff));
    label.setFont(juce::Font(14.0f));
    label.setBounds(0, 0, 60, 20);
    // Counts the clearly visible pixels of the label as it is at the time of the call. The label
    // is captured by reference, so later changes of its text count.
    auto ink = [this, &label] {
        auto image = paint(label);
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                n += image.getPixelAt(x, y).getAlpha() > 0x80 ? 1 : 0;
        return n;
    };
    const int desktop = ink();
    nep_app::AppState::m_phone = true;
    const int phone = ink();
    // Reset at once, because the flag is static and would otherwise change the form seen by later
    // tests.
    nep_app::AppState::m_phone = false;
    // The phone form draws exactly what a label holding "Wave" draws; the desktop does not.
    label.setText("Wave", juce::dontSendNotification);
    const int wave = ink();
    EXPECT_EQ(phone, wave);
    EXPECT_NE(desktop, wave);
    // Guards against the equality above holding merely because nothing was drawn.
    EXPECT_GT(wave, 0);
}

TEST_F(LookAndFeel, FileRowsShowSizeAndDateInTheRowsTextColour)
{
    // A list on the dark grey that file views are drawn over, with white text.
    juce::TimeSliceThread thread("files");
    juce::DirectoryContentsList contents(nullptr, thread);
    juce::FileListComponent list(contents);
    list.setColour(juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::white);
    const auto background = juce::Colours::darkgrey;
    auto draw = [&](bool is_directory) {
        juce::Image image(juce::Image::ARGB, 600, 20, true);
        juce::Graphics g(image);
        // An opaque background is needed because the count compares brightness. Text as dark as
        // the background would not be counted, which is how a wrong text colour shows up.
        g.fillAll(background);
        // The size and date texts are passed for folders as well, so leaving them out is the
        // look-and-feel's decision.
        laf.drawFileBrowserRow(g, 600, 20, {}, "A Pad.xml", nullptr, "2.7 KB", "17 Dec 2026 04:39",
                               is_directory, false, 0, list);
        // Pixels that differ clearly from the background in the size and date columns.
        int marks = 0;
        // The scan starts right of the file name, so the name adds no marks and a folder row can
        // reach exactly 0.
        for (int x = 420; x < 592; ++x)
            for (int y = 0; y < 20; ++y)
                marks += image.getPixelAt(x, y).getBrightness() > background.getBrightness() + 0.25f ? 1 : 0;
        return marks;
    };
    EXPECT_GT(draw(false), 20);
    EXPECT_EQ(draw(true), 0); // a folder has neither
}
