// Label modifier texts, colour rules, press consumption and the drag threshold.
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/WidgetColours.h"

#include <gtest/gtest.h>

using nep_gui::MyLabel;

namespace
{
// Single-key flag sets. Combinations are built with withFlags, which returns a new set and leaves
// these constants as they are.
const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);
const juce::ModifierKeys cmd(juce::ModifierKeys::commandModifier);

// Builds an event by hand so that mouse handlers can be called directly, with no window or real
// pointer. The same component is passed as target and originator, so p and down are both in its
// own coordinates.
juce::MouseEvent mouse_at(juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods,
                          juce::Point<float> down)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0, 0, 0, 0, &c,
                            &c, juce::Time(), down, juce::Time(), 1, false);
}

// Turns the callbacks into lists of label texts, so one string comparison checks both how many
// arrived and what they carried.
struct Recording : MyLabel::Listener
{
    void label_clicked(MyLabel*, const juce::String& t, int, bool dbl) override
    {
        // A double click is marked with "*2", so it could not pass for the plain "Base" that a
        // single click records.
        clicks.add(t + (dbl ? "*2" : ""));
    }
    void label_released(MyLabel*, const juce::String& t, bool) override { releases.add(t); }
    juce::StringArray clicks, releases;
};
} // namespace

TEST(LabelColours, LumaRuleAndFixedFactors)
{
    struct Case
    {
        juce::Colour background;
        juce::Colour text;
    };
    // The two greys bracket the threshold: 128 / 255 = 0.502 gives black text and 127 / 255 =
    // 0.498 gives white. Because a grey has equal channels, its luma doesn't depend on how the
    // channels are weighted.
    const Case cases[] = {
        { juce::Colour(255, 255, 0), juce::Colours::black },   // yellow
        { juce::Colour(0, 0, 255), juce::Colours::white },     // blue
        { juce::Colour(128, 128, 128), juce::Colours::black }, // mid grey: 0.502
        { juce::Colour(127, 127, 127), juce::Colours::white },
        { juce::Colour(255, 0, 0), juce::Colours::white }, // red: 0.299
    };
    for (const auto& c : cases)
        EXPECT_EQ(nep_gui::contrasting_text_colour(c.background), c.text) << c.background.toString();

    // Brighter by 0.3: 255 - (255 - channel) / 1.3, truncated.
    const auto b = juce::Colour(100, 0, 200).brighter(nep_gui::hover_brighten);
    EXPECT_EQ(b.getRed(), 135);  // 255 - 155 / 1.3 = 135.8
    EXPECT_EQ(b.getGreen(), 58); // 255 - 196.15
    EXPECT_EQ(b.getBlue(), 212); // 255 - 42.3
    // Darkened by 0.2: channel / 1.2, truncated; alpha kept.
    const auto d = nep_gui::darken_by(juce::Colour((juce::uint8) 200, 100, 50, (juce::uint8) 0x80), 0.2f);
    // The quotients are 166.7, 83.3 and 41.7. Rounding would give 167 and 42, so the exact match
    // fixes truncation as the rule.
    EXPECT_EQ(d, juce::Colour((juce::uint8) 166, 83, 41, (juce::uint8) 0x80));
}

TEST(LabelModifierTexts, FirstHeldRuleWithATextWins)
{
    MyLabel l("l", "Base", false, nullptr);
    l.modifier_texts[MyLabel::shift] = "Shift";
    l.modifier_texts[MyLabel::alt] = "Alt";
    // Yellow and blue need opposite text colours, black and white, so a text colour left over from
    // the other state would fail the checks below.
    l.modifier_colours[MyLabel::shift] = juce::Colour(255, 255, 0);
    l.normal_colours[0] = juce::Colour(0, 0, 255);

    struct Case
    {
        juce::ModifierKeys mods;
        const char* text;
    };
    // Just shift and alt have texts here. Shift with alt must therefore choose between the two and
    // takes shift, while command, having no text, neither hides the alt text nor replaces the base
    // text.
    const Case cases[] = {
        { shift.withFlags(juce::ModifierKeys::altModifier), "Shift" },
        { alt.withFlags(juce::ModifierKeys::commandModifier), "Alt" },
        { cmd, "Base" },
        { juce::ModifierKeys(), "Base" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(l.get_text(c.mods, false), c.text) << c.mods.getRawFlags();

    // Passing true also applies the matching background and text colours to the label, which the
    // colour checks after it rely on. The shift state comes first so that the release has
    // something to undo.
    EXPECT_EQ(l.get_text(shift, true), "Shift");
    EXPECT_EQ(l.findColour(juce::Label::backgroundColourId), juce::Colour(255, 255, 0));
    EXPECT_EQ(l.findColour(juce::Label::textColourId), juce::Colours::black);
    EXPECT_EQ(l.get_text({}, true), "Base"); // released: base text and normal colour
    EXPECT_EQ(l.findColour(juce::Label::backgroundColourId), juce::Colour(0, 0, 255));
    EXPECT_EQ(l.findColour(juce::Label::textColourId), juce::Colours::white);
}

TEST(LabelModifierTexts, OnlyTheThreeKeyTextCountsAsNone)
{
    MyLabel l("l", "Base", false, nullptr);
    l.modifier_texts[MyLabel::shift_alt_command] = "All";
    EXPECT_FALSE(l.has_modifier_texts());
    const auto all = shift.withFlags(juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    EXPECT_EQ(l.get_text(all, false), "All");
    // get_text works out a text for the given keys, whereas getText reads what the label displays.
    // The two differ here: the three-key text can be asked for, but a key change leaves the
    // display alone.
    l.modifierKeysChanged(all);
    EXPECT_EQ(l.getText(), "Base"); // never shown on key changes
}

TEST(LabelModifierTexts, ADisabledLabelShowsItsBaseTextAndKeepsItsColours)
{
    juce::Component parent;
    MyLabel l("l", "Base", false, nullptr);
    parent.addAndMakeVisible(l);
    l.modifier_texts[MyLabel::shift] = "Shift";
    l.setColour(juce::Label::backgroundColourId, juce::Colours::red);
    // JUCE counts a component as disabled when its parent is, so the label's own enabled flag
    // needs no change.
    parent.setEnabled(false);
    // True would normally apply colours as well. The red set by hand must survive, which shows
    // that a disabled label skips the colour step too.
    EXPECT_EQ(l.get_text(shift, true), "Base");
    EXPECT_EQ(l.findColour(juce::Label::backgroundColourId), juce::Colours::red);
    parent.removeChildComponent(&l);
}

TEST(LabelPress, AConsumedPressReportsNothing)
{
    Recording r;
    MyLabel l("l", "Base", false, &r);
    l.setBounds(0, 0, 50, 20);
    // Editing on a single click is switched on so that a press which got through could open the
    // editor; the isBeingEdited check depends on this.
    l.setEditable(true, false);
    // Returning true consumes the press. The release that follows must then stay silent as well,
    // or a listener would hear a release without its click.
    l.press_callback = [](juce::Point<float>) { return true; };
    l.mouseDown(mouse_at(l, { 5, 5 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), { 5, 5 }));
    l.mouseUp(mouse_at(l, { 5, 5 }, {}, { 5, 5 }));
    EXPECT_TRUE(r.clicks.isEmpty());
    EXPECT_TRUE(r.releases.isEmpty());
    EXPECT_FALSE(l.isBeingEdited());

    // The same press and release are sent again without the callback. Now one click and one
    // release arrive, which proves that the empty lists above were the callback's doing.
    l.press_callback = nullptr;
    l.mouseDown(mouse_at(l, { 5, 5 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), { 5, 5 }));
    l.mouseUp(mouse_at(l, { 5, 5 }, {}, { 5, 5 }));
    EXPECT_EQ(r.clicks.joinIntoString(","), "Base");
    EXPECT_EQ(r.releases.joinIntoString(","), "Base");
}

TEST(LabelPress, DragAndDropStartsBeyondTenPixels)
{
    struct Case
    {
        juce::Point<float> to;
        bool starts;
    };
    // Distances are measured from (5, 5) along one axis, in either direction. A move to 15 is 10
    // pixels and doesn't start a drag, 16 is 11 and does, and 15.9 counts as 10 because the
    // fraction is dropped.
    const Case cases[] = {
        { { 15, 5 }, false }, { { 16, 5 }, true },     { { 5, -5 }, false },
        { { 5, -6 }, true },  { { 15.9f, 5 }, false }, // whole pixels only
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyLabel::drag_exceeds({ 5, 5 }, c.to), c.starts) << c.to.toString();
}

TEST(LabelPress, ALowLabelLiftsItsContainerWhileEditing)
{
    juce::Component container;
    container.setBounds(0, 0, 400, 600);
    MyLabel l("l", "Base", false, nullptr);
    container.addAndMakeVisible(l);
    l.setBounds(0, 280, 100, 20); // bottom at 300
    l.lift_container = &container;
    l.lift_parent = &container;
    // Both editor hooks are called by hand with a null editor, so they must work without looking
    // into it.
    l.editorShown(nullptr);
    // With the container at -100, the label's bottom edge goes from 300 to 200 as seen from
    // outside the container.
    EXPECT_EQ(container.getY(), -100);
    l.editorAboutToBeHidden(nullptr);
    EXPECT_EQ(container.getY(), 0);
    // The stored offset must return to zero along with the position, or the next edit would start
    // from a lift that is no longer there.
    EXPECT_EQ(l.lift_offset, 0);
    container.removeChildComponent(&l);
}
