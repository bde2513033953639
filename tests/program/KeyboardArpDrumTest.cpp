// The keyboard's arpeggiator and channels, and the drum pads with note repeat, as a user plays
// them in an edition that offers them: this edition leaves the arpeggiator switch off, gives
// the keyboard one channel and builds no drum pads, so each test starts the program as such an
// edition would (the switch "has_arp", two keyboard channels, the sixteen-pad fixture).
#include "app/AppState.h"
#include "gui/keyboard/Keyboard.h"
#include "midi/engine/ArpRepeat.h"
#include "support/DrumpadFixture.h"
#include "support/KeysPage.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_gui::Keyboard;
using tonvane_test::Keys_Page;
using tonvane_test::pad_playing;
using tonvane_test::top_of;
using Texts = std::vector<juce::String>;

namespace
{
/** An edition with two keyboard channels (and, with `arp`, the arpeggiator). */
tonvane_test::Program::Options two_channels(bool arp,
                                            std::vector<std::pair<juce::String, juce::var>> settings)
{
    tonvane_test::Program::Options o;
    o.settings = std::move(settings);
    if (arp)
        o.edition.switches_on = { "has_arp" };
    o.edition.window = [](nep_gui::MainGUI_Base::Options& w) {
        w.keyboard_options.channels = { 1, 2 };
        w.keyboard_options.channel_names = { "Synth 1", "Synth 2" };
        w.keyboard_options.channel_parts = { 0, 1 };
    };
    return o;
}

/** An edition with the sixteen drum pads. */
tonvane_test::Program::Options drum_pads()
{
    tonvane_test::Program::Options o;
    o.edition.window = [](nep_gui::MainGUI_Base::Options& w) {
        w.has_drumpads = true;
        w.drumpad_options = tonvane_test::sixteen_drum_pads();
    };
    return o;
}

/** The notes of the latched pads, in pad order. */
juce::Array<int> latched_notes(Keyboard& k)
{
    juce::Array<int> notes;
    for (auto* pad : k.pads)
        if (pad->latched)
            notes.addIfNotAlreadyThere(pad->note);
    notes.sort();
    return notes;
}

nep_midi::ArpRepeat& engine_arp(Keys_Page& page)
{
    return page.program.engine().get_arp();
}

/** How many note-ons (velocity above 0) and releases of `note` are among `sent`. */
std::pair<int, int> count_note(const Texts& sent, int note)
{
    const auto n = juce::String::toHexString(note).paddedLeft('0', 2).toUpperCase();
    int on = 0, off = 0;
    for (auto& m : sent)
    {
        if (m.substring(3, 5) != n)
            continue;
        if (m.startsWith("9") && !m.endsWith(" 00"))
            ++on;
        else if (m.startsWith("8") || m.startsWith("9"))
            ++off;
    }
    return { on, off };
}
} // namespace

//==============================================================================================
// The arpeggiator.

TEST(KeyboardArp, LatchedPadsHandTheirNotesAndVelocitiesAndTheLastOneOutSilencesTheChannel)
{
    auto page = Keys_Page::with_options(two_channels(true, { { "keyboard_view_mode", 1 } }), "Keys");
    auto& k = page->keyboard();
    ASSERT_TRUE(k.arp_button.isShowing());
    page->program.click(k.arp_button);
    EXPECT_TRUE((bool) page->setting("keyboard_arp"));
    EXPECT_EQ(k.hold_button.getButtonText(), "Latch");
    EXPECT_TRUE(k.arp_type_selector.isShowing());
    page->program.click(k.hold_button); // latches the pads
    ASSERT_TRUE(k.is_holding());
    page->program.click(k.vel_sens_button);
    ASSERT_TRUE(page->pick(k.octave_selector, "3"));

    for (int note : { 60, 64 })
    {
        auto* pad = pad_playing(k, note);
        ASSERT_NE(pad, nullptr) << note;
        page->program.click(*pad, {}, top_of(*pad));
    }
    auto channel = engine_arp(*page).get_channel(0);
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->held_notes, juce::Array<int>({ 60, 64 }));
    EXPECT_EQ(channel->held_velocities, juce::Array<int>({ 127, 127 }));
    EXPECT_NE(page->program.child_with_text(k.channel_selector, "[Synth 1]"), nullptr);
    EXPECT_NE(page->program.child_with_text(k.channel_selector, "Synth 2"), nullptr);

    // The engine plays them on the synth's channel.
    page->sent();
    page->program.clock().tick(1000);
    auto played = page->sent();
    EXPECT_GT(count_note(played, 60).first, 0);
    EXPECT_GT(count_note(played, 64).first, 0);

    // The last pad out: an empty set, every note released, the channel no longer running.
    for (int note : { 60, 64 })
        page->program.click(*pad_playing(k, note));
    EXPECT_TRUE(engine_arp(*page).get_channel(0)->held_notes.isEmpty());
    page->program.clock().tick(1000);
    for (auto& m : page->sent())
        EXPECT_FALSE(m.startsWith("9") && !m.endsWith(" 00")) << m;
    EXPECT_NE(page->program.child_with_text(k.channel_selector, "Synth 1"), nullptr);
    EXPECT_FALSE(k.pads[56]->latched);
}

TEST(KeyboardArp, ShiftsShowTheNotesTheEngineReturns)
{
    auto page = Keys_Page::with_options(
        two_channels(true, { { "keyboard_view_mode", 1 }, { "keyboard_arp", true } }), "Keys");
    auto& k = page->keyboard();
    ASSERT_TRUE(k.arp_is_on());
    page->program.click(k.hold_button);
    ASSERT_TRUE(page->pick(k.octave_selector, "3"));
    page->program.click(*pad_playing(k, 60));
    page->program.click(*pad_playing(k, 64));
    ASSERT_EQ(latched_notes(k), juce::Array<int>({ 60, 64 }));

    page->program.click(k.octave_up_button);
    EXPECT_EQ(latched_notes(k), juce::Array<int>({ 72, 76 }));
    EXPECT_TRUE(pad_playing(k, 72)->pulsing);

    // "+" moves by the chosen number of scale steps ("Chromatic": semitones), "1" at first.
    EXPECT_EQ(k.arp_shift.getText(), "1");
    page->program.click(k.shift_up_button);
    EXPECT_EQ(latched_notes(k), juce::Array<int>({ 73, 77 }));
    ASSERT_TRUE(page->choose(k.arp_shift, "3"));
    page->program.click(k.shift_down_button);
    EXPECT_EQ(latched_notes(k), juce::Array<int>({ 70, 74 }));
    // Below the grid's lowest note (60) a note has no pad to show it.
    page->program.click(k.octave_down_button);
    EXPECT_EQ(engine_arp(*page).get_channel(0)->pending_notes, juce::Array<int>({ 58, 62 }));
    EXPECT_EQ(latched_notes(k), juce::Array<int>({ 62 }));
}

TEST(KeyboardArp, AChannelSwitchRestoresItsRhythmStepsAndLatchedPads)
{
    auto page = Keys_Page::with_options(
        two_channels(true, { { "keyboard_view_mode", 1 }, { "keyboard_arp", true } }), "Keys");
    auto& k = page->keyboard();
    page->program.click(k.hold_button);
    ASSERT_TRUE(page->pick(k.octave_selector, "3"));
    page->program.click(*pad_playing(k, 60));
    ASSERT_TRUE(k.rhythm_steps[3]->isShowing());
    page->program.click(*k.rhythm_steps[3]);
    EXPECT_FALSE(engine_arp(*page).get_channel(0)->rhythm[3]);
    ASSERT_TRUE(page->choose(k.arp_rate_selector, "1/8"));
    EXPECT_EQ(engine_arp(*page).get_channel(0)->rate_index, 5);

    ASSERT_TRUE(page->pick(k.channel_selector, "Synth 2"));
    EXPECT_EQ(k.get_current_channel(), 1);
    EXPECT_TRUE(k.rhythm_steps[3]->getToggleState());
    EXPECT_EQ(k.arp_rate_selector.getText(), "1/16"); // a new channel's rate is the one shown at first
    EXPECT_FALSE(k.hold_button.getToggleState());
    EXPECT_TRUE(latched_notes(k).isEmpty());

    ASSERT_TRUE(page->pick(k.channel_selector, "[Synth 1]"));
    EXPECT_FALSE(k.rhythm_steps[3]->getToggleState());
    EXPECT_EQ(k.arp_rate_selector.getText(), "1/8");
    EXPECT_TRUE(k.hold_button.getToggleState());
    EXPECT_EQ(latched_notes(k), juce::Array<int>({ 60 }));
}

//==============================================================================================
// Channel names and custom scales.

TEST(KeyboardChannels, ALongPressRenamesTheChannelAndTheNameSurvivesARestart)
{
    auto page = Keys_Page::with_options(two_channels(false, { { "keyboard_view_mode", 1 } }), "Keys");
    auto& k = page->keyboard();
    auto* first = page->program.child_with_text(k.channel_selector, "Synth 1");
    ASSERT_NE(first, nullptr);

    // "Cancel" changes nothing.
    page->program.dialogs().push_button(1);
    page->program.long_press(*first, 600);
    ASSERT_NE(page->program.dialogs().last(), nullptr);
    const auto request = *page->program.dialogs().last();
    EXPECT_EQ(request.title, "Configure channel");
    EXPECT_EQ(request.message, "Please enter channel name");
    EXPECT_EQ(request.buttons, juce::StringArray({ "Ok", "Cancel" }));
    ASSERT_EQ(request.fields.size(), 1);
    EXPECT_EQ(request.fields[0].name, "Name");
    EXPECT_EQ(request.fields[0].initial, "Synth 1");
    EXPECT_FALSE(page->program.state().has_setting("keyboard_channel_names"));
    EXPECT_EQ(k.channel_selector.get_items(), juce::StringArray({ "Synth 1", "Synth 2" }));

    // "Ok" with a name holding the separator: stored escaped.
    page->program.dialogs().push_texts(0, { "Lead, left" });
    page->program.long_press(*first, 600);
    EXPECT_EQ(page->setting("keyboard_channel_names").toString(), "Lead\\, left,Synth 2");
    EXPECT_NE(page->program.child_with_text(k.channel_selector, "Lead, left"), nullptr);

    page->program.restart();
    page->open();
    EXPECT_EQ(page->keyboard().channel_selector.get_items(), juce::StringArray({ "Lead, left", "Synth 2" }));
    EXPECT_EQ(page->keyboard().channel_states[0].name, "Lead, left");
}

TEST(KeyboardChannels, AChannelRenamedToNothingShowsItsOwnNameBeforeAndAfterARestart)
{
    // The name is stored as an empty entry; the channel shows the name the edition gives it,
    // which is also the name it reads back.
    struct Case
    {
        const char* channel;
        const char* stored;
    } cases[] = { { "Synth 1", ",Synth 2" }, { "Synth 2", "Synth 1," } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channel);
        auto page = Keys_Page::with_options(two_channels(false, { { "keyboard_view_mode", 1 } }), "Keys");
        auto& k = page->keyboard();
        ASSERT_TRUE(page->pick(k.channel_selector, c.channel));
        auto* cell = page->program.child_with_text(k.channel_selector, c.channel);
        ASSERT_NE(cell, nullptr);
        page->program.dialogs().push_texts(0, { "" });
        page->program.long_press(*cell, 600);
        EXPECT_EQ(page->setting("keyboard_channel_names").toString(), c.stored);
        EXPECT_EQ(k.channel_selector.get_items(), juce::StringArray({ "Synth 1", "Synth 2" }));

        page->program.restart();
        page->open();
        EXPECT_EQ(page->keyboard().channel_selector.get_items(), juce::StringArray({ "Synth 1", "Synth 2" }));
        // The dialog offers the name the channel shows.
        ASSERT_TRUE(page->pick(page->keyboard().channel_selector, c.channel));
        page->program.dialogs().push_button(1);
        page->program.long_press(*page->program.child_with_text(page->keyboard().channel_selector, c.channel), 600);
        ASSERT_NE(page->program.dialogs().last(), nullptr);
        EXPECT_EQ(page->program.dialogs().last()->fields[0].initial, c.channel);
        EXPECT_EQ(page->setting("keyboard_channel_names").toString(), c.stored);
    }
}

TEST(KeyboardChannels, ChoosingACustomScaleStoresItForTheChannelAndRelaysThePads)
{
    Keys_Page page({ { "keyboard_view_mode", 3 },
                     { "keyboard_scale_0", 19 },
                     { "custom_scale_0", "Seven:0:2:4:5:7:9:11:" },
                     { "custom_scale_1", "Pent:0:2:4:7:9:" } });
    auto& k = page.keyboard();
    ASSERT_TRUE(k.custom_scale.isEnabled());
    EXPECT_EQ(k.get_visible_columns(), 7);
    ASSERT_TRUE(page.choose(k.custom_scale.scale_selector, "Pent"));
    EXPECT_EQ((int) page.setting("keyboard_custom_scale_0"), 1);
    EXPECT_EQ(k.get_visible_columns(), 5);
    const int base = 12 * k.octave_selector.get_selected_index();
    EXPECT_EQ(k.pads[59]->note, base + 7);
    EXPECT_EQ(k.pads[60]->note, base + 9);
    EXPECT_FALSE(k.pads[61]->isShowing());
}

//==============================================================================================
// The drum pads.

TEST(Drumpads, APadSendsItsNoteOnTheDrumChannelWhereTheEngineKeepsChannels)
{
    // The engine puts every note on the synth's MIDI channel (1 here) unless its stored channel
    // setting is omni (-1); then the pads' drum channel, 10, reaches the synth.
    struct Case
    {
        const char* engine_channel; // the stored "midi_ch", or none
        const char* on;
        const char* off;
    } cases[] = { { nullptr, "90", "80" }, { "-1", "99", "89" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.on);
        auto o = drum_pads();
        if (c.engine_channel != nullptr)
        {
            // The engine reads its stored MIDI settings once they have been changed.
            o.settings.push_back({ "midi_sets_dirty", 1 });
            o.settings.push_back({ "midi_ch", juce::String(c.engine_channel).getIntValue() });
        }
        auto page = Keys_Page::with_options(std::move(o), "Drumpad");
        auto& d = page->drumpads();
        ASSERT_TRUE(d.isShowing());
        ASSERT_TRUE(d.pads[15]->isShowing());
        page->sent();
        page->program.click(*d.pads[0], {}, top_of(*d.pads[0]));
        page->program.click(*d.pads[15], {}, top_of(*d.pads[15]));
        const juce::String on(c.on), off(c.off);
        EXPECT_EQ(page->sent(), (Texts{ on + " 24 7F", off + " 24 00", on + " 33 7F", off + " 33 00" }));
        EXPECT_EQ(d.get_last_pad(), 15);

        // "Fixed" plays the "Vel" slider's value.
        page->program.click(d.fixed_button);
        page->program.click(*d.pads[15], {}, top_of(*d.pads[15]));
        EXPECT_EQ(page->sent(), (Texts{ on + " 33 64", off + " 33 00" }));
        EXPECT_TRUE(d.drumpad_states[15].fixed_velocity);
    }
}

TEST(Drumpads, ARepeatRateRepeatsThePadWhileHeldOrLatched)
{
    auto page = Keys_Page::with_options(drum_pads(), "Drumpad");
    auto& d = page->drumpads();
    auto& arp = engine_arp(*page);
    auto& kick = *d.pads[0];
    page->program.click(kick); // the pad the controls show
    page->program.clock().advance(10);
    const int slot = 0; // the kick's channel slot, the synth port's first channel
    ASSERT_TRUE(page->pick(d.repeat_selector, "1/16"));
    EXPECT_EQ(d.drumpad_states[0].repeat_rate_index, 8);
    EXPECT_EQ(arp.get_repeat_slot(slot)->rate_index, 7);
    EXPECT_FALSE(arp.get_repeat_slot(slot)->active);

    // Without "Latch" the repeat runs while the pad is held.
    page->sent();
    page->program.click(kick, {}, top_of(kick));
    EXPECT_EQ(page->sent(), Texts{}); // no direct hit
    EXPECT_FALSE(arp.get_repeat_slot(slot)->active);
    EXPECT_EQ(kick.getButtonText(), "Kick");

    // With it the repeat keeps running, and the pad shows it.
    page->program.click(d.latch_button);
    EXPECT_TRUE(d.drumpad_states[0].latch);
    page->program.click(kick, {}, top_of(kick));
    EXPECT_TRUE(arp.get_repeat_slot(slot)->active);
    EXPECT_EQ(arp.get_repeat_slot(slot)->note, 36);
    EXPECT_EQ(kick.getButtonText(), "[Kick]");
    page->program.clock().tick(1000);
    EXPECT_GE(count_note(page->sent(), 36).first, 4); // 1/16 at 120 bpm: eight a second

    page->program.click(d.latch_button);
    EXPECT_FALSE(arp.get_repeat_slot(slot)->active);
    EXPECT_EQ(kick.getButtonText(), "Kick");

    // Rate "None" hits the pad again.
    page->program.click(kick);
    ASSERT_TRUE(page->pick(d.repeat_selector, "None"));
    page->program.clock().advance(10);
    page->sent();
    page->program.click(kick, {}, top_of(kick));
    EXPECT_EQ(page->sent(), (Texts{ "90 24 7F", "80 24 00" }));
}

TEST(Drumpads, ADragOnARepeatingPadSetsItsVelocityUnlessFixed)
{
    auto page = Keys_Page::with_options(drum_pads(), "Drumpad");
    auto& d = page->drumpads();
    auto& arp = engine_arp(*page);
    auto& kick = *d.pads[0];
    page->program.click(kick);
    page->program.click(d.latch_button);
    ASSERT_TRUE(page->pick(d.repeat_selector, "1/8"));

    const int h = kick.getHeight();
    page->program.drag(kick, { kick.getWidth() / 2, h - 2 }, top_of(kick));
    EXPECT_TRUE(arp.get_repeat_slot(0)->active);
    EXPECT_EQ(arp.get_repeat_slot(0)->velocity, 127);
    EXPECT_EQ(d.drumpad_states[0].repeat_velocity, 127);

    page->program.click(d.fixed_button);
    page->program.drag(kick, top_of(kick), { kick.getWidth() / 2, h - 2 });
    EXPECT_EQ(d.drumpad_states[0].repeat_velocity, 127);
}

TEST(Drumpads, QuantAndLinkAreStoredPerPadAndForThePads)
{
    auto page = Keys_Page::with_options(drum_pads(), "Drumpad");
    auto& d = page->drumpads();
    ASSERT_TRUE(d.quant_button.isShowing());
    page->program.click(*d.pads[0]);
    page->program.click(d.quant_button);
    EXPECT_TRUE((bool) page->setting("drumpad_link_quant_0"));
    page->program.click(*d.pads[5]);
    EXPECT_FALSE(d.quant_button.getToggleState()); // the pad's own
    page->program.click(d.quant_button);
    EXPECT_TRUE((bool) page->setting("drumpad_link_quant_5"));
    page->program.click(d.link_button);
    EXPECT_TRUE((bool) page->setting("drumpad_link_active"));
}
