// The on-screen keyboard as a user reaches it: the "Keys" page of the touch layout, its view,
// scale and custom-scale choices, and what they leave in the settings.
#include "gui/keyboard/Keyboard.h"
#include "app/AppState.h"
#include "support/KeysPage.h"

#include <gtest/gtest.h>

using nep_gui::Keyboard;
namespace rules = nep_gui::keyboard_rules;

using tonvane_test::Keys_Page;

TEST(KeyboardPage, FirstStartShowsThePianoWithNothingChosen)
{
    Keys_Page page;
    auto& k = page.keyboard();
    ASSERT_TRUE(k.isShowing());
    EXPECT_TRUE(k.piano.isShowing());
    // The pads exist in the piano view too and are merely hidden, so pads[56] can be asked here.
    // Index 56 is the bottom left pad: rows are eight apart and the indices run downwards.
    EXPECT_FALSE(k.pads[56]->isShowing());
    EXPECT_EQ(k.view_mode_selector.getText(), "Standard");
    EXPECT_FALSE(k.vel_sens_button.getToggleState());
    EXPECT_FALSE(k.arp_button.getToggleState());
    EXPECT_FALSE(k.chords_button.getToggleState());
    EXPECT_EQ(k.root_selector.getText(), "C");
    EXPECT_EQ(k.scale_selector.getText(), "Chromatic");
    // The editor already points at its first custom scale while disabled; it takes a custom scale
    // in the scale selector to enable it.
    EXPECT_EQ(k.custom_scale.get_current(), 0);
    EXPECT_FALSE(k.custom_scale.isEnabled());
    EXPECT_EQ(k.chord_selector.get_items(),
              juce::StringArray({ "Major", "Minor", "Aug", "Dim", "Sus2", "Sus4", "Major 6", "Minor 6" }));
    // The edition's options: the three performance sliders, no arpeggiator toggle.
    EXPECT_TRUE(k.mod_slider.isShowing());
    EXPECT_TRUE(k.bend_slider.isShowing());
    EXPECT_TRUE(k.after_touch_slider.isShowing());
}

TEST(KeyboardPage, IsBuiltWhenItsButtonFirstShowsIt)
{
    // A plain Program is started because Keys_Page has the keyboard showing from construction,
    // which would hide the state before the first click.
    tonvane_test::Program program(Keys_Page::touch_pages({}));
    using Child = nep_gui::MainGUI_Base::Layout_Child;
    EXPECT_EQ(program.window().layout_child(Child::keyboard), nullptr);
    auto* button = program.find_text("Keys");
    ASSERT_NE(button, nullptr);
    program.click(*button);
    program.settle();
    auto* page = program.window().layout_child(Child::keyboard);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isShowing());
    // A component can be showing with no size at all, so the bounds are checked separately.
    EXPECT_FALSE(page->getBounds().isEmpty());
}

TEST(KeyboardPage, ChoosingIsoShowsNamedPadsAndIsKept)
{
    Keys_Page page;
    auto& k = page.keyboard();
    ASSERT_TRUE(page.choose(k.view_mode_selector, "Iso"));
    EXPECT_EQ((int) page.setting("keyboard_view_mode"), 1);
    EXPECT_FALSE(k.piano.isShowing());

    // "Chromatic" from C in octave item 2 ("0"): the bottom row starts on note 24.
    ASSERT_TRUE(k.octave_selector.isShowing());
    EXPECT_EQ(k.octave_selector.get_selected_index(), 0);
    auto* octave_0 = page.program.child_with_text(k.octave_selector, "0");
    ASSERT_NE(octave_0, nullptr);
    page.program.click(*octave_0);
    EXPECT_EQ((int) page.setting("keyboard_oct_0"), 2);
    EXPECT_TRUE(k.pads[56]->isShowing());
    EXPECT_EQ(k.pads[56]->getButtonText(), "C\n0");
    EXPECT_EQ(k.pads[57]->getButtonText(), "C#\n0");
    EXPECT_EQ(k.pads[48]->getButtonText(), "G#\n0"); // the next row up, eight on
    // The columns step by one semitone and the rows by eight, so the top left pad, seven rows up,
    // plays 24 + 7 * 8 = 80, which is G# in the octave labelled 4.
    EXPECT_EQ(k.pads[0]->getButtonText(), "G#\n4");

    page.program.restart();
    page.open();
    // The keyboard is fetched anew after the restart; k was taken from the run before it and must
    // not be used here.
    EXPECT_EQ(page.keyboard().view_mode_selector.getText(), "Iso");
    EXPECT_TRUE(page.keyboard().pads[56]->isShowing());
    EXPECT_EQ(page.keyboard().pads[56]->getButtonText(), "C\n0");
}

TEST(KeyboardPage, ChordsShowTheirSlotsBesideThePads)
{
    Keys_Page page({ { "keyboard_view_mode", 3 } });
    auto& k = page.keyboard();
    // Chords start off, so the column seen below is the result of the click.
    ASSERT_FALSE(k.chord_selector.isShowing());
    page.program.click(k.chords_button);
    EXPECT_TRUE((bool) page.setting("keyboard_chords"));
    EXPECT_TRUE(k.chord_selector.isShowing());
    EXPECT_TRUE(k.latch_button.isShowing());
    // The column stands between the side panel and the pads.
    EXPECT_GT(k.chord_selector.getX(), k.octave_selector.getRight());
    EXPECT_LT(k.chord_selector.getRight(), k.pads[56]->getX());
}

TEST(KeyboardPage, AStoredCustomScaleEnablesTheEditorWhoseIntervalsThePadsPlay)
{
    Keys_Page page({ { "keyboard_view_mode", 3 }, { "keyboard_scale_0", 19 } });
    auto& k = page.keyboard();
    ASSERT_TRUE(k.custom_scale.isShowing());
    EXPECT_TRUE(k.custom_scale.isEnabled());
    // In view mode 3 a row holds one pass through the scale, so the number of visible columns
    // follows the scale's length.
    EXPECT_EQ(k.get_visible_columns(), 7); // "Custom 1" has seven values

    page.program.click(k.custom_scale.edit_button);
    ASSERT_TRUE(k.custom_scale.interval_selectors[0]->isShowing());
    // Two intervals, 4 and 7, and the rest left out: a scale of three.
    const char* items[] = { "4", "7", "N/A", "N/A", "N/A", "N/A" };
    // The selectors hold only the intervals above the root. The root is always 0 and has no
    // selector, hence six selectors for seven values.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(page.choose(*k.custom_scale.interval_selectors[i], items[i])) << i;
    // The stored text is the name, the root 0 and the chosen intervals, each followed by a colon;
    // "N/A" entries leave nothing behind.
    EXPECT_EQ(page.setting("custom_scale_0").toString(), "Custom 1:0:4:7:");
    EXPECT_EQ(k.get_visible_columns(), 3);
    // Three columns leave pads 56 to 58 in the bottom row, so 59 is the first one hidden.
    EXPECT_FALSE(k.pads[59]->isShowing());
    // The octave is read from the selector, so the expected notes hold for whichever item is the
    // default. With item 2 they would be 24, 28 and 36.
    const int octave = k.octave_selector.get_selected_index();
    EXPECT_EQ(k.pads[56]->note, 12 * octave);
    EXPECT_EQ(k.pads[57]->note, 12 * octave + 4);
    EXPECT_EQ(k.pads[48]->note, 12 * octave + 12); // the next row, an octave up

    // Another scale turns the editor off.
    ASSERT_TRUE(page.choose(k.scale_selector, "Major"));
    EXPECT_FALSE(k.custom_scale.isEnabled());
    EXPECT_EQ((int) page.setting("keyboard_scale_0"), 1);
}

TEST(KeyboardPage, PadSlidersKeepTheRightThirtyPercentThroughAResize)
{
    Keys_Page page({ { "keyboard_view_mode", 1 } });
    auto& k = page.keyboard();
    auto check = [&k] {
        for (int i = 0; i < rules::num_pads; ++i)
        {
            const auto pad = k.pads[i]->getBounds();
            const auto slider = k.pad_sliders[i]->getBounds();
            // Both products are truncated separately, so the expectations must use the same
            // integer arithmetic. A pad 55 wide gives an offset of 38 and a width of 16, one pixel
            // short of the pad's right edge.
            EXPECT_EQ(slider.getX(), pad.getX() + pad.getWidth() * 7 / 10) << i;
            EXPECT_EQ(slider.getWidth(), pad.getWidth() * 3 / 10) << i;
            EXPECT_EQ(slider.getY(), pad.getY()) << i;
            EXPECT_EQ(slider.getHeight(), pad.getHeight()) << i;
        }
    };
    // With pads of zero width every comparison in check would hold trivially.
    ASSERT_GT(k.pads[56]->getWidth(), 0);
    check();
    const int before = k.pads[56]->getWidth();
    auto& window = page.program.window();
    window.setSize(window.getWidth() - 400, window.getHeight());
    // Unless the pad width really changed, the second check would only repeat the first.
    ASSERT_NE(k.pads[56]->getWidth(), before);
    check();
}

TEST(KeyboardPage, AStoredArpeggiatorModeIsRestoredOnlyWhereItsToggleIsOffered)
{
    // The stored settings are the same in both passes, with the arpeggiator on, so any difference
    // comes from the edition's switch alone.
    for (const bool offered : { false, true })
    {
        SCOPED_TRACE(offered ? "with \"Arp\"" : "without \"Arp\"");
        auto options = Keys_Page::with_settings({ { "keyboard_view_mode", 1 }, { "keyboard_arp", true } });
        if (offered)
            options.edition.switches_on = { "has_arp" };
        auto page = Keys_Page::with_options(options, "Keys");
        auto& k = page->keyboard();
        EXPECT_EQ(k.arp_button.isShowing(), offered);
        EXPECT_EQ(k.arp_button.getToggleState(), offered);
        EXPECT_EQ(k.arp_type_selector.isShowing(), offered);
        EXPECT_EQ(k.hold_button.getButtonText(), offered ? "Latch" : "Hold");
    }
}

TEST(KeyboardPage, TheChordTypeChooserThatConfOpensStaysUntilATypeIsChosen)
{
    Keys_Page page({ { "keyboard_view_mode", 3 }, { "keyboard_chords", true } });
    auto& k = page.keyboard();
    ASSERT_TRUE(k.latch_button.isShowing());
    // Latch is switched on first so that the next click can be seen to switch it off.
    page.program.click(k.latch_button);
    ASSERT_TRUE(k.latch_button.getToggleState());
    page.program.click(k.conf_button); // switches "Latch" off
    ASSERT_TRUE(k.conf_button.getToggleState());
    EXPECT_FALSE(k.latch_button.getToggleState());

    auto* slot = k.chord_selector.get_cell(2);
    ASSERT_NE(slot, nullptr);
    // The release must not close the chooser that the press opened, which is why it is checked
    // after the whole click.
    page.program.click(*slot); // press and release
    ASSERT_TRUE(k.chord_config.isShowing());
    auto* sus4 = page.program.child_with_text(k.chord_config, "Sus4");
    ASSERT_NE(sus4, nullptr);
    page.program.click(*sus4);
    // The stored value is the zero-based place in the chord list: Major 0, Minor 1, Aug 2, Dim 3,
    // Sus2 4, Sus4 5.
    EXPECT_EQ((int) page.setting("chord_2_index"), 5);
    EXPECT_EQ(k.chord_selector.get_items()[2], "Sus4");

    page.program.click(k.conf_button);
    EXPECT_FALSE(k.chord_config.isVisible());
}
