// The colour call-out: editing a user colour and storing it when the call-out closes, or
// reporting to the caller's callbacks instead.
#include "gui/panels/UIComponent_Base.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Counts look-and-feel notifications, which is how a test sees that a colour edit reached the
// panel.
class Panel : public nep_gui::UIComponent_Base
{
public:
    explicit Panel(nep_app::AudioApp_Interface* app) : UIComponent_Base(app, "Panel")
    {
        setBounds(0, 0, 300, 200);
    }
    void lookAndFeelChanged() override { ++look_changes; }
    int look_changes = 0;
};

// Searches depth first: a child is tested before its own descendants, and the first match wins.
// The result is null when nothing in the tree has the type, and the root itself is not tested.
template <typename T> T* find_child(juce::Component& root)
{
    for (auto* c : root.getChildren())
    {
        if (auto* hit = dynamic_cast<T*>(c))
            return hit;
        if (auto* deeper = find_child<T>(*c))
            return deeper;
    }
    return nullptr;
}

/** Picks `colour` in the open picker and lets the change arrive. */
void pick(juce::ColourSelector& selector, juce::Colour colour)
{
    // With this notification type the selector queues its change message instead of calling
    // listeners directly, so nothing has arrived until the queue is drained.
    selector.setCurrentColour(colour, juce::sendNotification);
    tonvane_test::drain_messages();
}

void close_call_out(Panel& panel)
{
    auto* box = find_child<juce::CallOutBox>(panel);
    ASSERT_NE(box, nullptr);
    // Dismissal finishes through the message loop, so the box is still a child right after this
    // call. The wait searches afresh each time rather than keeping a pointer to a box that gets
    // deleted. A failed assertion here leaves only this helper, not the calling test.
    box->dismiss();
    ASSERT_TRUE(
        tonvane_test::run_messages_until([&] { return find_child<juce::CallOutBox>(panel) == nullptr; }));
}
} // namespace

TEST(ColourCallOut, EditsAUserColourAndStoresItOnClosing)
{
    auto app = tonvane_test::start_without_processor(true);
    auto* state = app->get_app_state();
    // Four entries make index 3 the last valid one, while index 9 used later lies beyond the end.
    state->edit_colours().list = { juce::Colours::white, juce::Colours::white, juce::Colours::white,
                                   juce::Colours::white };
    Panel panel(app.get());

    panel.show_colour_selector(juce::Colours::white, 3, {}, {}, {});
    auto* selector = find_child<juce::ColourSelector>(panel);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getBounds().getWidth(), 500);
    EXPECT_EQ(find_child<juce::CallOutBox>(panel)->getWidth(), 800);
    // A second request while open is ignored.
    panel.show_colour_selector(juce::Colours::black, 1, {}, {}, {});
    EXPECT_EQ(selector->getCurrentColour(), juce::Colours::white);

    // Opening the call-out may already have notified the panel, so the count is compared with this
    // value rather than with zero.
    const int before = panel.look_changes;
    pick(*selector, juce::Colour(0xFFFF0000));
    // An edit shows in the live colour list at once, while the setting is written only when the
    // call-out closes.
    EXPECT_EQ(state->get_colours().list[3].getARGB(), 0xFFFF0000u);
    EXPECT_GT(panel.look_changes, before);
    EXPECT_FALSE(state->has_setting("colour_3"));

    close_call_out(panel);
    // The setting holds the ARGB value as a signed 32-bit number: 0xFFFF0000 is 4294901760, and
    // less 4294967296 that is -65536.
    EXPECT_EQ((int) state->get_setting("colour_3"), -65536);

    // Beyond the end of the list a change appends.
    panel.show_colour_selector(juce::Colours::white, 9, {}, {}, {});
    pick(*find_child<juce::ColourSelector>(panel), juce::Colour(0xFF00FF00));
    // The list grows from four to five, so the colour lands at index 4 and no filler entries are
    // made up to index 9.
    EXPECT_EQ(state->get_colours().list.size(), 5);
    EXPECT_EQ(state->get_colours().list[4].getARGB(), 0xFF00FF00u);
    close_call_out(panel);
}

TEST(ColourCallOut, NoIndexAndNoCallbacksWritesNothing)
{
    auto app = tonvane_test::start_without_processor(true);
    auto* state = app->get_app_state();
    state->edit_colours().list = { juce::Colours::white };
    Panel panel(app.get());
    panel.show_colour_selector(juce::Colours::white, -1, {}, {}, {});
    pick(*find_child<juce::ColourSelector>(panel), juce::Colour(0xFF0000FF));
    close_call_out(panel);
    // This is the key that index -1 would produce if it were used like any other index.
    EXPECT_FALSE(state->has_setting("colour_-1"));
    EXPECT_EQ(state->get_colours().list, juce::Array<juce::Colour>{ juce::Colours::white });
}

TEST(ColourCallOut, CallbacksHearOpaqueChangesAndTheClosingColour)
{
    auto app = tonvane_test::start_without_processor(true);
    auto* state = app->get_app_state();
    state->edit_colours().list = { juce::Colours::white };
    Panel panel(app.get());

    // The callbacks hold references to these vectors, which are destroyed before the panel, so
    // each call-out must be closed before the test ends.
    std::vector<std::pair<int, juce::uint32>> changes, closes;
    auto on_change = [&](int i, juce::Colour c) { changes.emplace_back(i, c.getARGB()); };
    auto on_close = [&](int i, juce::Colour c) { closes.emplace_back(i, c.getARGB()); };

    // Closing without a change passes the opening colour, alpha included.
    panel.show_colour_selector(juce::Colour(0x80123456), 0, { 0, 0, 200, 100 }, on_change, on_close);
    // The box is 1.6 times the requested area: 200 by 100 becomes 320 by 160. The same factor
    // turns the default selector width of 500 into the 800 seen in the first test.
    EXPECT_EQ(find_child<juce::CallOutBox>(panel)->getBounds(), juce::Rectangle<int>(0, 0, 320, 160));
    close_call_out(panel);
    EXPECT_EQ(closes, (std::vector<std::pair<int, juce::uint32>>{ { 0, 0x80123456u } }));
    EXPECT_TRUE(changes.empty());

    panel.show_colour_selector(juce::Colour(0x80123456), 0, {}, on_change, on_close);
    pick(*find_child<juce::ColourSelector>(panel), juce::Colour(0x40FF0000));
    ASSERT_EQ(changes.size(), 1u);
    // The picked alpha of 0x40 is replaced by 0xFF, so change reports are opaque even though the
    // opening colour was not.
    EXPECT_EQ(changes[0], std::make_pair(0, 0xFFFF0000u));
    close_call_out(panel);
    // After a change, closing reports the last opaque colour instead of the opening one.
    EXPECT_EQ(closes.back(), std::make_pair(0, 0xFFFF0000u));
    // The user colours and settings are left alone.
    EXPECT_EQ(state->get_colours().list, juce::Array<juce::Colour>{ juce::Colours::white });
    EXPECT_FALSE(state->has_setting("colour_0"));
}
