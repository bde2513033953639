// Text button colours, option cycling, modifier texts and the shared pulse; the indicator.
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/Indicator.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MyTextButton;

namespace
{
// The tests read the off colour through this, since both set_colour and the pulse write their
// result to it.
juce::Colour off_colour(const MyTextButton& b)
{
    return b.findColour(juce::TextButton::buttonColourId);
}

/** Every pulse test starts from the same shared state. */
struct Pulse_Reset
{
    // The pulse value and its direction are static, so a phase left by one test would change the
    // numbers in the next. The tests create this object before their buttons.
    Pulse_Reset()
    {
        MyTextButton::m_pulse_val = 0.0f;
        MyTextButton::m_pulse_inc = false;
    }
    // Locals are destroyed in reverse order, so the buttons are gone by the time this runs. A
    // button that stayed in the static list would be a dangling pointer for later tests.
    ~Pulse_Reset() { EXPECT_TRUE(MyTextButton::m_timer_callbacks.isEmpty()); }
};
} // namespace

TEST(TextButtonColour, OffIsFiveNinthsAndTextContrasts)
{
    MyTextButton b("b", nullptr);
    b.set_colour(juce::Colour(255, 0, 0));
    // 255 * 5 / 9 = 141.7, cut to 141. The on colour keeps the full 255.
    EXPECT_EQ(off_colour(b), juce::Colour(141, 0, 0));
    EXPECT_EQ(b.findColour(juce::TextButton::buttonOnColourId), juce::Colour(255, 0, 0));
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOnId), juce::Colours::white);
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOffId), juce::Colours::white);

    b.set_colour(juce::Colour(255, 255, 0)); // off (141, 141, 0): luma 0.5 is not above it
    // Text contrast is worked out separately for the two states, so one button can have black text
    // when on and white text when off.
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOnId), juce::Colours::black);
    EXPECT_EQ(b.findColour(juce::TextButton::textColourOffId), juce::Colours::white);
}

TEST(TextButtonOptions, ClicksCycleAndReportTheNewIndex)
{
    MyTextButton b("b", nullptr);
    std::vector<int> reported;
    bool enabled = true;
    const juce::StringArray three{ "Low", "Mid", "High" };
    // The last function is asked before a click may advance the index. It captures the local flag
    // by reference, so the test can block the cycle later without setting the options again.
    b.set_options(
        three, [&](int i) { reported.push_back(i); }, false, [&](bool) { return enabled; });
    EXPECT_EQ(b.getButtonText(), "Low");

    juce::StringArray shown;
    for (int i = 0; i < 3; ++i)
    {
        // triggerClick posts a message and returns at once, so the text doesn't change until the
        // queue has been drained.
        b.triggerClick();
        tonvane_test::drain_messages();
        shown.add(b.getButtonText());
    }
    // The index starts at 0 and moves before it is reported: Low goes to Mid with index 1, and
    // High wraps round to Low with index 0.
    EXPECT_EQ(shown.joinIntoString(","), "Mid,High,Low");
    EXPECT_EQ(reported, (std::vector<int>{ 1, 2, 0 }));

    b.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(b.option_index, 1);
    enabled = false; // the enable test stops the cycle
    b.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(b.option_index, 1);
    EXPECT_EQ(b.getButtonText(), "Mid");

    // Calling set_options again with an equal list must not throw away the user's choice, even
    // though the callbacks are replaced with empty ones.
    b.set_options(three, {}, false, {}); // the same options keep the index
    EXPECT_EQ(b.option_index, 1);
    // A different list makes the old index meaningless, so it goes back to 0 and the button shows
    // the first entry.
    b.set_options({ "A", "B" }, {}, false, {});
    EXPECT_EQ(b.option_index, 0);
    EXPECT_EQ(b.getButtonText(), "A");
}

// For shift with command the texts are tried in the order shift_command_text, shift_text,
// command_text, and the first one that isn't empty wins. The texts are filled in from last to
// first, so each step overrides the one before.
TEST(TextButtonModifiers, CommandTextStandsInForShiftCommand)
{
    MyTextButton b("b", nullptr);
    b.command_text = "Cmd";
    const juce::ModifierKeys shift_cmd(juce::ModifierKeys::shiftModifier |
                                       juce::ModifierKeys::commandModifier);
    EXPECT_EQ(b.modifier_text(shift_cmd), "Cmd");
    EXPECT_EQ(b.modifier_text(juce::ModifierKeys(juce::ModifierKeys::shiftModifier)), "");
    b.shift_text = "Shift";
    EXPECT_EQ(b.modifier_text(shift_cmd), "Shift");
    b.shift_command_text = "Both";
    EXPECT_EQ(b.modifier_text(shift_cmd), "Both");
}

TEST(TextButtonPulse, AlphaFollowsLevelAndSharedValue)
{
    struct Case
    {
        float level, value;
        int alpha;
    };
    // Alpha is level * value * 255, rounded and capped: 0.5 * 1.0 * 255 = 127.5 becomes 128, 0.8 *
    // 0.5 * 255 is 102, and the product 1.5 is held at 255.
    for (const auto& c : { Case{ 0.8f, 1.0f, 204 }, Case{ 0.5f, 1.0f, 128 }, Case{ 0.8f, 0.0f, 0 },
                           Case{ 1.0f, 1.5f, 255 }, Case{ 0.8f, 0.5f, 102 } })
        EXPECT_EQ(MyTextButton::pulse_alpha(c.level, c.value), c.alpha) << c.level << " x " << c.value;
}

TEST(TextButtonPulse, TheTimerPassesToTheNextButtonAndKeepsThePhase)
{
    Pulse_Reset reset;
    MyTextButton a("a", nullptr), b("b", nullptr);
    a.pulse(true, juce::Colours::red, 0.8f);
    b.pulse(true, juce::Colours::blue, 0.8f);
    // One pulsing button runs the timer for all of them, and the first to start takes that role.
    // The second just joins the list and follows the shared value.
    EXPECT_TRUE(a.pulse_master);
    EXPECT_FALSE(b.pulse_master);
    EXPECT_TRUE(MyTextButton::m_pulse_inc);

    // Steps are made by hand so that the phase doesn't depend on real time: three rises of 0.1
    // from 0 give 0.3.
    for (int i = 0; i < 3; ++i)
        MyTextButton::pulse_step();
    const float phase = MyTextButton::m_pulse_val;
    EXPECT_NEAR(phase, 0.3f, 1e-6);

    // Stopping the button that owns the timer must pass the role on, or the other button would
    // freeze. The phase is kept so that the remaining pulse doesn't jump.
    a.pulse(false, juce::Colours::transparentBlack, 0.8f);
    EXPECT_TRUE(b.pulse_master);
    EXPECT_TRUE(b.isTimerRunning(MyTextButton::pulse_timer));
    EXPECT_FALSE(a.isTimerRunning(MyTextButton::pulse_timer));
    EXPECT_EQ(MyTextButton::m_timer_callbacks.size(), 1);
    EXPECT_NEAR(MyTextButton::m_pulse_val, phase, 1e-6);

    // Rising by 0.1 to the top, then falling by 0.35 to the bottom.
    for (int i = 0; i < 7; ++i)
        MyTextButton::pulse_step();
    EXPECT_FLOAT_EQ(MyTextButton::m_pulse_val, 1.0f);
    // At the top of the pulse the alpha is 0.8 * 1.0 * 255 = 204.
    EXPECT_EQ(off_colour(b), juce::Colours::blue.withAlpha((juce::uint8) 204));
    MyTextButton::pulse_step();
    EXPECT_NEAR(MyTextButton::m_pulse_val, 0.65f, 1e-6);
    // A stop colour other than transparent black becomes the off colour as given, with no
    // darkening.
    b.pulse(false, juce::Colour(1, 2, 3), 0.8f);
    EXPECT_EQ(off_colour(b), juce::Colour(1, 2, 3));
}

TEST(TextButtonPulse, StoppingWithTransparentBlackRestoresFiveSevenths)
{
    Pulse_Reset reset;
    MyTextButton b("b", nullptr);
    b.set_colour(juce::Colour(255, 0, 0));
    b.pulse(true, juce::Colours::white, 0.8f);
    b.pulse(false, juce::Colours::transparentBlack, 0.8f);
    // 255 * 5 / 7 = 182.1, cut to 182. This differs from the 141 that set_colour gives the same
    // button, so the two factors must not be merged.
    EXPECT_EQ(off_colour(b), juce::Colour(182, 0, 0));
}

TEST(TextButtonPulse, ADestroyedButtonLeavesTheListAndHandsOnTheTimer)
{
    Pulse_Reset reset;
    // Held by pointer so that it can be destroyed in the middle of a pulse, while it still owns
    // the timer.
    auto first = std::make_unique<MyTextButton>("a", nullptr);
    MyTextButton second("b", nullptr);
    first->pulse(true, juce::Colours::red, 0.8f);
    second.pulse(true, juce::Colours::red, 0.8f);
    first.reset();
    EXPECT_EQ(MyTextButton::m_timer_callbacks.size(), 1);
    EXPECT_EQ(MyTextButton::m_timer_callbacks[0], &second);
    EXPECT_TRUE(second.pulse_master);
    MyTextButton::pulse_step(); // touches only live buttons
    second.pulse(false, juce::Colours::transparentBlack, 0.8f);
    // Once the last button stops, no timer owner may remain; the next pulse has to choose a new
    // one.
    EXPECT_FALSE(MyTextButton::m_master_timer);
}

TEST(Indicator, LightsFromAnyThreadAndGoesDarkWhenItsTimerRuns)
{
    juce::Component parent;
    nep_gui::Indicator light;
    parent.addAndMakeVisible(light);
    light.setBounds(0, 0, 8, 8);
    // Joining the thread first means flash has finished before the state is read. The light counts
    // as on before any message has been handled; the repaint may follow later.
    std::thread([&] { light.flash(); }).join();
    EXPECT_TRUE(light.is_on());
    tonvane_test::drain_messages();

    juce::Image image(juce::Image::ARGB, 8, 8, true);
    {
        // The graphics context has its own scope so that drawing is complete before the pixel is
        // read.
        juce::Graphics g(image);
        light.paint(g);
    }
    EXPECT_EQ(image.getPixelAt(4, 4), juce::Colours::green);

    // Called directly to avoid waiting for real time to pass.
    light.timerCallback(); // what the 150 ms timer does after the last message
    EXPECT_FALSE(light.is_on());
    juce::Image dark(juce::Image::ARGB, 8, 8, true);
    {
        juce::Graphics g(dark);
        light.paint(g);
    }
    EXPECT_EQ(dark.getPixelAt(4, 4), juce::Colours::darkgrey);

    light.setVisible(false); // hidden: no flash
    light.flash();
    EXPECT_FALSE(light.is_on());
    parent.removeChildComponent(&light);
}

TEST(TextButtonAssignment, ModeZeroReportsCancelAndTheButtonDoesNotClick)
{
    // Records reports as "mode/state"; the list isn't cleared between the two modes, so the second
    // check sees both in order.
    struct Target : nep_app::Mapping_Interface
    {
        bool control_selected(juce::Component*, MappingMode mode, int state, int) override
        {
            calls.add(juce::String((int) mode) + "/" + juce::String(state));
            return true;
        }
        juce::StringArray calls;
    } t;
    MyTextButton b("b", nullptr);
    b.setBounds(0, 0, 60, 20);
    int clicks = 0;
    b.onClick = [&] { ++clicks; };
    b.set_mapping_target(&t, nep_app::Mapping_Interface::mapping_assign, false);
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), { 5, 5 },
                             juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0, &b, &b,
                             juce::Time(), { 5, 5 }, juce::Time(), 1, false);
    b.mouseDown(e);
    b.mouseUp(e.withNewPosition(juce::Point<float>(5, 5)));
    // A click could still be waiting in the message queue, so the queue is drained before the
    // count is trusted to be 0.
    tonvane_test::drain_messages();
    EXPECT_EQ(t.calls.joinIntoString(","), "-1/0");
    EXPECT_EQ(clicks, 0);

    b.set_mapping_target(&t, nep_app::Mapping_Interface::mapping_randomise, false);
    b.mouseDown(e);
    // In this mode the press selects the button instead of cancelling: the state is reported as 1
    // and the button remembers that it is selected.
    EXPECT_EQ(t.calls.joinIntoString(","), "-1/0,1/1");
    EXPECT_TRUE(b.mapping_target_selected);
}
