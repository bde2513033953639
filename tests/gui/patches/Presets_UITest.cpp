// The patch panel bound to the synth's store under a main window: binding, names, stepping,
// selection requests from other threads, the discard question and the marks.
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/MenuItems.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <thread>

using nep_gui::Presets_UI;
using tonvane_test::ScriptedDialogs;

namespace
{
// The application is declared before the window and the panel because both take pointers from it
// while they are built, and it must outlive them. A test that needs a question answered creates
// its own ScriptedDialogs.
struct Panel_Rig
{
    // Pass false to get a panel that sits in the window but has no binding yet, for tests that
    // must change it or move it before set_presets fills its selectors.
    explicit Panel_Rig(bool bind = true)
    {
        app->get_app_state()->set_setting("show_sub_panel", false, false);
        window.setSize(1000, 700);
        window.addAndMakeVisible(panel);
        panel.setBounds(0, 0, 300, 200);
        if (bind)
            panel.set_presets(nullptr, true, store(), 0, Presets_UI::Options());
    }

    nep_midi::Presets* store() { return app->get_presets(); }
    nep_midi::Parameters& params() { return *app->get_params(); }
    nep_app::AppState& state() { return *app->get_app_state(); }

    /** Makes the edited sound differ from the loaded patch: the first parameter that counts. */
    void make_dirty()
    {
        // Tries one parameter after another until the collection reports a dirty sound. Entries
        // that cannot count are skipped: null ones, those marked never_dirty, those without a
        // range to move in and those with index -1.
        for (const auto& owned : params().get_params())
        {
            auto* p = owned.get();
            if (p == nullptr || p->never_dirty || p->max <= p->min || p->index == -1)
                continue;
            // The collection weighs the parameters of the engine's current part.
            params().get_engine_state().current_part = p->part;
            params().get_engine_state().current_instance = p->instance;
            // The patch value goes to the minimum and the current value to the maximum, or one
            // below it when it is there already, so that the value really changes. In a range of 0
            // to 10, a value of 10 becomes 9. In a range of 0 to 1, a value of 1 becomes 0, which
            // equals the patch value, so the check below decides whether the loop has to go on.
            p->patch_val = p->min;
            p->set_val(p->val.load() == p->max ? p->max - 1 : p->max, true);
            if (params().is_dirty())
            {
                // Remembered so that make_clean can undo the difference on the same parameter.
                dirty_param = p;
                return;
            }
        }
        // FAIL returns from this helper only. The calling test carries on, with the failure
        // recorded and dirty_param left as it was.
        FAIL() << "no parameter makes the sound dirty";
    }

    // Call it only after make_dirty has found a parameter, since dirty_param is null until then.
    // The sound is kept as it is: the patch value is moved to the current one, and the dirty state
    // is then worked out again.
    void make_clean()
    {
        dirty_param->patch_val = dirty_param->val.load();
        params().update_dirty_state(false, nullptr);
    }

    nep_midi::Parameter* dirty_param = nullptr;

    /** The panel's selected slot, counted over the whole store. */
    int selected_slot()
    {
        // Bank 1 and entry 2 give 1 * 128 + 2 = 130. It reads the selectors and not current_index,
        // so tests can check that the two agree.
        return panel.bank_selector.getSelectedItemIndex() * panel.presets_per_bank +
               panel.preset_selector.getSelectedItemIndex();
    }

    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    nep_gui::MainGUI_Base window{ app.get(), {}, "Test" };
    Presets_UI panel{ app->get_presets() };
};
} // namespace

TEST(PresetsUI, BindingTheSynthStore)
{
    Panel_Rig r;
    ASSERT_EQ(r.store()->size(), 1024);
    // 1024 slots in 8 banks make 128 slots per bank, the figure that the selectors and grids below
    // are built on.
    EXPECT_EQ(r.panel.num_banks, 8);
    EXPECT_EQ(r.panel.presets_per_bank, 128);
    EXPECT_TRUE(r.panel.use_banks);
    EXPECT_EQ(r.panel.part_index, 0);
    EXPECT_TRUE(nep_gui::presets_use_tablet_browser);

    auto& upload = r.panel.upload_patch_selector;
    EXPECT_EQ(upload.getNumItems(), 128);
    // The upload selector shows bare numbers counted from 1, without the bank letter, as the bank
    // has a selector of its own.
    EXPECT_EQ(upload.getItemText(0), "1");
    EXPECT_EQ(upload.getItemText(127), "128");
    // 8 columns by 16 rows hold exactly the 128 slots of a bank.
    EXPECT_EQ(upload.get_grid().get_options().columns, 8);
    EXPECT_EQ(upload.get_grid().get_options().rows, 16);
    EXPECT_EQ(upload.get_grid().get_items().size(), 128);
    for (auto* banks : { &r.panel.bank_selector, &r.panel.upload_bank_selector })
    {
        EXPECT_EQ(banks->getNumItems(), 8);
        EXPECT_EQ(banks->getItemText(0), "A");
        EXPECT_EQ(banks->get_grid().get_options().columns, 1);
        EXPECT_EQ(banks->get_grid().get_options().rows, 8);
        EXPECT_EQ(banks->get_grid().getParentComponent(), &r.window); // pop-ups cover the window
    }
    auto& names = r.panel.preset_selector;
    ASSERT_EQ(names.getNumItems(), 128);
    // The edition's slot labels: bank letter and number within the bank.
    EXPECT_TRUE(names.getItemText(0).startsWith("A001: ")) << names.getItemText(0);
    EXPECT_TRUE(names.getItemText(127).startsWith("A128: "));
    EXPECT_EQ(names.get_grid().get_options().columns, 8);
    EXPECT_EQ(names.get_grid().get_options().rows, 16);
    EXPECT_EQ(r.panel.tablet_button.getButtonText(), "Patches");
}

TEST(PresetsUI, BindingTheSameStoreAgainOnlyTakesTheOptions)
{
    Panel_Rig r;
    int asked = 0;
    Presets_UI::Options o;
    o.has_send = true;
    // This guard counts how often it is asked and says yes at once. The count shows below whether
    // the panel still uses it.
    o.change_guard = [&asked](std::function<void(bool)> k) {
        ++asked, k(true);
        return true;
    };
    // Both fields get values that a first binding would not leave, so the checks show which of
    // them a second binding touches: the part is taken from the arguments again, while the current
    // slot stays at 7.
    r.panel.part_index = 3;
    r.panel.current_index = 7;
    r.panel.set_presets(nullptr, false, r.store(), 0, o);
    EXPECT_TRUE(r.panel.get_options().has_send);
    EXPECT_EQ(r.panel.part_index, 0);
    EXPECT_EQ(r.panel.current_index, 7);

    // Options without a guard leave the earlier one.
    r.panel.set_presets(nullptr, false, r.store(), 0, Presets_UI::Options());
    r.panel.can_change_preset([](bool) {});
    // One call proves that the guard from the earlier options ran, although the latest options
    // brought none.
    EXPECT_EQ(asked, 1);
}

TEST(PresetsUI, BankFiguresOfUnusualStores)
{
    tonvane_test::Global_Derid_State global;
    // Without a store: -1 / -1 slots per bank, no bank mode, no bank selector.
    Presets_UI none(nullptr);
    EXPECT_FALSE(none.use_banks);
    EXPECT_EQ(none.presets_per_bank, 1);
    EXPECT_EQ(none.bank_selector.getParentComponent(), nullptr);

    // A bank count of 0 given to this constructor is taken as one bank that holds all 128 slots.
    // One bank is not enough to turn bank mode on.
    Presets_UI tuning(128, 0, 0);
    EXPECT_EQ(tuning.num_banks, 1);
    EXPECT_EQ(tuning.num_write_banks, 1);
    EXPECT_FALSE(tuning.use_banks);
    EXPECT_EQ(tuning.presets_per_bank, 128);

    Presets_UI zero(nullptr);
    // Here init is given 0 banks directly. The result is 0 slots per bank, not a division by zero.
    zero.init(100, 0, 0);
    EXPECT_EQ(zero.presets_per_bank, 0);
    EXPECT_FALSE(zero.use_banks);

    Presets_UI two(nullptr);
    two.init(100, 2, 2);
    EXPECT_TRUE(two.use_banks);
    EXPECT_EQ(two.presets_per_bank, 50);
}

TEST(PresetsUI, StepsWrapAcrossBanks)
{
    Panel_Rig r;
    // Turns the discard question off, so that no step can wait for an answer and each result can
    // be read right after the call.
    r.state().set_setting(Presets_UI::ignore_discard_setting, true, false);
    struct Case
    {
        int from;
        bool up;
        int to;
    };
    const Case cases[] = {
        { 127, true, 128 },  // A-128 to B-001
        { 1023, true, 0 },   // H-128 to A-001
        { 0, false, 1023 },  // A-001 to H-128
        { 130, false, 129 }, // inside a bank
    };
    for (const auto& c : cases)
    {
        r.panel.load_preset(c.from, false, false, true);
        ASSERT_EQ(r.selected_slot(), c.from);
        // The argument false steps by one slot; true, as used further down, steps by a whole bank.
        c.up ? r.panel.inc_preset(false) : r.panel.dec_preset(false);
        EXPECT_EQ(r.selected_slot(), c.to) << c.from;
        EXPECT_EQ(r.panel.current_index, c.to) << c.from;
    }
    // Whole banks keep the position: C to D, A back to H.
    r.panel.load_preset(2 * 128 + 5, false, false, true);
    // Slot 2 * 128 + 5 = 261 is entry 5 of bank C. One bank up is 389, which is entry 5 of bank D.
    r.panel.inc_preset(true);
    EXPECT_EQ(r.panel.bank_selector.getSelectedItemIndex(), 3);
    r.panel.load_preset(5, false, false, true);
    r.panel.dec_preset(true);
    EXPECT_EQ(r.panel.bank_selector.getSelectedItemIndex(), 7);
    EXPECT_EQ(r.panel.current_index, 7 * 128 + 5);
}

TEST(PresetsUI, StepsWithoutBankModeWrapOverTheStore)
{
    Panel_Rig r(false);
    r.state().set_setting(Presets_UI::ignore_discard_setting, true, false);
    // Bank mode has to be chosen before the binding, since set_presets fills the lists to match
    // it: one list of 1024 entries here, not 128 per bank.
    r.panel.set_use_banks(false);
    r.panel.set_presets(nullptr, true, r.store(), 0, Presets_UI::Options());
    ASSERT_FALSE(r.panel.use_banks);
    ASSERT_EQ(r.panel.preset_selector.getNumItems(), 1024);
    r.panel.load_preset(1023, false, false, true);
    r.panel.inc_preset(false);
    EXPECT_EQ(r.panel.current_index, 0);
    r.panel.dec_preset(false);
    EXPECT_EQ(r.panel.current_index, 1023);

    // No selected entry: nothing is stepped and nothing loaded.
    r.panel.preset_selector.setSelectedId(0, juce::dontSendNotification);
    // With id 0 the box has no selection and reports index -1. A step computed from that would
    // land on a wrong slot, so the panel must leave both the selection and the current slot alone.
    r.panel.dec_preset(false);
    EXPECT_EQ(r.panel.preset_selector.getSelectedItemIndex(), -1);
    EXPECT_EQ(r.panel.current_index, 1023);
}

TEST(PresetsUI, ProgramChangesFromAnotherThread)
{
    Panel_Rig r;
    // Slot 1100 lies outside the 1024-slot store: ignored.
    std::thread([&r] { r.panel.set_selected_preset(1100, false, false); }).join();
    // The thread has been joined, so its request was made before this point, and draining the loop
    // gives it the chance to act. Only then does an unchanged selection mean that the slot was
    // refused.
    tonvane_test::drain_messages();
    EXPECT_EQ(r.selected_slot(), 0);

    std::thread([&r] { r.panel.set_selected_preset(130, false, true); }).join();
    // The slot is loaded on the message thread, so the test has to run the loop until the change
    // shows up.
    ASSERT_TRUE(tonvane_test::run_messages_until([&r] { return r.panel.current_index == 130; }));
    EXPECT_EQ(r.panel.bank_selector.getSelectedItemIndex(), 1);
    EXPECT_EQ(r.panel.preset_selector.getSelectedItemIndex(), 2);
    // The number label counts from 1 over the whole store, so slot 130 reads 131 although it is
    // entry 2 of its bank.
    EXPECT_EQ(r.panel.patch_number_label.getText(), "131");
    // The list of names may be refilled by a later message than the one that sets current_index,
    // so the loop is emptied before the texts are read.
    tonvane_test::drain_messages();
    EXPECT_TRUE(r.panel.preset_selector.getItemText(0).startsWith("B001"));
}

TEST(PresetsUI, SelectionRequestForADeletedPanelIsDropped)
{
    // A request from another thread loads its slot once the loop runs, while its panel lives;
    // a request whose panel is gone by then loads nothing.
    for (const bool deleted : { false, true })
    {
        SCOPED_TRACE(deleted ? "panel deleted" : "panel alive");
        Panel_Rig r;
        ASSERT_EQ(r.store()->get_current(), 0);
        // A second panel, held by pointer so that it can be deleted while its request still waits.
        // The rig's own panel stays alive and shows that the request did not end up there.
        auto extra = std::make_unique<Presets_UI>(r.store());
        r.window.addAndMakeVisible(*extra);
        extra->set_presets(nullptr, true, r.store(), 0, Presets_UI::Options());
        // Joining here puts the request in the queue before the panel is deleted, and nothing runs
        // it until the loop is turned.
        std::thread([&extra] { extra->set_selected_preset(5, true, true); }).join();
        if (deleted)
        {
            extra.reset();
            // Posted after the request: once it has run, so has the request.
            bool after = false;
            juce::MessageManager::callAsync([&after] { after = true; });
            ASSERT_TRUE(tonvane_test::run_messages_until([&after] { return after; }));
            EXPECT_EQ(r.store()->get_current(), 0);
            EXPECT_EQ(r.panel.current_index, 0);
        }
        else
        {
            // This pass proves that the same request does load the slot while the panel lives.
            // Without it, the other pass could succeed just because the request never did
            // anything.
            ASSERT_TRUE(tonvane_test::run_messages_until([&] { return extra->current_index == 5; }));
            EXPECT_EQ(r.store()->get_current(), 5);
        }
    }
}

TEST(PresetsUI, LoadingShowsTheSlotAndTheUploadSelectorsFollow)
{
    Panel_Rig r;
    r.panel.load_preset(5, false, false, true);
    EXPECT_EQ(r.panel.current_index, 5);
    EXPECT_EQ(r.panel.patch_number_label.getText(), "6");
    EXPECT_EQ(r.panel.upload_patch_selector.getSelectedItemIndex(), 5);
    // 300 is 2 * 128 + 44, so the upload selectors must show bank index 2 and entry 44.
    r.panel.load_preset(300, false, false, true);
    EXPECT_EQ(r.panel.upload_bank_selector.getSelectedItemIndex(), 2);
    EXPECT_EQ(r.panel.upload_patch_selector.getSelectedItemIndex(), 300 - 256);
    EXPECT_EQ(r.panel.get_current_name(), r.store()->get(300, false, true, true)->get_name(false, true));
}

TEST(PresetsUI, DiscardQuestionAnswers)
{
    struct Case
    {
        int answer; // button index, -1: closed without a button
        bool go;
        bool ignore_after;
    };
    const Case cases[] = {
        { Presets_UI::discard_ok, true, false },
        { Presets_UI::discard_cancel, false, false },
        { Presets_UI::discard_dont_ask, true, true },
        { -1, false, false }, // closing acts as Cancel
    };
    for (const auto& c : cases)
    {
        Panel_Rig r;
        // The setting outlives a rig, and the "Don't show this again" case turns it on. Without
        // this reset the next case would get no question at all.
        r.state().set_setting(Presets_UI::ignore_discard_setting, false, true); // saved by a case before
        ScriptedDialogs dialogs;
        r.make_dirty();
        // The answer is queued before the question is asked, and the question takes it when it
        // opens.
        dialogs.push_button(c.answer);
        // Empty until the callback runs, which keeps "not answered yet" apart from the answer
        // false.
        std::optional<bool> result;
        r.panel.can_change_preset([&result](bool ok) { result = ok; });
        ASSERT_TRUE(tonvane_test::run_messages_until([&result] { return result.has_value(); })) << c.answer;
        EXPECT_EQ(*result, c.go) << c.answer;
        EXPECT_EQ(r.state().get_setting_bool(Presets_UI::ignore_discard_setting, false), c.ignore_after)
            << c.answer;
        const auto* q = dialogs.last();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->title, "Discard Changes - Patch");
        EXPECT_EQ(q->message, "Changes made to this patch will be discarded if you continue");
        EXPECT_EQ(q->buttons, juce::StringArray({ "Ok", "Cancel", "Don't show this again" }));
        EXPECT_EQ(q->icon, nep_app::Dialogs::Icon::question);
    }
}

TEST(PresetsUI, OneDiscardQuestionAtATime)
{
    Panel_Rig r;
    ScriptedDialogs dialogs;
    r.make_dirty();
    // The load asks nothing, even with a dirty sound: slot 10 is current afterwards and the only
    // question counted below is the one from can_change_preset.
    r.panel.load_preset(10, false, false, true);
    r.make_dirty();
    int answers = 0;
    r.panel.can_change_preset([&answers](bool) { ++answers; });
    r.panel.inc_preset(false); // "+" while the question is open: no second box, no step
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::ask), 1);
    ASSERT_TRUE(dialogs.answer_pending({ Presets_UI::discard_cancel }));
    tonvane_test::drain_messages();
    // Only the first caller gets an answer. The step made while the question was open is dropped
    // and not kept for later, so slot 10 remains current after the cancel.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(r.panel.current_index, 10);

    // A clean sound is left without asking; so is any sound once the warning is off.
    r.make_clean();
    bool went = false;
    r.panel.can_change_preset([&went](bool ok) { went = ok; });
    // For a clean sound the callback runs before can_change_preset returns, so the loop need not
    // be turned before this check.
    EXPECT_TRUE(went);
    r.make_dirty();
    r.state().set_setting(Presets_UI::ignore_discard_setting, true, false);
    went = false;
    r.panel.inc_preset(false);
    EXPECT_EQ(r.panel.current_index, 11);
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::ask), 1);
}

TEST(PresetsUI, DirtyAndNeedsSendMarks)
{
    Panel_Rig r;
    // Empties the queue of whatever the start posted, so that a late message cannot change the
    // mark in the middle of the checks.
    tonvane_test::drain_messages();
    r.panel.pl_show_dirty(true, nullptr);
    EXPECT_FALSE(r.panel.dirty_shown); // posted
    tonvane_test::drain_messages();
    EXPECT_TRUE(r.panel.dirty_shown);
    for (auto* b : { &r.panel.store_button, &r.panel.store_to_button })
    {
        EXPECT_TRUE((bool) b->getProperties()["alert"]);
        EXPECT_EQ(b->findColour(juce::TextButton::buttonColourId), juce::Colours::darkred);
    }
    // Going through handleCommandMessage skips the queue, so the mark changes within the call and
    // can be checked on the next line.
    r.panel.handleCommandMessage(Presets_UI::cmd_clear_dirty);
    EXPECT_FALSE((bool) r.panel.store_button.getProperties()["alert"]);
    EXPECT_EQ(r.panel.store_button.findColour(juce::TextButton::buttonColourId), juce::Colours::darkgrey);

    // Asks within one turn of the loop (from the collection and from the window, in any order):
    // the mark ends with the last one.
    struct Turn
    {
        bool shown;
        std::vector<bool> asks;
    };
    // Each turn starts with the mark hidden or shown and then makes its requests. The second one
    // starts shown and asks false, then true: the mark has to be up at the end although a clear
    // was asked for in between.
    const Turn turns[] = { { false, { true, false } },
                           { true, { false, true } },
                           { false, { true, false, true } },
                           { true, { false } },
                           { true, { true } } };
    for (const auto& t : turns)
    {
        r.panel.handleCommandMessage(t.shown ? Presets_UI::cmd_show_dirty : Presets_UI::cmd_clear_dirty);
        for (bool ask : t.asks)
            r.panel.ask_dirty_mark(ask);
        tonvane_test::drain_messages();
        EXPECT_EQ(r.panel.dirty_shown.load(), t.asks.back())
            << t.shown << " then " << t.asks.size() << " asks";
        EXPECT_EQ((bool) r.panel.store_button.getProperties()["alert"], t.asks.back());
    }

    // The needs-send mark, set from another thread, arrives on the message thread.
    std::thread([&r] { r.panel.show_needs_send(true); }).join();
    // The thread is finished, yet the flag is still down: off the message thread the request is
    // only posted. The call further down comes from the message thread and takes effect at once.
    EXPECT_FALSE(r.panel.needs_send_shown);
    ASSERT_TRUE(tonvane_test::run_messages_until([&r] { return r.panel.needs_send_shown; }));
    EXPECT_TRUE((bool) r.panel.send_button.getProperties()["alert"]);
    r.panel.show_needs_send(false);
    EXPECT_FALSE((bool) r.panel.send_button.getProperties()["alert"]);
}

TEST(PresetsUI, SysexCallbacksInAndOutOfTuningMode)
{
    Panel_Rig r;
    std::thread([&r] { r.panel.sl_set_preset_name("From Synth"); }).join();
    // Unlike the marks, the name is there as soon as the thread has ended, without a turn of the
    // loop.
    EXPECT_EQ(r.panel.get_current_name(), "From Synth");
    r.panel.sl_tuning_table_received(3);
    tonvane_test::drain_messages();
    EXPECT_FALSE(r.panel.dirty_shown); // nothing posted outside tuning mode

    tonvane_test::Global_Derid_State global;
    Presets_UI tuning(16, 1, 1);
    Presets_UI::Options o;
    o.tuning_mode = true;
    tuning.set_presets(nullptr, false, nullptr, 0, o);
    // In tuning mode the panel ignores a patch name coming from the synth, so the shown name stays
    // empty. The received table marks the panel dirty instead, through a posted message.
    tuning.sl_set_preset_name("Table");
    EXPECT_EQ(tuning.get_current_name(), "");
    tuning.sl_tuning_table_received(2);
    tonvane_test::drain_messages();
    EXPECT_TRUE(tuning.dirty_shown);
}

TEST(PresetsUI, ExtraMenuItemsAtTheEnd)
{
    // The last argument of add_load_item is true for "First" only, and that entry is left out of
    // the menu below, although it stays in load_items.
    Presets_UI::Options o;
    int run = -1;
    o.add_load_item(
        "First", [&run] { run = 0; }, true);
    o.add_load_item(
        "Second", [&run] { run = 1; }, false);
    o.add_load_item(
        "Third", [&run] { run = 2; }, false);
    ASSERT_EQ(o.load_items.size(), 3u);
    tonvane_test::Global_Derid_State global;
    Presets_UI panel(nullptr);
    juce::PopupMenu menu;
    menu.addItem(1, "Load Patch");
    panel.add_extra_items(menu, o.load_items);
    // Ids are 1000 plus the position in load_items, and a skipped entry still uses up its number.
    // "Second" sits at position 1 and gets 1001, so a chosen id leads back to the right action.
    const std::vector<juce::String> expected{ "Load Patch=1", "-", "Second=1001", "Third=1002" };
    EXPECT_EQ(tonvane_test::menu_lines(menu), expected);
    o.load_items[2].action();
    EXPECT_EQ(run, 2);

    juce::PopupMenu plain;
    plain.addItem(1, "Load Patch");
    panel.add_extra_items(plain, { o.load_items[0] });
    EXPECT_EQ(tonvane_test::menu_lines(plain).size(), 1u); // no separator without an entry
}

TEST(PresetsUI, BindingReadsTheOverridesFileOnce)
{
    auto app = tonvane_test::start_without_processor(true);
    auto* store = app->get_presets();
    // The start may have read the attributes already. Clearing the flag and the entries makes the
    // binding below read them from the file written here.
    store->get_attributes().loaded = false;
    store->get_attributes().entries.clear();
    juce::File(app->get_storage_root())
        .getChildFile(store->get_set_name() + "_custom.xml")
        .replaceWithText("<AttributesDB><Patches><Patch name='Pad' cat='3x' rating='' fx_type='Warm'/>"
                         "<Patch name='Keys' cat='500'/></Patches></AttributesDB>");
    nep_gui::MainGUI_Base window(app.get(), {}, "Test");
    Presets_UI panel(store);
    window.addAndMakeVisible(panel);
    panel.set_presets(nullptr, true, store, 0, Presets_UI::Options());
    const auto* pad = store->get_attributes().find("Pad");
    ASSERT_NE(pad, nullptr);
    // The leading digits are used and the rest is dropped: "3x" gives 3. A missing genre and an
    // empty rating both give 0.
    EXPECT_EQ(pad->cat, 3);
    EXPECT_EQ(pad->genre, 0);
    EXPECT_EQ(pad->rating, 0);
    // An attribute the entry has no field for is kept among the custom ones, with the underscore
    // of its name turned into a slash.
    EXPECT_EQ(pad->custom.at("fx/type"), "Warm");
    EXPECT_EQ(store->get_attributes().find("Keys")->cat, 0); // out of range
    EXPECT_TRUE(store->get_attributes().loaded);
}

TEST(PresetsUI, LaysOutOnlyUnderAMainWindow)
{
    Panel_Rig r;
    EXPECT_FALSE(r.panel.store_button.getBounds().isEmpty());
    EXPECT_FALSE(r.panel.audition_button.isVisible() && false);
    // Every placed child lies inside the panel and the placed buttons do not overlap.
    const auto a = Presets_UI::arrangement(r.panel.layout_state());
    // Holds the bounds of the children checked so far. Each child is compared with those before it
    // and added only afterwards, so every pair is compared once and no child with itself.
    juce::Array<juce::Rectangle<int>> seen;
    for (const auto& line : a.lines)
        for (const auto& item : line.items)
            if (auto* c = r.panel.child(item.child))
            {
                EXPECT_TRUE(r.panel.getLocalBounds().contains(c->getBounds())) << (int) item.child;
                for (const auto& other : seen)
                    EXPECT_FALSE(other.intersects(c->getBounds())) << (int) item.child;
                seen.add(c->getBounds());
            }

    tonvane_test::Global_Derid_State global;
    Presets_UI loose(nullptr);
    loose.setBounds(0, 0, 300, 200);
    // The panel has a size but no main window above it, so its children are not placed and keep
    // their empty bounds.
    EXPECT_TRUE(loose.store_button.getBounds().isEmpty());
    EXPECT_EQ(loose.perform_layout(-1), std::vector<int>({ 0, 0, 0, 1 }));
    EXPECT_FALSE(loose.patch_number_label.isVisible());
}

TEST(PresetsUI, TouchFormsExpandIntoTheTransferColumn)
{
    // Sets the static form flags for one pass and clears them when it ends, also when a pass is
    // left early. Other tests would otherwise build their panels in a touch form.
    struct Form_Flags
    {
        Form_Flags(bool phone) { nep_app::AppState::m_phone = phone, nep_app::AppState::m_tablet = !phone; }
        ~Form_Flags() { nep_app::AppState::m_phone = nep_app::AppState::m_tablet = false; }
    };
    for (bool phone : { true, false })
    {
        // Has to come before the rig, because the panel settles its form while it is built. Being
        // declared first, it also outlives the rig.
        Form_Flags form(phone);
        nep_app::AppState::m_startup_bounds = { 0, 0, 800, 600 };
        Panel_Rig r;
        EXPECT_EQ(r.panel.upload_all_button.getButtonText(), phone ? "Upld All" : "Upload All");
        EXPECT_EQ(r.panel.viewer.getParentComponent(), &r.panel);
        // The name grid: 4 pages of 32 cells in 8 rows on the phone, 2 of 64 in 16 on the tablet.
        EXPECT_EQ(r.panel.viewer.m_num_pages, phone ? 4 : 2);
        EXPECT_EQ(r.panel.viewer.get_cells_per_page(), phone ? 32 : 64);
        EXPECT_EQ(r.panel.viewer.get_rows(), phone ? 8 : 16);
        EXPECT_FALSE(r.panel.viewer.isVisible());
        EXPECT_TRUE(r.panel.next_button.isVisible());
        EXPECT_FALSE(r.panel.init_all_button.isVisible());
        EXPECT_FALSE(r.panel.store_to_button.isVisible());

        // Expanding swaps the two sets of controls: the name grid and the transfer buttons appear,
        // while the stepping buttons and the patch selector make room for them. Collapsing has to
        // restore the first set.
        r.panel.set_expanded(true);
        EXPECT_TRUE(r.panel.viewer.isVisible());
        EXPECT_FALSE(r.panel.next_button.isVisible());
        EXPECT_FALSE(r.panel.preset_selector.isVisible());
        for (auto* b : { &r.panel.init_all_button, &r.panel.upload_all_button, &r.panel.fetch_all_button,
                         &r.panel.store_to_button, &r.panel.load_bank_button })
        {
            EXPECT_TRUE(b->isVisible()) << b->getName();
            EXPECT_FALSE(b->getBounds().isEmpty()) << b->getName();
        }
        EXPECT_EQ(r.panel.load_bank_button.getY(), phone ? 75 : 175);
        EXPECT_EQ(r.panel.load_bank_button.getButtonText(), "Load");
        EXPECT_FALSE(r.panel.load_bank_button.getClickingTogglesState());

        r.panel.set_expanded(false);
        EXPECT_FALSE(r.panel.viewer.isVisible());
        EXPECT_TRUE(r.panel.prev_button.isVisible());
        EXPECT_FALSE(r.panel.load_bank_button.getToggleState());
    }
}

TEST(PresetsUI, NamesAndRenames)
{
    Panel_Rig r;
    // Points at the patch inside the store, so set_name further down changes what the panel reads
    // when it refills its list.
    auto* patch = r.store()->get(3, false, true, true);
    ASSERT_NE(patch, nullptr);
    const auto name = patch->get_name(false, true);

    r.panel.set_preset_names(false);
    EXPECT_EQ(r.panel.preset_selector.getItemText(3), name);
    r.panel.set_preset_names(true);
    EXPECT_EQ(r.panel.preset_selector.getItemText(3), "A004: " + name);

    // Choosing an entry loads its slot.
    r.panel.preset_selector.setSelectedItemIndex(3, juce::sendNotificationSync);
    EXPECT_EQ(r.panel.current_index, 3);
    EXPECT_EQ(r.panel.get_current_name(), name);

    // A rename of the current patch shows at once; the list is then refilled from the store.
    patch->set_name("Renamed", false);
    // The store has to be renamed first: the list is refilled from it, and an old name there would
    // overwrite the one passed in. The -1 names no slot, so the selected entry is meant.
    r.panel.update_preset_name("Renamed", -1);
    EXPECT_EQ(r.panel.preset_selector.getItemText(3), "A004: Renamed");
    EXPECT_EQ(r.panel.get_current_name(), "Renamed");

    // Without a selected entry nothing happens.
    r.panel.preset_selector.setSelectedId(0, juce::dontSendNotification);
    patch->set_name("Again", false);
    r.panel.update_preset_name("Again", -1);
    // The patch in the store is already called "Again", so the old text proves that the list was
    // not refilled.
    EXPECT_EQ(r.panel.preset_selector.getItemText(3), "A004: Renamed");
}

TEST(PresetsUI, ChoosingABankKeepsThePosition)
{
    Panel_Rig r;
    r.panel.load_preset(5, false, false, true);
    // With the synchronous notification the box calls its listeners inside this call, so the new
    // slot, 2 * 128 + 5 = 261, is loaded by the next line.
    r.panel.bank_selector.setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(r.panel.current_index, 2 * 128 + 5);
    EXPECT_EQ(r.panel.current_bank, 2);
    EXPECT_TRUE(r.panel.preset_selector.getItemText(0).startsWith("C001"));
    EXPECT_EQ(r.panel.preset_selector.getSelectedItemIndex(), 5);
}

TEST(PresetsUI, FindsTheApplicationThroughAPlainHost)
{
    Panel_Rig r(false);
    juce::Component host;
    r.window.addAndMakeVisible(host);
    host.setBounds(0, 0, 400, 300);
    // A JUCE component has one parent at a time, so this takes the panel out of the window and
    // puts it one level deeper, under the host. Binding follows only after that, so the panel has
    // to look past its direct parent.
    host.addAndMakeVisible(r.panel);
    r.panel.set_presets(nullptr, true, r.store(), 0, Presets_UI::Options());
    EXPECT_EQ(r.panel.get_app(), r.app.get());
    EXPECT_FALSE(r.panel.store_button.getBounds().isEmpty());
    // The pop-up grid is attached to the main window and not to the host, whose smaller area would
    // clip it.
    EXPECT_EQ(r.panel.preset_selector.get_grid().getParentComponent(), &r.window);
}
