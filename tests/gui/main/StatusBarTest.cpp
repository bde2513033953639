// The status bar: its outer geometry and information row, its listeners, and filling its
// selectors.
#include "gui/main/StatusBar.h"

#include "app/AppState.h"
#include "derid/gui/DeridStatusBar.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::StatusBar;

namespace
{
struct Recorder : StatusBar::Listener
{
    std::vector<juce::String> calls;
    std::function<void()> during;
    void zoom_updated(float z) override { log("zoom " + juce::String(z, 2)); }
    void category_updated(int i) override { log("category " + juce::String(i)); }
    void genre_updated(int i) override { log("genre " + juce::String(i)); }
    void rating_updated(int i) override { log("rating " + juce::String(i)); }
    void show_help(bool on) override { log(on ? "help on" : "help off"); }
    void log(const juce::String& s)
    {
        calls.push_back(s);
        if (during)
            during();
    }
};
} // namespace

TEST(StatusBarGeometry, DesktopTouchAndEdges)
{
    // Desktop, W 1700, info 400, placed.
    auto g = StatusBar::geometry(1700, 20, 400, false, false, true);
    EXPECT_TRUE(g.strip_shown);
    EXPECT_EQ(g.strip, juce::Rectangle<int>(25, 0, 1211, 20));
    EXPECT_EQ(g.info, juce::Rectangle<int>(1238, 0, 400, 20));
    EXPECT_TRUE(g.help_shown);
    EXPECT_EQ(g.help, juce::Rectangle<int>(1640, 0, 60, 20));

    // Not yet placed: no strip; the rest as before.
    g = StatusBar::geometry(1700, 20, 400, false, false, false);
    EXPECT_FALSE(g.strip_shown);
    EXPECT_EQ(g.info.getX(), 1238);

    // Beta build: no help button and the right edge is W.
    g = StatusBar::geometry(1700, 20, 400, false, true, true);
    EXPECT_FALSE(g.help_shown);
    EXPECT_EQ(g.info, juce::Rectangle<int>(1298, 0, 400, 20));
    EXPECT_EQ(g.strip.getRight(), 1296);

    // Narrow: A = 100 - 60 - 50 - 4 = -14 < 25: the strip starts at A with width 0.
    g = StatusBar::geometry(100, 20, 50, false, false, true);
    EXPECT_EQ(g.strip, juce::Rectangle<int>(-14, 0, 0, 20));

    // A negative info width: width 0 at R - info - 2.
    g = StatusBar::geometry(1700, 20, -30, false, false, true);
    EXPECT_EQ(g.info, juce::Rectangle<int>(1668, 0, 0, 20));

    // Touch: only the strip, over the whole bar, once placed.
    g = StatusBar::geometry(1000, 30, 400, true, false, true);
    EXPECT_EQ(g.strip, juce::Rectangle<int>(0, 0, 1000, 30));
    EXPECT_FALSE(g.info_shown);
    EXPECT_FALSE(g.help_shown);
    g = StatusBar::geometry(1000, 30, 400, true, false, false);
    EXPECT_FALSE(g.strip_shown);
}

TEST(StatusBarGeometry, InformationRow)
{
    const juce::Rectangle<int> area(100, 0, 420, 20);
    // Without the colour button: 420 less 2 + 2 + 2 of margins = 414 shared 2 : 1 : 1 : 1.
    auto r = StatusBar::info_row(area, false, false);
    EXPECT_FALSE(r.colour_button.has_value());
    EXPECT_FALSE(r.mode_label.has_value());
    EXPECT_EQ(r.name->getX(), 100);
    EXPECT_EQ(r.name->getWidth(), 165); // 165.6
    EXPECT_EQ(r.category->getX(), 267); // 267.6
    EXPECT_EQ(r.rating->getRight(), 520);

    // The colour button first, square as high as the area.
    r = StatusBar::info_row(area, true, false);
    EXPECT_EQ(*r.colour_button, juce::Rectangle<int>(100, 0, 20, 20));
    EXPECT_EQ(r.name->getX(), 122);

    // The information label in place of genre and rating, twice the category's share.
    r = StatusBar::info_row(area, false, true);
    EXPECT_FALSE(r.genre.has_value());
    EXPECT_FALSE(r.rating.has_value());
    ASSERT_TRUE(r.mode_label.has_value());
    EXPECT_NEAR(r.mode_label->getWidth(), 2 * r.category->getWidth(), 1);
    EXPECT_EQ(r.mode_label->getRight(), 520);
}

TEST(StatusBar, ControlsReachTheListeners)
{
    StatusBar bar(nullptr, nullptr, nullptr);
    Recorder a, b;
    bar.add_listener(&a);
    bar.add_listener(&b);
    bar.add_listener(&a); // already there: no second call

    // The zoom goes out when a drag ends, never while it moves.
    bar.zoom.setValue(1.25, juce::sendNotificationSync);
    EXPECT_TRUE(a.calls.empty());
    bar.sliderDragEnded(&bar.zoom);
    EXPECT_EQ(a.calls, std::vector<juce::String>{ "zoom 1.25" });
    EXPECT_EQ(b.calls, std::vector<juce::String>{ "zoom 1.25" });

    bar.help.triggerClick();
    bar.help.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(a.calls, (std::vector<juce::String>{ "zoom 1.25", "help on", "help off" }));

    bar.set_patch_categories({ "Bass", "Lead", "Pad" });
    bar.set_patch_genres({ "Ambient", "Techno" });
    a.calls.clear();
    bar.category.setSelectedItemIndex(2, juce::sendNotificationSync);
    bar.genre.setSelectedItemIndex(1, juce::sendNotificationSync);
    bar.rating.setSelectedItemIndex(5, juce::sendNotificationSync);
    EXPECT_EQ(a.calls, (std::vector<juce::String>{ "category 2", "genre 1", "rating 5" }));

    // A listener that removes itself does not stop the others.
    a.calls.clear();
    b.calls.clear();
    b.during = [&] { bar.remove_listener(&b); };
    a.during = [&] { bar.remove_listener(&a); };
    bar.sliderDragEnded(&bar.zoom);
    EXPECT_EQ(a.calls.size() + b.calls.size(), 2u);
}

TEST(StatusBar, FillingTheSelectors)
{
    juce::Component window;
    window.setSize(800, 400);
    StatusBar bar(nullptr, nullptr, nullptr);
    window.addAndMakeVisible(bar);

    bar.set_patch_categories({ "Bass", "Lead" });
    EXPECT_TRUE(bar.categories_present);
    EXPECT_EQ(bar.category.getNumItems(), 2);
    EXPECT_EQ(bar.rating.getNumItems(), 6);
    EXPECT_EQ(bar.rating.getItemText(0), "*****");
    EXPECT_EQ(bar.rating.getItemText(5), "None");
    EXPECT_EQ(bar.category.get_grid().getParentComponent(), &window);
    EXPECT_EQ(bar.category.grid_host, &window);

    // A second fill leaves one popup in the window; an empty list keeps the entries but
    // still rebuilds the rating.
    bar.set_patch_categories({ "Bass", "Lead", "Keys" });
    int grids = 0;
    for (auto* c : window.getChildren())
        grids += c == &bar.category.get_grid() ? 1 : 0;
    EXPECT_EQ(grids, 1);
    bar.rating.setSelectedItemIndex(3, juce::dontSendNotification);
    bar.set_patch_categories({});
    EXPECT_EQ(bar.category.getNumItems(), 3);
    EXPECT_EQ(bar.rating.getSelectedItemIndex(), 0);
    EXPECT_FALSE(bar.genres_present);
    bar.set_patch_genres({});
    EXPECT_EQ(bar.genre.getNumItems(), 0);
    EXPECT_FALSE(bar.genres_present);
}

TEST(StatusBar, LayoutPlacesTheStripOnceFormattedAndTheEditionSizesTheInfo)
{
    juce::Component strip, mutant;
    mutant.setSize(505, 100);
    nep_tv::Derid::StatusBar bar(nullptr, nullptr, &strip);
    int formatted = 0;
    bar.strip_placed = [&](juce::Component& c) {
        EXPECT_EQ(&c, &strip);
        ++formatted;
    };
    bar.set_info_reference(&mutant);
    bar.show_colour_button = true;
    bar.setSize(1700, 20);
    EXPECT_EQ(bar.info_w, 400);
    EXPECT_EQ(strip.getParentComponent(), nullptr); // not placed yet
    EXPECT_EQ(bar.name_label.getX(), 1238 + 22);
    EXPECT_EQ(bar.help.getBounds(), juce::Rectangle<int>(1640, 0, 60, 20));

    bar.placed = true;
    bar.resized();
    bar.resized();
    EXPECT_EQ(strip.getBounds(), juce::Rectangle<int>(25, 0, 1211, 20));
    EXPECT_EQ(strip.getParentComponent(), &bar);
    EXPECT_EQ(formatted, 1);

    // The information label replaces genre and rating, which keep their bounds and go.
    const auto genre_before = bar.genre.getBounds();
    bar.mode_label_shown = true;
    bar.resized();
    EXPECT_EQ(bar.genre.getBounds(), genre_before);
    EXPECT_EQ(bar.genre.getParentComponent(), nullptr);
    EXPECT_EQ(bar.mode_label.getParentComponent(), &bar);
}
