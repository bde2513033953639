// Labelled controls: caption placement and colour, the dirty mark from any thread, the ping
// flash, and what the model's push interface reaches.
#include "gui/panels/LabeledControl.h"
#include "gui/main/MainGUI_Base.h"
#include "support/DeridAppStart.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

using nep_gui::LabeledControl;
using nep_gui::LabelMultiCombo;
using nep_gui::LabelSlider;
using Pos = LabeledControl::Pos;

namespace
{
/** A panel of an application whose colour list the captions read. */
class App_Panel : public nep_gui::UIComponent_Base
{
public:
    // Gives a caption a parent through which it can reach the application, which a control
    // standing alone lacks.
    explicit App_Panel(nep_app::AudioApp_Interface* app) : UIComponent_Base(app, "Panel") {}
};

// Renders the component into an image at scale 1, so image and component coordinates match and
// painting can be checked without a window on screen.
juce::Colour pixel(juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f).getPixelAt(x, y);
}
} // namespace

TEST(LabeledControl, CaptionPlacementAndVisibility)
{
    LabelSlider control("Cutoff", false);
    control.setBounds(0, 0, 100, 60);
    // The -1 arguments leave size, font height and colour unspecified. Without a caption the
    // slider takes the full bounds.
    control.set_has_label(false, Pos::top, -1, -1, -1, -1, "");
    EXPECT_FALSE(control.m_label.isVisible());
    EXPECT_EQ(control.m_slider.getBounds(), juce::Rectangle<int>(0, 0, 100, 60));

    control.set_has_label(true, Pos::top, -1, -1, -1, -1, "");
    EXPECT_TRUE(control.m_label.isVisible());
    EXPECT_EQ(control.m_label.getText(), "Cutoff");
    EXPECT_EQ(control.m_label.getFont().getHeight(), 15.0f);
    EXPECT_EQ(control.m_label.findColour(juce::Label::textColourId), juce::Colours::white);
    // The default caption takes 20 pixels at the top, leaving 60 - 20 = 40 for the slider.
    EXPECT_EQ(control.m_label.getBounds(), juce::Rectangle<int>(0, 0, 100, 20));
    EXPECT_EQ(control.m_slider.getBounds(), juce::Rectangle<int>(0, 20, 100, 40));

    // A font height without a size sets both.
    control.set_has_label(true, Pos::top, -1, -1, 12, -1, "");
    EXPECT_EQ((int) control.m_label_size, 12);
    EXPECT_EQ(control.m_font_height, 12);

    // Hiding gives the space back to the slider but keeps `m_has_label`, so showing it again
    // restores the same caption of 12 pixels and leaves 60 - 12 = 48 for the slider.
    control.set_label_visible(false);
    EXPECT_EQ(control.m_slider.getBounds(), juce::Rectangle<int>(0, 0, 100, 60));
    EXPECT_TRUE(control.m_has_label);
    control.set_label_visible(true);
    EXPECT_EQ(control.m_slider.getBounds(), juce::Rectangle<int>(0, 12, 100, 48));

    // The slider style is set before the caption is configured, and the flag is checked after that
    // call.
    control.m_slider.setSliderStyle(juce::Slider::LinearBarVertical);
    control.set_has_label(true, Pos::top, -1, -1, -1, -1, "");
    EXPECT_TRUE(control.m_vertical_caption);
}

TEST(LabeledControl, CaptionColourComesFromTheApplicationsList)
{
    auto app = tonvane_test::start_without_processor(true);
    auto& list = app->get_app_state()->edit_colours().list;
    list = { juce::Colour(0xFF112233), juce::Colour(0xFF445566) };
    App_Panel panel(app.get());
    LabelSlider inside("Level", false);
    panel.addAndMakeVisible(inside);

    inside.set_has_label(true, Pos::top, -1, -1, -1, 1, "");
    EXPECT_EQ(inside.m_label.findColour(juce::Label::textColourId).getARGB(), 0xFF445566u);
    // The list has two entries, so index 3 lies beyond it and the caption falls back to white.
    inside.set_has_label(true, Pos::top, -1, -1, -1, 3, "");
    EXPECT_EQ(inside.m_label.findColour(juce::Label::textColourId), juce::Colours::white);

    // Without a reachable application the colour stays as it was.
    LabelSlider alone("Level", false);
    // Red differs from the white fallback, so an untouched colour can be told from a fallback one.
    alone.m_label.setColour(juce::Label::textColourId, juce::Colours::red);
    alone.set_has_label(true, Pos::top, -1, -1, -1, 1, "");
    EXPECT_EQ(alone.m_label.findColour(juce::Label::textColourId), juce::Colours::red);
}

TEST(LabeledControl, DirtyMarkFromAnotherThreadArrivesAsACommand)
{
    LabelSlider control("Cutoff", false);
    std::thread worker([&] { control.ci_set_dirty(true); });
    // Joining guarantees that the call has finished, yet no message has been dispatched on this
    // thread, so the label must still be unmarked.
    worker.join();
    EXPECT_EQ(control.m_label.findColour(juce::Label::backgroundColourId).getARGB(), 0u);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] {
        return control.m_label.findColour(juce::Label::backgroundColourId).getARGB() == 0x80800080u;
    }));
    // On the message thread the mark changes within the call, so no messages need to run before
    // the check.
    control.ci_set_dirty(false);
    EXPECT_EQ(control.m_label.findColour(juce::Label::backgroundColourId).getARGB(), 0u);
}

TEST(LabeledControl, PingFlashesWhiteAndEndsAfterTenTicks)
{
    LabelSlider control("Cutoff", false);
    control.setBounds(0, 0, 40, 40);
    control.ping();
    EXPECT_TRUE(control.isTimerRunning());
    EXPECT_EQ(pixel(control, 0, 20), juce::Colours::white);
    // Ticks are made by calling the callback directly, and no messages run in this test, so the
    // real timer adds none and the count is exact.
    for (int tick = 0; tick < 4; ++tick)
        control.timerCallback();
    control.ping(); // a second ping restarts at full white
    EXPECT_FLOAT_EQ(control.m_ping_level, 1.0f);
    // Four ticks came before the second ping. Had it not restarted the flash, 4 + 9 = 13 ticks
    // would be past the end of ten; as it is, nine leave it running and the next one stops it.
    for (int tick = 0; tick < 9; ++tick)
        control.timerCallback();
    EXPECT_TRUE(control.isTimerRunning());
    control.timerCallback();
    EXPECT_FALSE(control.isTimerRunning());
    EXPECT_EQ(control.m_ping_level, 0.0f);
    EXPECT_NE(pixel(control, 0, 20), juce::Colours::white);
}

TEST(LabeledControl, TheModelsPushesReachTheInnerWidget)
{
    LabelSlider slider("Cutoff", false);
    slider.m_slider.setRange(-64.5, 63.5, 1.0);
    // Fractional ends come out as whole numbers inside the range: -64.5 gives -64 and 63.5 gives
    // 63.
    EXPECT_EQ(slider.get_min(), -64);
    EXPECT_EQ(slider.get_max(), 63);
    EXPECT_EQ(slider.ci_get_real_control(), &slider.m_slider);
    // The earlier range steps by 1 from -64.5, so it can hold only half values and would turn 10
    // into 10.5. A range starting at 0 holds it exactly.
    slider.m_slider.setRange(0.0, 127.0, 1.0);
    slider.ci_set_value(10, false);
    EXPECT_EQ(slider.m_slider.getValue(), 10.0);
    slider.ci_set_double_click(true, 3.0);
    EXPECT_TRUE(slider.m_slider.isDoubleClickReturnEnabled());

    LabelMultiCombo combo("Wave");
    // An empty combo has no valid index, so its highest one is reported as -1.
    EXPECT_EQ(combo.get_max(), -1);
    // Item ids start at 1 because a combo box reserves id 0 for no selection. The pushed value is
    // a zero-based index, so 1 selects "Square", whose id is 2.
    combo.m_combo.addItemList({ "Saw", "Square" }, 1);
    combo.ci_set_value(1, false);
    EXPECT_EQ(combo.m_combo.getSelectedItemIndex(), 1);
    // An index without an item clears the selection.
    combo.ci_set_value(5, false);
    EXPECT_EQ(combo.m_combo.getSelectedItemIndex(), -1);
}

TEST(LabeledControl, AMappingChangeRefreshesLaterAndOnlySlidersTellTheWindow)
{
    /** Stands in for the main window: found by its component name. */
    struct Window : juce::Component
    {
        Window() : juce::Component(nep_gui::MainGUI_Base::component_name) {}
        // Commands are recorded rather than acted on. Posted commands arrive through the message
        // queue, so the queue has to be drained before the list is read.
        void handleCommandMessage(int id) override { commands.push_back(id); }
        std::vector<int> commands;
    };
    tonvane_test::ManualClock clock;
    Window window;
    juce::Component panel;
    window.addAndMakeVisible(panel);
    LabelSlider slider("Cutoff", false);
    LabelMultiCombo combo("Mode");
    panel.addAndMakeVisible(slider);
    panel.addAndMakeVisible(combo);

    slider.ci_update_mapping_status();
    combo.ci_update_mapping_status();
    tonvane_test::drain_messages();
    // Time stops one millisecond short of the delay, where nothing may have been sent, and the
    // next step of 1 reaches it exactly.
    clock.advance(LabeledControl::mapping_refresh_ms - 1);
    tonvane_test::drain_messages();
    EXPECT_TRUE(window.commands.empty());
    clock.advance(1);
    tonvane_test::drain_messages();
    // Both controls asked for a refresh, but the window hears one command, from the slider; the
    // combo sends none.
    EXPECT_EQ(window.commands, std::vector<int>{ nep_gui::MainGUI_Base::cmd_update_envelope });

    // A control deleted before its refresh runs is left alone.
    {
        // The control is destroyed at the end of this block with its refresh still pending.
        // Running past the delay must neither touch it nor add to the one command already
        // recorded.
        auto gone = std::make_unique<LabelSlider>("Gone", false);
        panel.addAndMakeVisible(*gone);
        gone->ci_update_mapping_status();
    }
    clock.advance(LabeledControl::mapping_refresh_ms);
    tonvane_test::drain_messages();
    EXPECT_EQ(window.commands.size(), 1u);
}
