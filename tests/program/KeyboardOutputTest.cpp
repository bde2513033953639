// What the on-screen keyboard plays, as a user plays it on the "Keys" page: notes, chords and
// controllers on the synth port (bytes worked out by hand; the engine sends a release as
// 80 nn 00), and the settings the controls leave behind.
#include "gui/keyboard/Keyboard.h"
#include "app/AppState.h"
#include "support/KeysPage.h"

#include <gtest/gtest.h>

using nep_gui::Keyboard;
using tonvane_test::Keys_Page;
using Texts = std::vector<juce::String>;

namespace
{
/** A point on the lower half of a piano key, clear of the black keys; `y` from the top. */
juce::Point<int> on_key(Keyboard& k, int note, int y)
{
    const auto r = k.piano.getRectangleForKey(note);
    return { (int) r.getCentreX(), y };
}

/** The pad of the page that plays `note`, the lowest on the grid. */
Keyboard::Pad* pad_playing(Keyboard& k, int note)
{
    for (int i = nep_gui::keyboard_rules::num_pads; --i >= 0;)
        if (k.pads[i]->note == note && k.pads[i]->isShowing())
            return k.pads[i];
    return nullptr;
}

juce::Point<int> top_of(juce::Component& c)
{
    return { c.getWidth() / 2, 0 };
}
} // namespace

TEST(KeyboardOutput, APianoKeyPlaysItsVelocityOrTheFixedOne)
{
    Keys_Page page;
    auto& k = page.keyboard();
    ASSERT_TRUE(k.piano.isShowing());
    page.sent();

    // The key's velocity grows down the key: at y it is y / height of the full 127.
    const int h = k.piano.getHeight();
    const int y = h * 9 / 10;
    page.program.click(k.piano, {}, on_key(k, 48, y));
    const int v = (int) ((float) y / (float) h * 127.0f);
    EXPECT_EQ(page.sent(), (Texts{ "90 30 " + juce::String::toHexString(v).paddedLeft('0', 2).toUpperCase(),
                                   "80 30 00" }));

    // "Fixed" plays the "Vel" slider's 100 wherever the key is struck.
    ASSERT_TRUE(k.fixed_button.isShowing());
    page.program.click(k.fixed_button);
    page.program.click(k.piano, {}, on_key(k, 50, y));
    EXPECT_EQ(page.sent(), (Texts{ "90 32 64", "80 32 00" }));
}

TEST(KeyboardOutput, PadsPlayTheSliderVelocityOrTheirPositionWithVelSens)
{
    Keys_Page page({ { "keyboard_view_mode", 1 } });
    auto& k = page.keyboard();
    ASSERT_TRUE(page.pick(k.octave_selector, "3")); // item 5: the bottom row starts on 60
    auto* c4 = pad_playing(k, 60);
    ASSERT_NE(c4, nullptr);
    page.sent();

    page.program.click(*c4, {}, top_of(*c4));
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 64", "80 3C 00" }));
    page.program.clock().advance(10); // past the press burst

    page.program.click(k.vel_sens_button);
    c4 = pad_playing(k, 60);
    ASSERT_NE(c4, nullptr);
    page.sent();
    page.program.click(*c4, {}, top_of(*c4));
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 7F", "80 3C 00" }));
}
