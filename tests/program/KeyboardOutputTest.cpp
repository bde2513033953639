// What the on-screen keyboard plays, as a user plays it on the "Keys" page: notes, chords and
// controllers on the synth port (bytes worked out by hand; the engine sends a release as
// 80 nn 00), and the settings the controls leave behind; the window's release of the synth's
// own key latch.
#include "app/AppState.h"
#include "gui/keyboard/Keyboard.h"
#include "midi/params/Parameters.h"
#include "support/EditionFixture.h"
#include "support/KeysPage.h"
#include "support/ParameterFixtures.h"

#include <gtest/gtest.h>

using nep_gui::Keyboard;
using tonvane_test::Keys_Page;
using tonvane_test::pad_playing;
using tonvane_test::top_of;
using Texts = std::vector<juce::String>;

namespace
{
/** The point of a pad whose row lies at 50 % of its height (100 y / h truncates to 50): y is
    half the height, rounded up, which is below 51 % for an even height or one over 50 pixels.
    The origin when the pad has no such row. */
juce::Point<int> half_way_down(juce::Component& pad)
{
    const int h = pad.getHeight();
    const int y = (h + 1) / 2;
    if (h <= 0 || 100 * y / h != 50)
        return {};
    return { pad.getWidth() / 2, y };
}

/** A point on the lower half of a piano key, clear of the black keys; `y` from the top. */
juce::Point<int> on_key(Keyboard& k, int note, int y)
{
    const auto r = k.piano.getRectangleForKey(note);
    return { (int) r.getCentreX(), y };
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

namespace
{
/** The "Keys" page in the "Iso" view with the chord slots on, "Latch" on and the octave item
    `octave` chosen. */
struct Chord_Page : Keys_Page
{
    explicit Chord_Page(const juce::String& octave = "3") : Keys_Page({ { "keyboard_view_mode", 1 } })
    {
        auto& k = keyboard();
        program.click(k.chords_button);
        program.click(k.latch_button);
        pick(k.octave_selector, octave);
        sent();
    }

    /** Clicks the chord slot `caption`. */
    bool slot(const juce::String& caption) { return pick(keyboard().chord_selector, caption); }

    /** Latches "Major" and holds the pad playing `note` down: its three notes sound. */
    Keyboard::Pad* hold_major(int note)
    {
        auto* pad = pad_playing(keyboard(), note);
        if (!slot("Major") || pad == nullptr)
            return nullptr;
        sent();
        program.mouse_down(*pad);
        return pad;
    }

    /** Clicks the pad playing `note` at its top and lets the press burst end. */
    void play(int note)
    {
        auto* pad = pad_playing(keyboard(), note);
        ASSERT_NE(pad, nullptr) << note;
        program.click(*pad);
        program.clock().advance(10);
    }
};
} // namespace

TEST(KeyboardOutput, AChordSlotSetUpThroughItsChoosersPlaysItsVoicing)
{
    Chord_Page page("1"); // the bottom row starts on 36
    auto& k = page.keyboard();

    // "Conf" offers the chord types over the pads.
    page.program.click(k.conf_button);
    page.program.click(k.latch_button);
    ASSERT_TRUE(page.slot("Major"));
    ASSERT_TRUE(k.chord_config.isShowing());
    EXPECT_GT(k.chord_config.getX(), k.chord_selector.getRight());
    ASSERT_TRUE(page.pick(k.chord_config, "Minor 7"));
    EXPECT_EQ((int) page.setting("chord_0_index"), 9);
    EXPECT_EQ((int) page.setting("chord_0_inversion"), 0);
    EXPECT_EQ(k.chord_selector.get_items()[0], "Minor 7");
    page.program.click(k.conf_button); // off, and "Latch" with it
    EXPECT_FALSE(k.chord_config.isShowing());
    EXPECT_FALSE(k.latch_button.getToggleState());

    // The inversion chooser stands where the octave grid is while the slot is latched.
    page.program.click(k.latch_button);
    ASSERT_TRUE(page.slot("Minor 7"));
    ASSERT_TRUE(k.chord_inversion.isShowing());
    EXPECT_EQ(k.chord_inversion.getBounds(), k.octave_selector.getBounds());
    EXPECT_EQ(k.chord_inversion.get_items(), juce::StringArray({ "None", "I", "II", "III" }));
    ASSERT_TRUE(page.pick(k.chord_inversion, "II"));
    EXPECT_EQ((int) page.setting("chord_0_inversion"), 2);

    // Key 48: the key, then 12, 15, 7 and 10 above it.
    page.sent();
    page.play(48);
    EXPECT_EQ(page.sent(), (Texts{ "90 30 64", "90 3C 64", "90 3F 64", "90 37 64", "90 3A 64", "80 30 00",
                                   "80 3C 00", "80 3F 00", "80 37 00", "80 3A 00" }));
    page.play(48); // latched: the slot still plays
    EXPECT_EQ(page.sent().size(), 10u);

    // Without "Latch" the keyboard plays single notes again.
    page.program.click(k.latch_button);
    EXPECT_FALSE(k.chord_inversion.isShowing());
    page.sent();
    page.play(48);
    EXPECT_EQ(page.sent(), (Texts{ "90 30 64", "80 30 00" }));
}

TEST(KeyboardOutput, WithoutLatchAChordSoundsWhileItsSlotIsHeld)
{
    Chord_Page page;
    auto& k = page.keyboard();
    page.program.click(k.latch_button); // off
    auto* slot = page.program.child_with_text(k.chord_selector, "Major");
    auto* pad = pad_playing(k, 60);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(pad, nullptr);

    page.program.mouse_down(*slot);
    EXPECT_TRUE(k.chord_inversion.isShowing());
    page.program.pen_down(*pad);
    page.program.pen_up(*pad);
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 64", "90 40 64", "90 43 64", "80 3C 00", "80 40 00", "80 43 00" }));
    page.program.mouse_up(*slot);
    EXPECT_FALSE(k.chord_inversion.isShowing());
    page.program.clock().advance(10);
    page.play(60);
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 64", "80 3C 00" }));
}

TEST(KeyboardOutput, ChordNotesAbove127AreLeftOut)
{
    Chord_Page page("6"); // the bottom row starts on 96
    ASSERT_TRUE(page.slot("Major"));
    page.sent();
    page.play(121);
    EXPECT_EQ(page.sent(), (Texts{ "90 79 64", "90 7D 64", "80 79 00", "80 7D 00" }));
}

TEST(KeyboardOutput, AHeldKeyReleasesTheNotesItSentWhenItsSlotChangesMeanwhile)
{
    Chord_Page page;
    auto& k = page.keyboard();
    auto* pad = page.hold_major(60);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 64", "90 40 64", "90 43 64" }));
    ASSERT_NE(page.program.child_with_text(k.chord_inversion, "I"), nullptr);
    page.program.pen_down(*page.program.child_with_text(k.chord_inversion, "I"));
    page.program.pen_up(*page.program.child_with_text(k.chord_inversion, "I"));
    EXPECT_EQ((int) page.setting("chord_0_inversion"), 1);
    page.program.mouse_up(*pad);
    EXPECT_EQ(page.sent(), (Texts{ "80 3C 00", "80 40 00", "80 43 00" }));

    // The first inversion: the key, then 12, 4 and 7 above it.
    page.program.clock().advance(10);
    page.play(60);
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 64", "90 48 64", "90 40 64", "90 43 64", "80 3C 00", "80 48 00",
                                   "80 40 00", "80 43 00" }));
}

TEST(KeyboardOutput, SendOffReleasesEverySoundingNote)
{
    Chord_Page page;
    auto& k = page.keyboard();
    auto* pad = page.hold_major(60);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(page.sent().size(), 3u);
    ASSERT_TRUE(k.send_off_button.isShowing());
    page.program.pen_down(k.send_off_button);
    page.program.pen_up(k.send_off_button);
    EXPECT_EQ(page.sent(), (Texts{ "80 3C 00", "80 40 00", "80 43 00" }));
    page.program.mouse_up(*pad);
    EXPECT_EQ(page.sent(), Texts{});
}

TEST(KeyboardOutput, PadsStruckWithinTenMillisecondsShareTheFirstVelocity)
{
    Keys_Page page({ { "keyboard_view_mode", 1 }, { "keyboard_vel_sens", true } });
    auto& k = page.keyboard();
    ASSERT_TRUE(page.pick(k.octave_selector, "3"));
    auto* c4 = pad_playing(k, 60);
    auto* d4 = pad_playing(k, 62);
    ASSERT_NE(c4, nullptr);
    ASSERT_NE(d4, nullptr);
    const auto middle = half_way_down(*d4);
    ASSERT_FALSE(middle.isOrigin()) << "a pad of " << d4->getHeight() << " pixels has no row at half its height";
    page.sent();

    page.program.click(*c4, {}, top_of(*c4));
    page.program.clock().advance(5);
    page.program.click(*d4, {}, middle);
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 7F", "80 3C 00", "90 3E 7F", "80 3E 00" }));

    page.program.clock().advance(15);
    page.program.click(*d4, {}, middle);
    // Half way down: position 50, velocity 50 x 127 / 100 = 63.5, cut to 63 (3F).
    EXPECT_EQ(page.sent(), (Texts{ "90 3E 3F", "80 3E 00" }));
}

TEST(KeyboardOutput, BendAndAfterTouchSpringBackAsTheyAreSetTo)
{
    Keys_Page page;
    auto& k = page.keyboard();
    ASSERT_TRUE(k.bend_slider.isShowing());
    ASSERT_TRUE(k.auto_button.getToggleState());
    auto at_value = [](nep_gui::MySlider& s, double v) {
        return juce::Point<int>(s.getWidth() / 2, juce::roundToInt(s.getPositionOfValue(v)));
    };
    page.sent();

    // "Auto" on: the bend returns to the centre, 8192.
    page.program.click(k.bend_slider, {}, at_value(k.bend_slider, 8191));
    EXPECT_EQ(page.sent(), (Texts{ "E0 7F 7F", "E0 00 40" }));
    // "Auto" off: it stays where it was let go.
    page.program.click(k.auto_button);
    page.program.click(k.bend_slider, {}, at_value(k.bend_slider, 8191));
    EXPECT_EQ(page.sent(), (Texts{ "E0 7F 7F" }));
    EXPECT_EQ((int) k.bend_slider.getValue(), 8191);

    // After touch is controller 80 and always springs back.
    page.program.click(k.after_touch_slider, {}, at_value(k.after_touch_slider, 100));
    EXPECT_EQ(page.sent(), (Texts{ "B0 50 64", "B0 50 00" }));
}

TEST(KeyboardOutput, AfterTouchTakesSendOffsPlaceWhileAPadIsHeld)
{
    // The edition asks for pad after touch: with "Vel Sens" a press offers "After Touch".
    Keys_Page page({ { "keyboard_view_mode", 1 }, { "keyboard_vel_sens", true } });
    auto& k = page.keyboard();
    ASSERT_TRUE(page.pick(k.octave_selector, "3"));
    auto* c4 = pad_playing(k, 60);
    ASSERT_NE(c4, nullptr);
    const auto send_off = k.send_off_button.getBounds();
    page.sent();

    page.program.mouse_down(*c4, top_of(*c4));
    EXPECT_EQ(page.sent(), (Texts{ "90 3C 7F" }));
    ASSERT_TRUE(k.after_touch_button.isShowing());
    EXPECT_FALSE(k.send_off_button.isShowing());
    EXPECT_EQ(k.after_touch_button.getBounds(), send_off);

    // Held down, it turns the pad's position into pressure on its note.
    page.program.pen_down(k.after_touch_button);
    const auto middle = half_way_down(*c4);
    ASSERT_FALSE(middle.isOrigin()) << "a pad of " << c4->getHeight() << " pixels has no row at half its height";
    page.program.mouse_drag(*c4, middle);
    // Half way down: position 50, pressure 50 x 127 / 100 = 63.5, cut to 63 (3F).
    EXPECT_EQ(page.sent(), (Texts{ "A0 3C 3F" }));

    // Let go, it releases the channel's notes and gives the place back.
    page.program.pen_up(k.after_touch_button);
    EXPECT_EQ(page.sent(), (Texts{ "80 3C 00" }));
    EXPECT_FALSE(k.after_touch_button.isShowing());
    EXPECT_TRUE(k.send_off_button.isShowing());
    page.program.mouse_up(*c4);
    EXPECT_EQ(page.sent(), Texts{});
}

namespace
{
constexpr int key_latch_cc = 102;

/** An edition whose synth takes its arpeggiator's key latch as a controller of its own; its
    patches have the latch at `latched`. */
tonvane_test::Program::Options key_latch_edition(int latched)
{
    tonvane_test::Program::Options o;
    o.edition.rows = [latched](nep_midi::Parameters& params) {
        tonvane_test::register_param(
            params, nep_tv::Derid::MainGUI::key_latch_path,
            [latched](nep_midi::Parameter& p) {
                p.min = 0;
                p.max = 1;
                p.def_val = latched;
                p.cc = key_latch_cc;
                p.control_type = nep_midi::Control_Type::toggle;
                p.val = latched;
                p.patch_val = latched;
            },
            true);
    };
    return o;
}
} // namespace

TEST(KeyboardOutput, StopArpReleasesTheSynthsKeyLatchAndSetsItBackWithoutStoringEither)
{
    // Off, then back to the patch's value, on the synth's port and channel (1), also when the
    // synth was last sent the same value; the parameter keeps its value.
    const struct
    {
        int latched;
        Texts sent;
    } cases[] = { { 1, { "B0 66 00", "B0 66 01" } }, { 0, { "B0 66 00", "B0 66 00" } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.latched);
        auto page = Keys_Page::with_options(key_latch_edition(c.latched));
        auto& program = page->program;
        auto* latch = program.parameter(nep_tv::Derid::MainGUI::key_latch_path);
        ASSERT_NE(latch, nullptr);
        page->sent();
        // No control of the keyboards asks for it: the keyboard's listener, the window's output,
        // takes it here as the keyboard would hand it on.
        page->keyboard().get_listener()->stop_arp();
        program.settle();
        EXPECT_EQ(page->sent(), c.sent);
        EXPECT_EQ(latch->get_current_val(), c.latched);
        EXPECT_FALSE(program.app().get_params()->is_dirty());
    }
}

TEST(KeyboardOutput, StopArpSendsNothingWhereTheSynthHasNoKeyLatchOfItsOwn)
{
    // This edition's table has no key latch row: its arpeggiator latch ("/arp/latch") reaches
    // the synth only within a whole patch.
    Keys_Page page;
    ASSERT_EQ(page.program.parameter(nep_tv::Derid::MainGUI::key_latch_path), nullptr);
    page.sent();
    page.keyboard().get_listener()->stop_arp();
    page.program.settle();
    EXPECT_TRUE(page.sent().empty());
}
