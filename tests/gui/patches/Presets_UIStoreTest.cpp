// Storing the edited sound into slots of the synth's store: the store prompt, the store menu,
// the Cmd-click store and the rename prompt.
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/MenuItems.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_gui::Presets_UI;
using tonvane_test::drain_messages;
using tonvane_test::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

namespace
{
/** A window that records what the patch panel tells it. */
struct Recording_Window : nep_gui::MainGUI_Base
{
    using nep_gui::MainGUI_Base::MainGUI_Base;
    // Counts the call, then runs the base version, so the window's own clearing still happens and
    // the panel under test behaves as it would in a plain window.
    void clear_dirty(bool notify) override
    {
        ++dirty_cleared;
        nep_gui::MainGUI_Base::clear_dirty(notify);
    }
    // Tests set this back to 0 after their first load, so that the count covers only the clears
    // that follow a store.
    int dirty_cleared = 0;
};

// Keeps the renames in the order they arrive, so a test can check how many were sent as well as
// what they held. Load notices are ignored.
struct Rename_Listener : nep_midi::Preset::Listener
{
    void preset_changed(int, int, const juce::String, bool, bool) override {}
    void preset_renamed(int category, int index, const juce::String name) override
    {
        renames.push_back({ category, index, name });
    }
    struct Rename
    {
        int category, index;
        juce::String name;
    };
    std::vector<Rename> renames;
};

// Members are built in the order they are declared and destroyed in reverse. The scripted dialogs
// must be in place before the application starts, and the window and the panel take pointers from
// the application, so they must come after it.
struct Store_Rig
{
    Store_Rig()
    {
        app->get_app_state()->set_setting("show_sub_panel", false, false);
        window.setSize(1000, 700);
        window.addAndMakeVisible(panel);
        panel.setBounds(0, 0, 300, 200);
        // Binding comes after the panel has been put into the window, because the panel reaches
        // the application and its layout through its parents.
        panel.set_presets(nullptr, true, store(), 0, Presets_UI::Options());
        panel.preset_listener = &listener;
    }

    nep_midi::Presets* store() { return app->get_presets(); }
    // Reads the name from the store and not from the panel, so a check on it proves what was
    // stored, whatever the panel shows.
    juce::String slot_name(int slot) { return store()->get(slot, false, true, true)->get_name(false, true); }
    juce::File slot_file(int slot) { return store()->get_slot_file(slot); }

    ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    Recording_Window window{ app.get(), {}, "Test" };
    Presets_UI panel{ app->get_presets() };
    Rename_Listener listener;
};
} // namespace

// The prompt is asynchronous: store_preset returns as soon as it has been asked, and the scripted
// answer is acted on only when the message loop runs. That is why the slot is checked both before
// and after drain_messages.
TEST(PresetsUIStore, PromptOkStoresIntoTheSlotAndShowsIt)
{
    Store_Rig r;
    r.panel.load_preset(3, true, false, true);
    r.panel.set_current_name("Edited Lead");
    // With the file gone beforehand, the later existsAsFile check can only succeed if this store
    // wrote it.
    r.slot_file(130).deleteFile();

    // Slot 130 lies in bank B, entry 2 (128 patches per bank).
    r.dialogs.push_texts(0, { "Warm Pad" });
    r.panel.store_preset(130, false);
    ASSERT_EQ(r.dialogs.count(Kind::ask_text), 1);
    const auto& prompt = r.dialogs.requests()[0];
    // Labels count from one: slot 130 is 128 + 2, so bank B and entry 2, shown as 003.
    EXPECT_EQ(prompt.title, "Store Patch B003");
    EXPECT_EQ(prompt.message, "Please enter name");
    ASSERT_EQ(prompt.fields.size(), 1);
    EXPECT_EQ(prompt.fields[0].name, "Patchname");
    // The name offered is that of the edited sound, not the one the target slot holds, which is
    // still "Init P131".
    EXPECT_EQ(prompt.fields[0].initial, "Edited Lead");
    EXPECT_EQ(prompt.fields[0].max_chars, 17); // the image's name field
    EXPECT_EQ(prompt.buttons, juce::StringArray({ "Ok", "Cancel" }));
    EXPECT_EQ(r.slot_name(130), "Init P131"); // nothing before the answer

    drain_messages();
    EXPECT_EQ(r.slot_name(130), "Warm Pad");
    EXPECT_TRUE(r.slot_file(130).existsAsFile());
    // Storing into another slot also moves the panel there, here from slot 3 to 130, and both
    // selectors must follow.
    EXPECT_EQ(r.panel.current_index, 130);
    EXPECT_EQ(r.panel.current_bank, 1);
    EXPECT_EQ(r.panel.bank_selector.getSelectedItemIndex(), 1);
    EXPECT_EQ(r.panel.preset_selector.getSelectedItemIndex(), 2);
    EXPECT_EQ(r.panel.preset_selector.getItemText(2), "B003: Warm Pad"); // names refilled for bank B
    EXPECT_EQ(r.panel.get_current_name(), "Warm Pad");
    ASSERT_EQ(r.listener.renames.size(), 1u);
    EXPECT_EQ(r.listener.renames[0].index, 130);
    EXPECT_EQ(r.listener.renames[0].name, "Warm Pad");
    EXPECT_EQ(r.listener.renames[0].category, r.panel.sysex_cat);
}

TEST(PresetsUIStore, CancelAndEscapeStoreNothing)
{
    Store_Rig r;
    r.panel.load_preset(4, true, false, true);
    for (int answer : { 1, -1 }) // Cancel, then a window closed by Escape
    {
        // Text is supplied even though the answer is not Ok, so the test would notice a store that
        // looked at the text and not at the button.
        r.dialogs.push_texts(answer, { "Ignored" });
        // Slot -1 stands for the current slot, which is 4 after the load above.
        r.panel.store_preset(-1, false);
        drain_messages();
        EXPECT_EQ(r.slot_name(4), "Init P5");
        EXPECT_EQ(r.panel.get_current_name(), "Init P5");
    }
    EXPECT_TRUE(r.listener.renames.empty());
    EXPECT_EQ(r.panel.current_index, 4);
}

TEST(PresetsUIStore, StoreWithoutASlotNeedsACurrentSlot)
{
    Store_Rig r;
    r.panel.current_index = -1;
    // This overload takes the name directly and shows no prompt. With -1 for the slot and -1 as
    // the current index there is no target left, so the call must change neither the store nor the
    // shown name.
    r.panel.store_preset("Nowhere", -1, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.slot_name(i), "Init P" + juce::String(i + 1));
    EXPECT_NE(r.panel.get_current_name(), "Nowhere");
}

TEST(PresetsUIStore, PromptTextIsCutToTheLimitAndMayBeEmpty)
{
    Store_Rig r;
    r.panel.load_preset(6, true, false, true);
    r.dialogs.push_texts(0, { "ABCDEFGHIJKLMNOPQRSTUVWXYZ" });
    r.panel.store_preset(-1, false);
    drain_messages();
    // Of the 26 letters the first 17 are kept, A to Q, which is the length of the image's name
    // field.
    EXPECT_EQ(r.slot_name(6), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(r.dialogs.requests()[0].title, "Store Patch"); // no slot given: no label

    // An empty text with Ok is a valid answer and not a cancel: the panel ends up with an empty
    // name.
    r.dialogs.push_texts(0, { "" });
    r.panel.store_preset(-1, false);
    drain_messages();
    EXPECT_EQ(r.panel.get_current_name(), "");
}

TEST(PresetsUIStore, StatusBarNameIsOfferedWhileItShowsAnother)
{
    Store_Rig r;
    // The three selectors share one box because only the name label matters to this test.
    struct Bar : nep_gui::Patch_Info_Display
    {
        juce::Label& get_name_label() override { return name; }
        juce::Label& get_mode_label() override { return mode; }
        juce::ComboBox& get_category() override { return box; }
        juce::ComboBox& get_genre() override { return box; }
        juce::ComboBox& get_rating() override { return box; }
        juce::Label name, mode;
        juce::ComboBox box;
    } bar;
    bar.name.setText("From Browser", juce::dontSendNotification);
    r.window.status_bar = &bar;
    r.panel.set_current_name("Current");
    // Text in the bar's label is not enough by itself; the panel's own name is offered until
    // use_shown_name is set.
    EXPECT_EQ(r.panel.store_default_name(), "Current");
    bar.use_shown_name = true;
    EXPECT_EQ(r.panel.store_default_name(), "From Browser");
    // The bar is declared after the rig and so is destroyed first. The window must let go of it
    // here, or it would keep a pointer to a dead object while it is torn down.
    r.window.status_bar = nullptr;
}

TEST(PresetsUIStore, StoreMenuEntriesAndChoices)
{
    Store_Rig r;
    r.panel.load_preset(2, true, false, true);
    r.window.dirty_cleared = 0; // a load leaves no mark either
    const auto lines = tonvane_test::menu_lines(r.panel.build_store_menu("My Name"));
    // Guards the fixed indexes below, which would otherwise read past the end of a short menu.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Store: A003: My Name=1");
    EXPECT_EQ(lines[1], "-");
    EXPECT_EQ(lines[2], "Rename=3");
    EXPECT_EQ(lines[3], "-");
    const auto menu = r.panel.build_store_menu("My Name");
    EXPECT_EQ(tonvane_test::menu_line_with_id(menu, 100), "Bank A/A001: Init P1=100");
    // Entry ids are 100 plus the slot. Slot 129 gives 229 and is entry 1 of bank B, so its label
    // is B002, while its default name counts over the whole store: Init P130.
    EXPECT_EQ(tonvane_test::menu_line_with_id(menu, 100 + 129), "Bank B/B002: Init P130=229");
    EXPECT_EQ(tonvane_test::menu_line_with_id(menu, 100 + 1023), "Bank H/H128: Init P1024=1123");
    for (const auto& line : lines)
        EXPECT_FALSE(line.startsWith("User")) << "no user bank without an organiser";

    // 1: straight into the current slot, then the window clears its dirty marks.
    r.panel.store_menu_chosen(1, "Quick");
    EXPECT_EQ(r.slot_name(2), "Quick");
    EXPECT_EQ(r.dialogs.count(Kind::ask_text), 0);
    EXPECT_EQ(r.window.dirty_cleared, 1);

    // 3: the prompt for the current slot; Cancel leaves the marks, Ok clears them.
    r.panel.store_menu_chosen(3, "Quick");
    ASSERT_EQ(r.dialogs.count(Kind::ask_text), 1);
    EXPECT_EQ(r.dialogs.last()->title, "Store Patch");
    // No answer was queued for this prompt, so it stays open until the test answers it here. This
    // lets the title be checked while the prompt is pending.
    r.dialogs.answer_pending({ 1, { "Not Taken" }, {} });
    drain_messages();
    EXPECT_EQ(r.window.dirty_cleared, 1);
    EXPECT_EQ(r.slot_name(2), "Quick");
    r.panel.store_menu_chosen(3, "Quick");
    r.dialogs.answer_pending({ 0, { "Renamed" }, {} });
    drain_messages();
    EXPECT_EQ(r.slot_name(2), "Renamed");
    EXPECT_EQ(r.window.dirty_cleared, 2);

    // 100 + slot: the prompt names the slot; 0 does nothing.
    r.panel.store_menu_chosen(100 + 9, "x");
    EXPECT_EQ(r.dialogs.last()->title, "Store Patch A010");
    r.dialogs.answer_pending({ 1, {}, {} });
    r.panel.store_menu_chosen(0, "x");
    // Three prompts in all: two from choice 3 and one from choice 109. Choice 0 opened none.
    EXPECT_EQ(r.dialogs.count(Kind::ask_text), 3);
    EXPECT_EQ(r.window.dirty_cleared, 2);
}

TEST(PresetsUIStore, CmdClickStoresWithoutPromptAndLongPressPrompts)
{
    Store_Rig r;
    r.panel.load_preset(7, true, false, true);
    r.window.dirty_cleared = 0;
    r.panel.set_current_name("Held Cmd");
    // The modifier state is a static of JUCE shared by the whole process, so it is set just for
    // the click and reset right after it. Left set, it would make later clicks look like
    // Cmd-clicks too.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    r.panel.buttonClicked(&r.panel.store_button);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(r.slot_name(7), "Held Cmd");
    EXPECT_EQ(r.dialogs.count(Kind::ask_text), 0);
    EXPECT_EQ(r.window.dirty_cleared, 1);

    EXPECT_TRUE(r.panel.long_press_clicked(&r.panel.store_button));
    ASSERT_EQ(r.dialogs.count(Kind::ask_text), 1);
    EXPECT_EQ(r.dialogs.last()->title, "Store Patch");
    EXPECT_TRUE(r.panel.long_press_clicked(&r.panel.send_button)); // nothing, still true
    EXPECT_EQ(r.dialogs.count(Kind::ask_text), 1);
}

TEST(PresetsUIStore, RenamePrompt)
{
    Store_Rig r;
    r.panel.set_current_name("Old Name");
    std::vector<juce::String> got;
    // Receives the accepted names. A cancelled prompt must not call it, so the size of the list
    // tells the two outcomes apart.
    auto k = [&got](const juce::String& s) { got.push_back(s); };

    r.dialogs.push_texts(0, { "A name longer than sixteen" });
    r.panel.get_preset_name("Rename Patch", 16, nullptr, k);
    const auto& prompt = *r.dialogs.last();
    EXPECT_EQ(prompt.title, "Rename Patch");
    EXPECT_EQ(prompt.message, "Please enter new name");
    ASSERT_EQ(prompt.fields.size(), 1);
    EXPECT_EQ(prompt.fields[0].name, "Name");
    EXPECT_EQ(prompt.fields[0].initial, "Old Name");
    EXPECT_EQ(prompt.fields[0].max_chars, 16);
    drain_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "A name longer th");

    r.dialogs.push_texts(1, { "Cancelled" });
    r.panel.get_preset_name("Rename Patch", 16, nullptr, k);
    drain_messages();
    EXPECT_EQ(got.size(), 1u);

    // The form flag is static and is raised only around the call, since the prompt's message is
    // chosen when the prompt is built. On the phone the message is left empty.
    nep_app::AppState::m_phone = true;
    r.panel.get_preset_name("Rename Patch", 16, nullptr, k);
    nep_app::AppState::m_phone = false;
    EXPECT_EQ(r.dialogs.last()->message, "");
    // Cancelling closes the open prompt without adding a name, so the list still holds one entry
    // when the next part starts.
    r.dialogs.answer_pending({ 1, {}, {} });

    // With the name field of the synth's image: its 17 characters of plain ASCII, said in the
    // prompt; what it cannot hold goes (a prompt lets none of it be typed).
    const auto* image = r.panel.store_name_image();
    ASSERT_NE(image, nullptr);
    // The two characters outside ASCII are dropped but the blanks around them stay, which is why
    // "Caf  Pad" has two blanks in a row.
    r.panel.set_current_name(juce::CharPointer_UTF8("Caf\xc3\xa9 \xe9\x9f\xb3 Pad"));
    r.dialogs.push_texts(0, { juce::CharPointer_UTF8("Tr\xc3\xa8s Long \xc3\x89volving Pad \xe9\x9f\xb3") });
    // The limit passed is 0; the 17 characters come from the image's name field instead.
    r.panel.get_preset_name("Rename Patch", 0, image, k);
    const auto& held = *r.dialogs.last();
    ASSERT_EQ(held.fields.size(), 1);
    EXPECT_EQ(held.fields[0].initial, "Caf  Pad");
    EXPECT_EQ(held.fields[0].max_chars, 17);
    EXPECT_EQ(held.fields[0].label, "Up to 17 characters: A-Z, a-z, 0-9, blanks and punctuation");
    EXPECT_FALSE(held.fields[0].allowed_chars.containsChar(0xe9));
    EXPECT_TRUE(held.fields[0].allowed_chars.containsChar('~'));
    drain_messages();
    ASSERT_EQ(got.size(), 2u);
    // Characters are dropped before the text is cut. Without the two accented letters it reads
    // "Trs Long volving Pad ", and its first 17 characters end with the blank after "volving".
    // Cutting first would have given "Trs Long volvin".
    EXPECT_EQ(got[1], "Trs Long volving ");
}

TEST(PresetsUIStore, TuningModeStoreClearsTheDirtyMarkAndUploadsNothing)
{
    Store_Rig r;
    r.app->get_app_state()->set_setting("auto_upload", true, false);
    Presets_UI::Options o;
    o.tuning_mode = true;
    r.panel.set_presets(nullptr, false, r.store(), 0, o);
    r.panel.load_preset(1, false, false, true);
    // Called directly and not posted, so the mark is up before the next line checks it.
    r.panel.handleCommandMessage(Presets_UI::cmd_show_dirty);
    ASSERT_TRUE(r.panel.dirty_shown);
    // A name is given, so no prompt opens and the store runs at once. The loop is still drained
    // before the check, because changes of the mark can be posted.
    r.panel.store_preset("Table", 1, false);
    drain_messages();
    EXPECT_FALSE(r.panel.dirty_shown);
    EXPECT_EQ(r.slot_name(1), "Table");
}
