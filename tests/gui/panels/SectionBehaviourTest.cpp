// The section's title menu, keys, A/B compare and dirty mark, with real parameters of the
// Vurarazevi table on a MIDI engine over fake devices.
#include "app/AudioAppState.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/Parameters.h"
#include "SectionRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using nep_gui::Section_Key;
using nep_gui::Title_Menu_Entry;
using nep_gui::UIComponent_Section;
namespace Id = nep_gui::Title_Menu_Id;

namespace
{
using tonvane_test::Section_Rig;

// Keeps only the ids, in menu order, so one vector comparison checks both which entries exist and
// how they are arranged. Separators count too and show up as id 0.
std::vector<int> ids_of(const std::vector<Title_Menu_Entry>& entries)
{
    std::vector<int> ids;
    for (auto& e : entries)
        ids.push_back(e.id);
    return ids;
}
} // namespace

// Calls title_menu_entries directly, without a section. Its second argument decides where A/B
// lives: true leaves it out of the menu, false makes it the first item. The third argument says
// whether A/B is on at the moment.
TEST(SectionTitleMenu, ItemsAndTheirStatesUnderAB)
{
    nep_gui::Section_Options all;
    // The zeros are separators between the copy/paste pair, the load/save pair and the four value
    // items. The comparison is exact, so an added, moved or doubled separator fails here.
    EXPECT_EQ(ids_of(nep_gui::title_menu_entries(all, true, false)),
              (std::vector<int>{ 1, 2, 0, 3, 4, 0, 5, 6, 7, 8 }));

    struct Row
    {
        int id;
        const char* text;
        bool enabled_under_ab;
    };
    const Row rows[] = { { Id::copy, "Copy", true },
                         { Id::paste, "Paste", true },
                         { Id::load, "Load", false },
                         { Id::save, "Save", false },
                         { Id::init, "Init", false },
                         { Id::reset, "Reset", false },
                         { Id::rand_dials, "Rand Dials", false },
                         { Id::rand_all, "Rand All", false } };
    // The same rows run with A/B off and then on, so an item that is wrongly disabled in the
    // normal state is caught as well.
    for (const bool ab : { false, true })
    {
        const auto entries = nep_gui::title_menu_entries(all, true, ab);
        for (auto& row : rows)
        {
            SCOPED_TRACE(row.text);
            auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.id == row.id; });
            // An ASSERT, because the next two lines dereference the iterator and must not run at
            // the end position.
            ASSERT_NE(it, entries.end());
            EXPECT_EQ(it->text, row.text);
            // With A/B off the left side is true, so each row must be enabled. With it on, the
            // table decides: Load gives !true || false and must be disabled, while Copy gives
            // !true || true and stays usable.
            EXPECT_EQ(it->enabled, !ab || row.enabled_under_ab);
        }
    }

    // A/B as a menu item comes first, ticked while on and never disabled.
    const auto with_ab = nep_gui::title_menu_entries(all, false, true);
    // Stops the test before entries 0 and 1 are read from a list that is too short.
    ASSERT_GE(with_ab.size(), 2u);
    EXPECT_EQ(with_ab[0].id, Id::ab);
    EXPECT_EQ(with_ab[0].text, "A/B");
    EXPECT_TRUE(with_ab[0].enabled);
    EXPECT_TRUE(with_ab[0].ticked);
    EXPECT_EQ(with_ab[1].id, 0);

    // Switching off two groups must take their separators along. What is left is 5 to 8 with no
    // leading 0.
    nep_gui::Section_Options few;
    few.has_copy_paste = false;
    few.has_load_save = false;
    EXPECT_EQ(ids_of(nep_gui::title_menu_entries(few, true, false)), (std::vector<int>{ 5, 6, 7, 8 }));
    few.has_menu = false;
    // Passing false as the second argument would normally put A/B into the menu, but has_menu =
    // false wins and leaves the list empty.
    EXPECT_TRUE(nep_gui::title_menu_entries(few, false, false).empty());
}

// Tests section_key_action as a plain mapping from key and modifiers to an action and a step. No
// section is involved, so whether a key is refused or consumed is left to the handle_key tests.
TEST(SectionKeys, TheKeyTable)
{
    using A = Section_Key::Action;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto command = juce::ModifierKeys::commandModifier;
    struct Row
    {
        int key;
        int mods;
        A action;
        int step;
    };
    // Modifiers matter only for R and the arrows in this table; Command+P and Shift+S act like the
    // bare letters. For R, Shift is decided before Command, which is why Shift+Command gives
    // rand_all and not reset. Shift makes an arrow step 10 instead of 1.
    const Row rows[] = {
        { 'C', 0, A::copy, 0 },
        { 'c', 0, A::copy, 0 },
        { 'P', command, A::paste, 0 },
        { 'L', 0, A::load, 0 },
        { 'S', shift, A::save, 0 },
        { 'I', 0, A::init, 0 },
        { 'R', shift, A::rand_all, 0 },
        { 'R', shift | command, A::rand_all, 0 },
        { 'R', command, A::reset, 0 },
        { 'R', 0, A::rand_dials, 0 },
        { juce::KeyPress::upKey, 0, A::step, 1 },
        { juce::KeyPress::upKey, shift, A::step, 10 },
        { juce::KeyPress::downKey, 0, A::step, -1 },
        { juce::KeyPress::downKey, shift, A::step, -10 },
        { 'X', 0, A::none, 0 },
    };
    for (auto& row : rows)
    {
        // The key is printed as its numeric code, so 'C' appears as 67 in a failure message.
        SCOPED_TRACE(juce::String(row.key) + " mods " + juce::String(row.mods));
        const auto k = nep_gui::section_key_action(row.key, juce::ModifierKeys(row.mods));
        EXPECT_EQ(k.action, row.action);
        EXPECT_EQ(k.step, row.step);
    }
}

TEST(SectionKeys, ArrowsAreConsumedAndStepTheSliderUnderTheMouse)
{
    Section_Rig r;
    // The first control of the rig's section is the slider bound to r.detune. The tests rely on
    // that order, and the cast is asserted before it is used.
    auto* labelled = dynamic_cast<nep_gui::LabelSlider*>(r.section->m_section_controls[0]);
    ASSERT_NE(labelled, nullptr);
    auto& slider = labelled->m_slider;
    // The synchronous notification carries the start value through the listeners at once, so the
    // step below begins from a settled 20 and no message loop is needed.
    slider.setValue(20.0, juce::sendNotificationSync);
    EXPECT_TRUE(r.section->handle_key({ Section_Key::Action::step, 10 }, &slider));
    EXPECT_EQ(slider.getValue(), 30.0);
    // 20 plus a step of 10 must reach the parameter too, not just the slider.
    EXPECT_EQ(r.detune->get_current_val(), 30);
    // With no slider under the mouse there is nothing to step, yet the arrow still counts as
    // handled. A default Section_Key, on the next line, is not handled even when a slider is
    // given.
    EXPECT_TRUE(r.section->handle_key({ Section_Key::Action::step, -1 }, nullptr));
    EXPECT_FALSE(r.section->handle_key({}, &slider));
}

// Follows one parameter through a full A/B cycle. Switching on saves the edited values (A), shows
// the patch values (B) and disables the controls. Switching off puts A back and enables them
// again.
TEST(SectionAB, OnTwiceKeepsTheFirstValuesAndLocksValueKeys)
{
    Section_Rig r;
    r.detune->set_val(40, true); // A: edited
    r.section->process_ab(true, false);
    EXPECT_TRUE(r.section->m_ab_active);
    EXPECT_EQ(r.detune->get_current_val(), r.detune->patch_val.load()); // B: the loaded patch
    for (auto* c : r.section->m_section_controls)
        EXPECT_FALSE(c->isEnabled());

    // A second "on" neither saves B over A nor unlocks anything.
    r.section->process_ab(true, false);
    // Keys that change values are refused while A/B is on, but still consumed.
    r.detune->set_val(77, true);
    EXPECT_TRUE(r.section->handle_key(nep_gui::section_key_action('I', {}), nullptr));
    // 'I' maps to init, which would have moved the value away from 77 had it run. The true result
    // above only means the key was consumed.
    EXPECT_EQ(r.detune->get_current_val(), 77);

    // The 77 set while A/B was on is thrown away and 40 returns. Had the second "on" saved again,
    // the patch value would come back here instead of 40.
    r.section->process_ab(false, false);
    EXPECT_EQ(r.detune->get_current_val(), 40);
    for (auto* c : r.section->m_section_controls)
        EXPECT_TRUE(c->isEnabled());
    // Off twice restores once: a later edit stays.
    r.detune->set_val(50, true);
    r.section->process_ab(false, false);
    EXPECT_EQ(r.detune->get_current_val(), 50);
}

// Switching A/B off must bring back each control's earlier enabled state instead of enabling them
// all. Control 1 is disabled beforehand and control 0 serves as the enabled counterpart.
TEST(SectionAB, ControlsDisabledBeforeStayDisabled)
{
    Section_Rig r;
    r.section->m_section_controls[1]->setEnabled(false);
    r.section->process_ab(true, true);
    r.section->process_ab(false, true);
    EXPECT_TRUE(r.section->m_section_controls[0]->isEnabled());
    EXPECT_FALSE(r.section->m_section_controls[1]->isEnabled());
}

TEST(SectionDirty, AnEditShowsTheMarkAndInitClearsIt)
{
    Section_Rig r;
    // Sets a known starting point: a fresh rig matches its patch, so the check finds nothing to
    // mark.
    r.section->update_dirty_state(true, false);
    EXPECT_FALSE(r.title().startsWith("*"));

    auto* labelled = dynamic_cast<nep_gui::LabelSlider*>(r.section->m_section_controls[0]);
    ASSERT_NE(labelled, nullptr);
    // An offset from the patch value, rather than a fixed number, makes sure that the edit differs
    // from whatever the rig loaded.
    labelled->m_slider.setValue(r.detune->patch_val.load() + 3, juce::sendNotificationSync);
    // The edit is noticed through the message queue, so the title is only up to date once the
    // pending messages have run.
    tonvane_test::drain_messages();
    EXPECT_EQ(r.title(), "*" + r.section->m_display_name);

    r.section->update_dirty_state(false, false); // never changes anything
    EXPECT_TRUE(r.title().startsWith("*"));
    // Reset makes the values match the patch again and the mark goes at once, with no draining in
    // between.
    r.section->process_menu(Id::reset);
    EXPECT_FALSE(r.title().startsWith("*"));
}

TEST(SectionDirty, AControllerFromAnotherThreadShowsTheMarkAfterTheLoopTurns)
{
    Section_Rig r;
    r.section->update_dirty_state(true, false);
    ASSERT_FALSE(r.title().startsWith("*"));
    // The modulo keeps the value within 0 to max. With a max of 127 and a patch value of 125, (125
    // + 5) % 128 gives 2. The result differs from the patch value for any max above 4, so the
    // section is certain to become dirty.
    const int value = (r.detune->patch_val.load() + 5) % (r.detune->max + 1);
    // Joining at once means the change is complete before the title is read. If the title is still
    // unmarked then, that is because the message thread has not run, not because the worker was
    // late.
    std::thread([&] { r.detune->set_val(value, true); }).join();
    // Nothing is shown until the message thread runs.
    EXPECT_FALSE(r.title().startsWith("*"));
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return r.title().startsWith("*"); }));

    // A check posted from a worker thread runs on the message thread too.
    r.detune->set_val(r.detune->patch_val.load(), false);
    // The value already equals the patch value again, so this check is what removes the mark. It
    // is only queued here and takes effect in the loop below.
    std::thread([&] { r.section->update_dirty_state(true, false); }).join();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !r.title().startsWith("*"); }));
}

TEST(SectionTitleBar, ABAndOptSitAtTheRightOfTheTitle)
{
    Section_Rig r;
    auto& s = *r.section;
    // A round width makes the expected sizes easy to work out: 0.85 * 40 = 34 and 1.2 * 40 = 48.
    s.m_button_width = 40;
    s.draw_label();
    const int t = s.title_strip_size();
    const auto ab = s.m_ab_button.getBounds();
    const auto opt = s.m_opt_button.getBounds();
    EXPECT_TRUE(s.m_ab_button.isVisible());
    EXPECT_TRUE(s.m_opt_button.isVisible());
    EXPECT_EQ(ab.getWidth(), 34);  // 0.85 button widths
    EXPECT_EQ(opt.getWidth(), 48); // 1.2 button widths on the desktop
    EXPECT_LE(opt.getRight(), s.getWidth() - s.m_flex_margin_x - 4);
    EXPECT_GT(opt.getX(), ab.getRight());
    EXPECT_LE(ab.getBottom(), t);
    // The title text may use the space from the left edge up to A/B. Its left limit is 0 because
    // this section has no custom buttons.
    EXPECT_EQ(s.m_label_right, ab.getX());
    EXPECT_EQ(s.m_label_left, 0);
}

TEST(SectionValueSlots, SaveSectionPromptStoresTheValuesAndLoadRestoresThem)
{
    Section_Rig r;
    // Gives the section a slot store and a settings object to write to, which the test then
    // inspects side by side.
    tonvane_test::Slot_Settings settings(*r.section);
    auto* store = settings.store;
    auto& properties = settings.properties;
    ASSERT_NE(store, nullptr);
    const int set = r.section->m_values_index;
    // -1 means the section has no value set, and the keys built from the index below would then be
    // meaningless.
    ASSERT_NE(set, -1);

    r.detune->set_val(45, true);
    tonvane_test::ScriptedDialogs dialogs;
    // The scripted answer is the index of the button pressed, here 0 for "Ok", followed by the
    // text for each field. It has to be queued before the dialog opens.
    dialogs.push_texts(0, { "Bright" });
    r.section->ask_save_name(2);
    // The answer comes back through the message loop, so nothing has been stored until it has been
    // drained.
    tonvane_test::drain_messages();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const auto& asked = dialogs.requests()[0];
    EXPECT_EQ(asked.title, "Save Section");
    EXPECT_EQ(asked.message, "Please enter name");
    ASSERT_EQ(asked.fields.size(), 1);
    EXPECT_EQ(asked.fields[0].name, "Filename");
    EXPECT_EQ(asked.buttons, (juce::StringArray{ "Ok", "Cancel" }));

    EXPECT_EQ(store->get_slot_name(set, 2), "Bright");
    // The settings use nested keys. For set 4 the slot name would be under "_section:4:2", and
    // each parameter value under that key plus ":" and the parameter's clip key, stored as text.
    const auto prefix = "_section:" + juce::String(set) + ":2";
    EXPECT_EQ(properties.getValue(prefix), "Bright");
    const auto key = r.table.params.get_clip_key(*r.detune);
    EXPECT_EQ(properties.getValue(prefix + ":" + key), "45");

    // Cancel stores nothing.
    dialogs.push_texts(1, { "Dark" });
    r.section->ask_save_name(3);
    tonvane_test::drain_messages();
    EXPECT_EQ(store->get_slot_name(set, 3), "");

    // Moves the value away from the saved 45, so that the load has something visible to restore.
    r.detune->set_val(10, true);
    EXPECT_TRUE(r.section->load_values_slot(2));
    EXPECT_EQ(r.detune->get_current_val(), 45);
    EXPECT_FALSE(r.section->load_values_slot(3)); // an empty slot changes nothing
    EXPECT_EQ(r.detune->get_current_val(), 45);
}

// Each row clicks the title once in a new rig. The clicked text is looked at first: a randomise
// text runs the randomiser whatever the mode, and other text toggles the section in the exclusion
// set of the active mode.
TEST(SectionTitleClicks, RandomiseTextsAndExclusionModes)
{
    struct Row
    {
        const char* text;
        bool rand_mode, morph_mode;
        const char* randomised; // randomiser call, or empty
        int rand_flag, morph_flag; // the section's entry afterwards, -1: the set stays empty
    };
    const Row rows[] = {
        { "Rand", false, false, "dials", -1, -1 },
        { "Rand Dials", true, false, "dials", -1, -1 }, // randomises, even in a mapping mode
        { "Rand All", false, false, "all", -1, -1 },
        { "Voice", false, false, "", -1, -1 },
        { "*Voice", true, false, "", 0, -1 }, // an empty set means all on: the click takes it out
        { "Voice", false, true, "", -1, 0 },
        { "Voice", true, true, "", 0, -1 }, // randomise wins when both are on
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.text) + (row.rand_mode ? " rand" : "") + (row.morph_mode ? " morph" : ""));
        Section_Rig r;
        auto& s = *r.section;
        auto* state = s.get_app_state();
        ASSERT_NE(state, nullptr);
        state->rand_exclusion_mapping = row.rand_mode;
        state->morph_exclusion_mapping = row.morph_mode;
        juce::StringArray calls;
        // m_randomiser is static and this lambda captures the local calls list by reference. It is
        // therefore cleared right after the click, before calls goes out of scope.
        UIComponent_Section::m_randomiser = [&](nep_midi::Parameters&, int, const juce::String&, bool all, bool) {
            calls.add(all ? "all" : "dials");
        };
        s.label_clicked(&s.m_title_label, row.text, 0, false);
        UIComponent_Section::m_randomiser = nullptr;
        // Both modes are switched off before the expectations, so neither is left on in the app
        // state for whatever uses it next.
        state->rand_exclusion_mapping = state->morph_exclusion_mapping = false;

        EXPECT_EQ(calls.joinIntoString(","), juce::String(row.randomised));
        auto flag = [&](const std::vector<bool>& set) {
            return set.empty() ? -1 : (int) set[(size_t) s.m_section];
        };
        EXPECT_EQ(flag(r.table.params.rand_sections), row.rand_flag);
        EXPECT_EQ(flag(r.table.params.morph_sections), row.morph_flag);
        if (row.rand_flag == 0 || row.morph_flag == 0)
        {
            // Only this section left the set; the highlight is white on dark grey and stays
            // when the pointer leaves the title.
            const auto& set = row.rand_flag == 0 ? r.table.params.rand_sections : r.table.params.morph_sections;
            // The first click turns an empty set into a full one with a single false entry. A
            // second false would mean that another section was excluded by accident.
            EXPECT_EQ(std::count(set.begin(), set.end(), false), 1);
            s.m_title_label.mouseExit(juce::MouseEvent(
                juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                &s.m_title_label, &s.m_title_label, juce::Time(), {}, juce::Time(), 1, false));
            EXPECT_EQ(s.m_title_label.findColour(juce::Label::backgroundColourId), juce::Colour(0xB0404040u));
            EXPECT_EQ(s.m_title_label.findColour(juce::Label::textColourId), juce::Colours::white);
        }
    }
}

TEST(SectionTitleClicks, ASecondClickTakesTheSectionBackAndEveryClickChecksTheMark)
{
    Section_Rig r;
    auto& s = *r.section;
    auto* state = s.get_app_state();
    ASSERT_NE(state, nullptr);
    // Shift and Command show the randomise texts that a click then reports.
    EXPECT_EQ(s.m_title_label.get_text(juce::ModifierKeys(juce::ModifierKeys::shiftModifier), false), "Rand Dials");
    EXPECT_EQ(s.m_title_label.get_text(juce::ModifierKeys(juce::ModifierKeys::commandModifier), false), "Rand All");

    state->morph_exclusion_mapping = true;
    s.label_clicked(&s.m_title_label, "Voice", 0, false);
    s.label_clicked(&s.m_title_label, "Voice", 0, false);
    state->morph_exclusion_mapping = false;
    // Guards the index below, and also shows that the set keeps its full size after the section is
    // taken back instead of becoming empty again.
    ASSERT_GT(r.table.params.morph_sections.size(), (size_t) s.m_section);
    EXPECT_TRUE(r.table.params.morph_sections[(size_t) s.m_section]);
    // A section that is in the morph set has its own highlight with black text, unlike the dark
    // one shown for an excluded section.
    EXPECT_EQ(s.m_title_label.findColour(juce::Label::backgroundColourId), juce::Colour(0xA0C080FFu));
    EXPECT_EQ(s.m_title_label.findColour(juce::Label::textColourId), juce::Colours::black);

    // Outside both modes a click changes no set but shows a change made behind the title's back.
    const auto before = r.table.params.morph_sections;
    // A patch value changed under the section (nothing tells it) makes it dirty.
    r.detune->patch_val = r.detune->get_current_val() + 2;
    EXPECT_FALSE(r.title().startsWith("*"));
    // Passes the title's own text, so the click cannot be taken for one of the randomise texts.
    s.label_clicked(&s.m_title_label, s.m_title_label.getText(), 0, false);
    EXPECT_TRUE(r.title().startsWith("*"));
    EXPECT_EQ(r.table.params.morph_sections, before);
    EXPECT_TRUE(r.table.params.rand_sections.empty());
}

TEST(SectionTitleBar, ATopLeftTitleHasASecondRowForItsButtonsAndCombo)
{
    Section_Rig r;
    auto& s = *r.section;
    s.m_button_width = 40;
    s.set_custom_buttons({ "One", "Two" }, false, {}, false, false, -1);
    s.set_combo_contents({ "1", "2" }, 1, 2, false, 50);
    const int t = s.title_strip_size();

    // Keeps the body rectangle of the one-row layout, to compare with the two-row one below.
    const auto one_row = s.draw_label();
    EXPECT_EQ(one_row.getY(), t + s.m_border_y);
    EXPECT_LT(s.m_custom_buttons[0]->getBottom(), t);

    s.m_label_top_left = true;
    const auto body = s.draw_label();
    // The second title row costs the body exactly one strip height at the top. With a strip of 20
    // and a border of 2, the body would start at 42 instead of 22, while its bottom stays where it
    // was.
    EXPECT_EQ(body.getY(), 2 * t + s.m_border_y);
    EXPECT_EQ(body.getBottom(), one_row.getBottom());
    EXPECT_EQ(s.m_title_label.getJustificationType(), juce::Justification(juce::Justification::topLeft));
    // Buttons and combo start the second row at the left; A/B and "Opt" stay in the first.
    const auto first = s.m_custom_buttons[0]->getBounds();
    EXPECT_GE(first.getY(), t);
    EXPECT_LE(first.getBottom(), 2 * t);
    EXPECT_EQ(first.getX(), s.m_flex_margin_x + 4);
    EXPECT_GT(s.m_title_combo.getX(), s.m_custom_buttons[1]->getRight());
    EXPECT_GE(s.m_title_combo.getY(), t);
    EXPECT_LT(s.m_ab_button.getBottom(), t);
    // With the custom buttons moved to the second row, the title text can start at the left edge
    // again.
    EXPECT_EQ(s.m_label_left, 0);
}
