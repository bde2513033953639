// The slider's value-box texts and typed text for every display kind, worked by hand, and its
// spring-back.
#include "gui/widgets/MySlider.h"
#include "gui/widgets/NoteSlider.h"

#include <gtest/gtest.h>

#include <functional>

using nep_gui::MySlider;
using nep_midi::Parameter;
namespace Kind = nep_gui::Display_Kind;

namespace
{
// A display_min and display_max of -1 go with the cases that have no parameter; their loop doesn't
// copy the limits to the slider.
struct Text_Case
{
    int kind;
    int display_min, display_max;
    double value;
    const char* text;
};

// Returns the parameter by value. The tests hand its address to set_param, so they keep it in a
// local declared before the slider, which then outlives the slider.
Parameter range_param(int lo, int hi)
{
    Parameter p("/osc1/level");
    p.min = lo;
    p.max = hi;
    return p;
}
} // namespace

TEST(MySliderText, EveryDisplayKindWritesTheWorkedValues)
{
    auto p = range_param(0, 1024);
    // With a parameter, the value is first scaled from the parameter's range to the display range
    // and then given its decimal point: 512 of 1024 becomes 500 of 1000, which reads 50.0 in
    // tenths and 5.00 in hundredths.
    const Text_Case bound[] = {
        { Kind::tenths, 0, 1000, 512, "50.0" },
        { Kind::tenths, 0, 1000, 1024, "100.0" },
        { Kind::tenths, 0, 1000, 1025, "0.0" }, // outside the parameter's range
        { Kind::hundredths, 0, 1000, 512, "5.00" },
    };
    for (const auto& c : bound)
    {
        MySlider s("s");
        // Wider than the parameter's 0 to 1024, so 1025 is a value this slider can hold and it is
        // the parameter's range that turns it into 0.0.
        s.setRange(-2000, 2000, 1);
        s.set_param(&p);
        s.display_kind = c.kind;
        s.display_min = c.display_min;
        s.display_max = c.display_max;
        EXPECT_EQ(s.getTextFromValue(c.value), c.text) << c.kind << " " << c.value;
    }

    // Without a parameter the number is used unscaled. For -5 in tenths the whole part is 0, so
    // the sign has to be written separately to get -0.5. The msb kind shows value / 128 with two
    // truncated decimals: 8256 is 64 * 128 + 64 and reads 64.50, and 129 leaves 1 / 128 = 0.0078,
    // which reads 1.00 where rounding would give 1.01.
    const Text_Case unbound[] = {
        { Kind::tenths, -1, -1, -5, "-0.5" },      { Kind::tenths, -1, -1, -15, "-1.5" },
        { Kind::tenths, -1, -1, 7, "0.7" },        { Kind::tenths, -1, -1, 125, "12.5" },
        { Kind::tenths, -1, -1, -125, "-12.5" },   { Kind::split_rev, -1, -1, 30, "70 : 30" },
        { Kind::split, -1, -1, 30, "30 : 70" },    { Kind::reversed, -1, -1, 30, "70" },
        { Kind::hundredths, -1, -1, 125, "1.25" }, { Kind::msb, -1, -1, 8256, "64.50" },
        { Kind::msb, -1, -1, 8201, "64.07" },      { Kind::msb, -1, -1, 8192, "64.00" },
        { Kind::msb, -1, -1, 8200, "64.06" },      { Kind::msb, -1, -1, 129, "1.00" },
    };
    for (const auto& c : unbound)
    {
        MySlider s("s");
        s.setRange(c.kind == Kind::msb ? 0 : -200, c.kind == Kind::msb ? 16383 : 100, 1);
        s.display_kind = c.kind;
        EXPECT_EQ(s.getTextFromValue(c.value), c.text) << c.kind << " " << c.value;
    }
}

// display_kind is left at its initial value throughout, so the form is chosen from the parameter's
// fields or, for the last slider, from msb_display.
TEST(MySliderText, AutomaticKindUsesTheMsbFormFor14BitNrpnParameters)
{
    Parameter p = range_param(0, 16383);
    p.nrpn = 3;
    p.fourteen_bit = true;
    p.fourteen_bit_default = true;
    MySlider s("s");
    s.setRange(0, 16383, 1);
    s.set_param(&p);
    EXPECT_EQ(s.getTextFromValue(8256), "64.50");
    // Typed text goes back through the same form: 64 * 128 = 8192.
    EXPECT_DOUBLE_EQ(s.getValueFromText("64"), 8192.0);

    // The slider reads the parameter through its pointer when it makes the text, so a field
    // changed after set_param takes effect with no second call.
    p.fourteen_bit_default = false; // default not in MSB units: the plain number
    EXPECT_EQ(s.getTextFromValue(8256), "8256");
    p.control_type = 4;
    EXPECT_EQ(s.getTextFromValue(8256), "8256");

    MySlider plain("plain");
    plain.setRange(0, 127, 1);
    // The flag works with no parameter set and whatever the slider's range: 8201 is 64 * 128 + 9,
    // and 9 / 128 = 0.0703 is cut to .07.
    plain.msb_display = true;
    EXPECT_EQ(plain.getTextFromValue(8201), "64.07");
}

TEST(MySliderText, PercentComesBeforeTheSuffixAndNamesReadNA)
{
    auto p = range_param(0, 100);
    // This flag adds the percent sign. The parts are joined in a fixed order: number or name,
    // percent sign, suffix.
    p.display_flag = true;
    p.suffix = " dB";
    MySlider s("s");
    s.setRange(0, 100, 1);
    s.set_param(&p);
    EXPECT_EQ(s.getTextFromValue(40), "40% dB");

    // The value is a zero-based index into the names. Index 3 is one past the end and reads N/A, a
    // negative index gives an empty name, and the percent sign and suffix are added in both cases.
    s.value_names = juce::StringArray("Saw", "Square", "Sine");
    EXPECT_EQ(s.getTextFromValue(1), "Square% dB");
    EXPECT_EQ(s.getTextFromValue(3), "N/A% dB");
    EXPECT_EQ(s.getTextFromValue(-1), "% dB");
}

TEST(MySliderText, TypedTextGoesBackThroughEachKind)
{
    auto p = range_param(0, 1024);
    struct Case
    {
        int kind;
        int display_max;
        const char* typed;
        double value;
    };
    // The inverse of the text rules. With a display maximum of 1000, "50" is 500 tenths, half the
    // range, and so 512 of 1024. "150" would be 1500, above the maximum, and gives 0. Without a
    // parameter "12.5" is simply 125 tenths, and reversed gives 100 - 30 = 70.
    const Case cases[] = {
        { Kind::msb, -1, "64", 8192 },         { Kind::tenths, -1, "12.5", 125 },
        { Kind::tenths, 1000, "50", 512 },     { Kind::tenths, 1000, "150", 0 }, // outside the display range
        { Kind::hundredths, -1, "1.25", 125 }, { Kind::reversed, -1, "30", 70 },
        { Kind::split, -1, "30", 30 },
    };
    for (const auto& c : cases)
    {
        MySlider s("s");
        // The range ends at 100 although the msb case expects 8192, so getValueFromText must
        // return its result without limiting it to the slider's range.
        s.setRange(0, 100, 1);
        s.display_kind = c.kind;
        // A display_max of -1 marks a case without a parameter; the others need both the parameter
        // and the display limits for scaling.
        if (c.display_max != -1)
        {
            s.set_param(&p);
            s.display_min = 0;
            s.display_max = c.display_max;
        }
        EXPECT_NEAR(s.getValueFromText(c.typed), c.value, 1e-9) << c.kind << " " << c.typed;
    }
}

TEST(MySlider, ResetOnReleaseSpringsBackAndKeepsTheReleasedValue)
{
    MySlider s("s");
    s.setRange(0, 127, 1);
    s.setSliderStyle(juce::Slider::LinearHorizontal);
    s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    s.setBounds(0, 0, 128, 20);
    s.reset_on_release = true;
    int heard = 0;
    s.onValueChange = [&] { ++heard; };

    // Set silently so that the listener count is still zero when the button goes up, and the one
    // change heard can come from nothing but the spring-back.
    s.setValue(90, juce::dontSendNotification); // where a drag ended
    const juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), { 90, 10 }, {}, 1.0f, 0, 0,
                              0, 0, &s, &s, juce::Time(), { 90, 10 }, juce::Time(), 1, false);
    s.mouseUp(up);
    // The released value has to be stored before the slider returns to 0, since afterwards
    // getValue can no longer supply it.
    EXPECT_EQ(s.released_value, 90);
    EXPECT_EQ((int) s.getValue(), 0);
    EXPECT_EQ(heard, 1); // the spring-back is an ordinary change
}

TEST(NoteSlider, NotesReadAsNameAndOctave)
{
    struct Case
    {
        int note, offset;
        const char* text;
    };
    // The octave is the note divided by 12, rounded down, minus 2: 60 gives 5 - 2 = 3, and 127 is
    // 10 * 12 + 7, hence G8. Plain integer division rounds towards zero, so notes below 0 need
    // care: -2 belongs to octave -1 - 2 = -3 with remainder 10, A#. Note -1 stands apart and reads
    // as empty, and the offset adds whole octaves.
    const Case cases[] = {
        { -1, 0, "" },   { 0, 0, "C-2" },  { 60, 0, "C3" },   { 127, 0, "G8" },
        { 60, 1, "C4" }, { 61, 0, "C#3" }, { -2, 0, "A#-3" }, { -13, 0, "B-4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nep_gui::NoteSlider::note_text(c.note, c.offset), c.text) << c.note;

    nep_gui::NoteSlider s("n");
    s.setRange(-1, 127, 1);
    EXPECT_EQ(s.getTextFromValue(64), "E3");
    EXPECT_DOUBLE_EQ(s.getValueFromText("64"), 64.0);
    // Note names are output only. Typed text is read as a number, and "E3" doesn't begin with one,
    // so it gives 0.
    EXPECT_DOUBLE_EQ(s.getValueFromText("E3"), 0.0);
}

namespace
{
// Writes each report as "mode/state" with the mode as a plain number, so modes without a name in
// the enum can be compared too.
struct Picks : nep_app::Mapping_Interface
{
    bool control_selected(juce::Component*, MappingMode mode, int state, int) override
    {
        calls.add(juce::String((int) mode) + "/" + juce::String(state));
        return true;
    }
    juce::StringArray calls;
};

// Position and press point are the same, so the event carries no drag distance. The tests also use
// it for the release.
juce::MouseEvent left_press(juce::Component& c, juce::Point<float> at)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0, &c, &c,
                            juce::Time(), at, juce::Time(), 1, false);
}
} // namespace

TEST(MySliderAssignment, ModeZeroCancelsAndModeSixPicksOnce)
{
    Picks t;
    MySlider s("s");
    s.setRange(0, 100, 1);
    s.setSliderStyle(juce::Slider::LinearHorizontal);
    s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    s.setBounds(0, 0, 100, 20);
    s.setValue(10, juce::dontSendNotification);

    s.set_mapping_target(&t, nep_app::Mapping_Interface::mapping_assign, false);
    // At x = 80 on a slider 100 pixels wide with a range of 0 to 100, an ordinary press would move
    // the value well away from 10. That makes the unchanged value below a real check.
    s.mouseDown(left_press(s, { 80, 10 }));
    EXPECT_EQ(t.calls.joinIntoString(","), "-1/0");
    EXPECT_EQ((int) s.getValue(), 10); // the press did not move it

    t.calls.clear();
    // The mode is a constant of MySlider and not a member of the interface's enum, hence the cast.
    s.set_mapping_target(&t, (nep_app::Mapping_Interface::MappingMode) MySlider::mode_pick_slider, false);
    s.mouseDown(left_press(s, { 80, 10 }));
    s.mouseUp(left_press(s, { 80, 10 }));
    s.mouseDown(left_press(s, { 80, 10 }));
    s.mouseUp(left_press(s, { 80, 10 }));
    // Two full presses give one report, so the pick stays used up until a target is set again.
    EXPECT_EQ(t.calls.joinIntoString(","), "6/0"); // reported once
    EXPECT_EQ(MySlider::m_p_last_selected, &s);
}

TEST(MySliderAssignment, AComboIsDisabledWhileAMappingTargetIsSet)
{
    Picks t;
    // Declared before the slider so that it is destroyed after the slider and the combo that goes
    // with it.
    juce::Component host;
    MySlider s("s");
    s.setRange(0, 2, 1);
    s.set_has_combo(&host, { "A", "B", "C" }, {}, true, -1, -1, -1);
    ASSERT_NE(s.get_combo(), nullptr);
    s.set_mapping_target(&t, nep_app::Mapping_Interface::mapping_morph, false);
    EXPECT_FALSE(s.get_combo()->isEnabled());
    // A null target ends the mapping, whatever mode comes with it, and must enable the combo
    // again.
    s.set_mapping_target(nullptr, nep_app::Mapping_Interface::mapping_morph, false);
    EXPECT_TRUE(s.get_combo()->isEnabled());

    // The value box text keeps the combo in step.
    s.getTextFromValue(2);
    // The returned text was dropped on purpose: what counts is the side effect of
    // getTextFromValue, which selects the item for value 2.
    EXPECT_EQ(s.get_combo()->getSelectedItemIndex(), 2);
}

TEST(MySlider, ALookAndFeelChangeGivesBackTheParameterColourWhateverChangedItMeanwhile)
{
    // The slider remembers the colour it gave itself; a colour set or removed on it since must
    // not be taken for that one.
    auto p = range_param(0, 127); // no palette: white
    const juce::Colour white = juce::Colours::white;
    using Step = std::function<void(MySlider&)>;
    // The thumb and the fill are changed separately, and one colour is removed outright, because a
    // remembered colour could be compared against any of these states.
    const std::pair<const char*, Step> meddling[] = {
        { "thumb set", [](MySlider& s) { s.setColour(juce::Slider::thumbColourId, juce::Colours::red); } },
        { "fill set", [](MySlider& s) { s.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::red); } },
        { "thumb removed", [](MySlider& s) { s.removeColour(juce::Slider::thumbColourId); } },
    };
    for (const auto& [what, meddle] : meddling)
    {
        MySlider s("s");
        s.set_param(&p);
        // Confirms the starting point before the colours are disturbed; without it, a slider that
        // was never given its colour could confuse the later results.
        ASSERT_EQ(s.findColour(juce::Slider::thumbColourId), white) << what;
        meddle(s);
        s.sendLookAndFeelChange();
        // findColour falls back to the look and feel when a component has no colour of its own.
        // This check shows that the thumb colour was set on the slider again, which matters most
        // after the removal.
        EXPECT_TRUE(s.isColourSpecified(juce::Slider::thumbColourId)) << what;
        EXPECT_EQ(s.findColour(juce::Slider::thumbColourId), white) << what;
        EXPECT_EQ(s.findColour(juce::Slider::rotarySliderFillColourId), white) << what;
    }
}
