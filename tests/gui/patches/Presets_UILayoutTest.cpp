// The patch panel's layout rules as pure functions: the visibility rules, the five
// arrangements, the name grid's pages and the grid dimensions.
#include "gui/patches/Presets_UI.h"

#include <gtest/gtest.h>

using nep_gui::Presets_UI;
using Child = Presets_UI::Child;
using Form = Presets_UI::Form;

namespace
{
// Sets the fields that most rules depend on and leaves the others at their defaults, options
// included. Banks are on, so a test for a store without banks has to switch them off itself.
Presets_UI::Layout_State state(Form form, bool expanded, bool bar_mode)
{
    Presets_UI::Layout_State s;
    s.form = form;
    s.expanded = expanded;
    s.bar_mode = bar_mode;
    s.use_banks = true;
    return s;
}

/** Visible, hidden or left alone ('-'). */
char shown(const Presets_UI::Visibility& v, Child c)
{
    // The entry is an optional bool, indexed by the value of the Child. An empty one means that no
    // rule has decided, which is a different result from hidden, so it must be tested before the
    // value is read.
    const auto& x = v[(size_t) c];
    return !x.has_value() ? '-' : *x ? 'y' : 'n';
}
} // namespace

TEST(PresetsUILayout, VisibilityTruthTable)
{
    // Main-window options: SysEx files off, load/save on, send off.
    Presets_UI::Options main;
    main.has_sysex_files = false;
    main.has_load_save = true;
    Presets_UI::Options with_send = main;
    // Differs from the main options in two switches, send and SysEx files, so a row that uses it
    // shows the effect of one of those.
    with_send.has_send = true;
    with_send.has_sysex_files = true;

    struct Row
    {
        Form form;
        bool expanded, bar, performance;
        // Points to one of the two option sets above, which live as long as the table.
        const Presets_UI::Options* options;
        Child child;
        char expected;
    };
    // The rules are applied in order and a later one overrides an earlier one. On the desktop with
    // SysEx files off, the SysEx bank button would be hidden, but bar mode shows it through a
    // later rule. When a rule is added, its position therefore counts as much as its condition.
    const Row rows[] = {
        // Desktop.
        { Form::desktop, false, false, false, &main, Child::load_sysex_patch, 'n' },
        { Form::desktop, false, false, false, &with_send, Child::load_sysex_patch, 'y' },
        { Form::desktop, false, false, false, &with_send, Child::send, 'n' },
        { Form::desktop, false, true, false, &with_send, Child::send, 'y' },
        { Form::desktop, false, false, false, &main, Child::fetch, 'y' },
        { Form::desktop, true, false, false, &main, Child::fetch, 'n' }, // expanded hides fetch only
        { Form::desktop, true, false, false, &main, Child::upload, 'y' },
        { Form::desktop, false, false, false, &main, Child::upload_all, 'n' },
        { Form::desktop, false, false, false, &main, Child::audition, 'y' },
        { Form::desktop, false, false, false, &main, Child::patch_number_label, 'n' },
        { Form::desktop, false, false, false, &main, Child::bank_selector, 'y' },
        { Form::desktop, false, false, false, &main, Child::upload_bank_selector, 'y' },
        { Form::desktop, false, false, false, &main, Child::store_to, '-' },
        { Form::desktop, false, true, false, &main, Child::store_to, 'y' },        // rule 20
        { Form::desktop, false, true, false, &main, Child::load_sysex_bank, 'y' }, // rule 20 over rule 3
        { Form::desktop, false, false, false, &main, Child::next, '-' },
        // Phone and tablet.
        { Form::phone, false, false, false, &main, Child::next, 'y' },
        { Form::phone, true, false, false, &main, Child::next, 'n' },
        { Form::tablet, false, false, false, &main, Child::init, 'y' },
        { Form::tablet, false, false, true, &main, Child::init, 'n' },
        { Form::tablet, true, false, false, &main, Child::store_to, 'y' },
        { Form::tablet, false, false, false, &main, Child::store_to, 'n' },
        { Form::tablet, true, false, false, &main, Child::load_bank, 'y' },
        { Form::tablet, false, false, false, &main, Child::load_bank, 'n' },
        { Form::phone, true, false, false, &with_send, Child::load_sysex_bank, 'n' }, // rule 19 over 3
        { Form::phone, true, false, false, &with_send, Child::load_sysex_patch, 'y' },
        { Form::phone, false, false, false, &with_send, Child::load_sysex_patch, 'n' },
        { Form::phone, false, false, false, &main, Child::upload, 'y' }, // rule 20 over rule 5
        { Form::phone, false, false, true, &main, Child::upload, 'n' },
        { Form::phone, true, false, false, &with_send, Child::send, 'y' },
        { Form::phone, true, false, false, &main, Child::upload_all, 'y' },
        { Form::phone, false, false, false, &main, Child::upload_all, 'n' },
        { Form::phone, true, false, false, &main, Child::fetch_all, 'y' },
        { Form::phone, true, false, false, &main, Child::init_all, 'y' },
        { Form::phone, false, false, false, &main, Child::init_all, 'n' },
        { Form::phone, false, false, false, &main, Child::audition, 'n' },
        { Form::phone, false, false, false, &main, Child::bank_selector, '-' },
        { Form::phone, false, false, false, &main, Child::upload_bank_selector, 'y' },
    };
    for (const auto& r : rows)
    {
        // Each row starts from a fresh state, so no setting carries over from the row before.
        auto s = state(r.form, r.expanded, r.bar);
        s.performance = r.performance;
        s.options = *r.options;
        // Passing false applies the complete set of rules. The next test passes true to stop after
        // the first group.
        EXPECT_EQ(shown(Presets_UI::child_visibility(s, false), r.child), r.expected)
            << "form " << (int) r.form << " expanded " << r.expanded << " bar " << r.bar << " perf "
            << r.performance << " child " << (int) r.child;
    }
}

TEST(PresetsUILayout, FirstGroupOfRulesLeavesTheFormRulesOut)
{
    auto s = state(Form::phone, false, false);
    // The table above expects upload to be visible in this same phone state once all the rules
    // have run. Stopping after the first group leaves it hidden and leaves the step buttons
    // undecided.
    const auto first = Presets_UI::child_visibility(s, true);
    EXPECT_EQ(shown(first, Child::upload), 'n'); // rule 5 alone: not expanded
    EXPECT_EQ(shown(first, Child::next), '-');
    EXPECT_EQ(shown(first, Child::upload_patch_selector), '-');
    // Without banks there is no bank to upload to, so the selector that the table shows as visible
    // is hidden even with the full rules.
    s.use_banks = false;
    EXPECT_EQ(shown(Presets_UI::child_visibility(s, false), Child::upload_bank_selector), 'n');
}

TEST(PresetsUILayout, TheStateChoosesOneOfFiveArrangements)
{
    using Kind = Presets_UI::Arrangement_Kind;
    // On the desktop the bar flag decides, and expanding the block does not change its kind. On
    // the touch forms expanded is looked at first: a phone with both flags set gets the expanded
    // arrangement, not the bar.
    const std::tuple<Form, bool, bool, Kind> cases[] = {
        { Form::desktop, false, false, Kind::desktop_block },
        { Form::desktop, true, false, Kind::desktop_block },
        { Form::desktop, false, true, Kind::desktop_bar },
        { Form::phone, true, true, Kind::mobile_expanded },
        { Form::tablet, false, true, Kind::mobile_bar },
        { Form::tablet, false, false, Kind::mobile_row },
    };
    for (const auto& [form, expanded, bar, kind] : cases)
        EXPECT_EQ(Presets_UI::arrangement(state(form, expanded, bar)).kind, kind)
            << (int) form << expanded << bar;
}

TEST(PresetsUILayout, DesktopBlockRowsFollowTheOptions)
{
    auto s = state(Form::desktop, false, false);
    // Combined buttons let one load button per row stand for several actions, which is why the
    // separate save buttons have no place in this arrangement.
    s.combine_preset_buttons = true;
    s.options.has_load_save = true;
    s.options.has_sysex_files = false;
    auto a = Presets_UI::arrangement(s);
    ASSERT_EQ(a.lines.size(), 5u); // selectors, store, transfer, patch file, bank file
    // Equal minimum and maximum fix the row at 30 pixels, so it does not stretch with the panel.
    EXPECT_EQ(a.lines[0].as_item.max_h, 30);
    EXPECT_EQ(a.lines[0].as_item.min_h, 30);
    EXPECT_EQ(a.lines[0].items.front().child, Child::bank_selector);
    EXPECT_EQ(a.lines[2].items.back().child, Child::gap);
    EXPECT_EQ(a.lines[3].items.front().child, Child::load);
    for (auto c : { Child::save, Child::save_bank, Child::send, Child::audition, Child::extract_pattern })
        EXPECT_FALSE(a.places(c)) << (int) c;

    s.combine_preset_buttons = false;
    s.options.has_extract_sounds = true;
    s.use_banks = false;
    // Separate buttons add a row for SysEx patches and one for SysEx banks, and extraction adds
    // the last, which takes the count from 5 to 8. SysEx files are still switched off in these
    // options, yet their buttons get places: the arrangement gives a place, while child_visibility
    // decides what is shown.
    a = Presets_UI::arrangement(s);
    ASSERT_EQ(a.lines.size(), 8u);
    EXPECT_EQ(a.lines[5].items[1].child, Child::save_sysex_patch);
    EXPECT_EQ(a.lines[6].items[1].child, Child::save_sysex_bank);
    EXPECT_EQ(a.lines[7].items[0].child, Child::extract_sounds);
    // Switching off use_banks takes the selector out of the first row altogether instead of
    // leaving an empty place for it.
    EXPECT_FALSE(a.places(Child::bank_selector));

    // Without a SysEx bank save button the two SysEx rows become one. The bank load button moves
    // to the second place of row 5, where the patch save button stood, and the count drops to 7.
    s.options.has_sysex_bank_save = false;
    a = Presets_UI::arrangement(s);
    ASSERT_EQ(a.lines.size(), 7u);
    EXPECT_EQ(a.lines[5].items[1].child, Child::load_sysex_bank);
}

TEST(PresetsUILayout, BarsAndTouchRows)
{
    auto s = state(Form::desktop, false, true);
    auto a = Presets_UI::arrangement(s);
    EXPECT_EQ(a.lines[0].items.front().child, Child::bank_selector);
    EXPECT_EQ(a.lines[0].items.front().max_w, 40);
    // The check two lines down reads the item at size minus 2. The size is unsigned, so with fewer
    // than two items that index would wrap to a huge number.
    ASSERT_GE(a.lines[0].items.size(), 2u);
    EXPECT_EQ(a.lines[0].items.back().child, Child::audition); // the audition needs a place to be pressed
    EXPECT_EQ(a.lines[0].items[a.lines[0].items.size() - 2].child, Child::save);
    EXPECT_FALSE(a.places(Child::send));
    // Audition is the last item, so without it the bar simply ends at save and no empty place
    // remains.
    s.options.has_audition = false;
    EXPECT_EQ(Presets_UI::arrangement(s).lines[0].items.back().child, Child::save);

    // Performance mode on the touch bar: reload is the only control after the step buttons.
    s = state(Form::phone, false, true);
    s.performance = true;
    a = Presets_UI::arrangement(s);
    // Four items come before reload, which is then the fifth and last.
    ASSERT_EQ(a.lines[0].items.size(), 5u);
    EXPECT_EQ(a.lines[0].items.back().child, Child::reload);

    // The default touch row keeps at most 50 pixels for the hidden label.
    s = state(Form::tablet, false, false);
    a = Presets_UI::arrangement(s);
    EXPECT_EQ(a.lines[0].items[3].child, Child::patch_number_label);
    EXPECT_EQ(a.lines[0].items[3].max_w, 50);

    // Backup and restore need the edition switch as well as the options.
    s = state(Form::tablet, true, false);
    // The options are set first and the edition switch afterwards, so the two checks show that the
    // options alone are not enough.
    s.options.has_backup = s.options.has_restore = true;
    EXPECT_FALSE(Presets_UI::arrangement(s).places(Child::backup));
    s.has_backup_restore = true;
    EXPECT_TRUE(Presets_UI::arrangement(s).places(Child::backup));
    EXPECT_TRUE(Presets_UI::arrangement(s).places(Child::restore));
}

TEST(PresetsUILayout, NameGridPagesAndDimensions)
{
    // The phone cases sit on both sides of each limit: up to 32 names fit on one page, 33 to 64
    // need two, and 65 or more need four. On the tablet 64 names still fit on one page and 1024
    // take two.
    const std::tuple<int, Form, int> pages[] = {
        { 1024, Form::phone, 4 }, { 1024, Form::tablet, 2 }, { 65, Form::phone, 4 },  { 64, Form::phone, 2 },
        { 33, Form::phone, 2 },   { 32, Form::phone, 1 },    { 64, Form::tablet, 1 },
    };
    for (const auto& [size, form, expected] : pages)
        EXPECT_EQ(Presets_UI::viewer_pages(size, form), expected) << size << " " << (int) form;
    // The synth's store on the touch forms: 4 pages of 32 cells in 8 rows, or 2 of 64 in 16.
    EXPECT_EQ(1024 / 8 / Presets_UI::viewer_pages(1024, Form::phone) / 4, 8);
    EXPECT_EQ(1024 / 8 / Presets_UI::viewer_pages(1024, Form::tablet) / 4, 16);

    using Dims = std::pair<int, int>;
    // The second number is the size divided by the first, rounded up: 128 names at 6 across need
    // 22, since 21 would hold just 126. It is also held to a limit, so 1024 names on the desktop
    // stop at 20 instead of 128, and 128 names on a phone stop at 12 instead of 32.
    EXPECT_EQ(Presets_UI::name_grid_dims(128, Form::desktop, false), Dims(8, 16));
    EXPECT_EQ(Presets_UI::name_grid_dims(1024, Form::desktop, false), Dims(8, 20));
    EXPECT_EQ(Presets_UI::name_grid_dims(128, Form::tablet, false), Dims(6, 22));
    EXPECT_EQ(Presets_UI::name_grid_dims(64, Form::tablet, false), Dims(4, 16));
    EXPECT_EQ(Presets_UI::name_grid_dims(128, Form::phone, false), Dims(4, 12));
    EXPECT_EQ(Presets_UI::name_grid_dims(128, Form::desktop, true), Dims(2, 20));
    EXPECT_EQ(Presets_UI::upload_grid_dims(128), Dims(8, 16));
    // Nine slots at 8 across leave one over, which still needs a second line.
    EXPECT_EQ(Presets_UI::upload_grid_dims(9), Dims(8, 2));
    // Divided by 8 the full store would need 128, but the result is held at 12. Forty names need
    // exactly 5 and stay below that limit.
    EXPECT_EQ(Presets_UI::morph_grid_dims(1024), Dims(8, 12));
    EXPECT_EQ(Presets_UI::morph_grid_dims(40), Dims(8, 5));
}

TEST(PresetsUILayout, SlotsPerBank)
{
    EXPECT_EQ(Presets_UI::per_bank(1024, 8), 128);
    EXPECT_EQ(Presets_UI::per_bank(640, 5), 128);
    // No banks gives 0 instead of a division by zero, so a caller has to expect an empty bank.
    EXPECT_EQ(Presets_UI::per_bank(100, 0), 0);
    // Zero is the special case here, not negative counts: -1 divided by -1 gives 1.
    EXPECT_EQ(Presets_UI::per_bank(-1, -1), 1);
    EXPECT_EQ(Presets_UI::per_bank(130, 1), 130);
}

TEST(PresetsUILayout, UploadSelectorTextColour)
{
    // The brightness weighs the channels by how bright they look, with blue counting least at
    // 0.114. JUCE's own getBrightness takes the largest channel and would rate pure blue as fully
    // bright. The two greys lie one step either side of one half: 0x80 is 128 of 255 and gets
    // black text, 0x7f is 127 of 255 and gets white.
    const std::pair<juce::Colour, juce::Colour> cases[] = {
        { juce::Colour(0xffffff00), juce::Colours::black }, // yellow, brightness 0.886
        { juce::Colour(0xff0000ff), juce::Colours::white }, // blue, 0.114
        { juce::Colour(0xff808080), juce::Colours::black }, // 0.502
        { juce::Colour(0xff7f7f7f), juce::Colours::white }, // 0.498
    };
    for (const auto& [background, text] : cases)
        EXPECT_EQ(Presets_UI::selector_text_colour(background), text) << background.toString();
}
