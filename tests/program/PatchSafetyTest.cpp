// Nothing a user makes is lost or mislabelled: an edit survives until the user agrees to leave
// it, the Store button shows an unsaved edit, files come back as they were saved, and a failure
// is said once with nothing marked as done.
#include "app/AppState.h"
#include "app/UserFolders.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/RandControls.h"
#include "gui/perform/XYPanel.h"
#include "midi/files/KeptAsideNotice.h"
#include "midi/params/Parameter.h"
#include "midi/patches/Presets.h"
#include "support/Contrast.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;
using tonvane_test::ScriptedDialogs;

constexpr const char* knob_param = "/filter1/cutoff";
// The tests count questions by this exact title, so it has to match the text the program shows.
constexpr const char* discard_title = "Discard Changes - Patch";

nep_gui::Presets_UI& panel(Program& p)
{
    return *p.window().get_presets_ui();
}

juce::TextButton& store_button(Program& p)
{
    return panel(p).store_button;
}

// Asks for both signs at once, the property and the dark red colour. A button that has never had
// the property reads as false here.
bool store_marked(Program& p)
{
    auto& b = store_button(p);
    return (bool) b.getProperties()["alert"] &&
           b.findColour(juce::TextButton::buttonColourId) == juce::Colours::darkred;
}

// Not the plain opposite of store_marked: with the alert set but the colour still normal, both
// give false. A test that waits for either one therefore waits until property and colour agree.
bool store_normal(Program& p)
{
    auto& b = store_button(p);
    return !(bool) b.getProperties()["alert"] &&
           b.findColour(juce::TextButton::buttonColourId) != juce::Colours::darkred;
}

/** Drags the cutoff knob as a user does (down, else left: skins draw it as a knob or a
    fader); returns the value it reached. */
int edit_knob(Program& p)
{
    auto* knob = p.control_of(knob_param);
    const int before = p.parameter(knob_param)->get_current_val();
    const auto centre = knob->getLocalBounds().getCentre();
    // The leftward drag is tried just when the downward one left the value as it was. One working
    // drag ends the loop, so a second cannot add to it or take it back.
    for (auto step : { juce::Point<int>(0, 40), juce::Point<int>(-40, 0) })
    {
        p.drag(*knob, centre, centre + step);
        p.settle();
        if (p.parameter(knob_param)->get_current_val() != before)
            break;
    }
    // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The caller gets the value either way.
    EXPECT_NE(p.parameter(knob_param)->get_current_val(), before);
    return p.parameter(knob_param)->get_current_val();
}

// Counts over the dialogs' whole request list, so the tests compare running totals: 1 after the
// first question, 2 after the second, and still 2 when a change must not ask.
int questions_titled(Program& p, const juce::String& title)
{
    int n = 0;
    for (auto& r : p.dialogs().requests())
        n += r.title == title ? 1 : 0;
    return n;
}

/** One way of leaving the current patch for another, as the user takes it: `go` takes it,
    `left` tells whether the editor now holds the other patch. */
struct Change_Path
{
    const char* name;
    // Runs before the edit and may restart the program, as keep_a_favourite does, so the test
    // takes its reference to the panel after this has run.
    std::function<void(Program&)> prepare; // may be empty
    std::function<void(Program&)> go;
    // Gets the slot number from before the change. The slot paths expect the one after it;
    // favourite_loaded ignores it, because a favourite is recognised by its cutoff.
    std::function<bool(Program&, int slot_before)> left;
};

// gtest finds this through the argument's namespace, so it has to stay in the same one as
// Change_Path. Without it a failure would print the struct as raw bytes.
void PrintTo(const Change_Path& path, std::ostream* out)
{
    *out << path.name;
}

bool next_slot_loaded(Program& p, int slot_before)
{
    // The number alone is not enough: a slot that has just been loaded must also show the Store
    // button without its mark.
    return panel(p).current_index.load() == slot_before + 1 && store_normal(p);
}

void press_plus(Program& p)
{
    p.click(panel(p).next_button);
}

void pick_next_slot_in_selector(Program& p)
{
    auto& selector = panel(p).preset_selector;
    const int next = selector.getSelectedItemIndex() + 1;
    // The total before the click. The wait below needs to see a new question, not one left from
    // the test's first round.
    const int asked = questions_titled(p, discard_title);
    p.click(selector);
    // The grid opens only once the question was answered with Ok; Cancel leaves it shut.
    ASSERT_TRUE(p.wait_until([&] {
        // The wait ends in either outcome. In the round with Cancel, asked is 0, the total rises
        // to 1 and nothing is pending, so it ends with the grid shut; in a round with Ok it may
        // end on the answered question before the grid is up.
        return selector.get_grid().isShowing() || (questions_titled(p, discard_title) > asked && p.dialogs().pending() == 0);
    }));
    // After Ok the grid may still be on its way as a posted message. Handling those messages first
    // makes the next check tell Cancel from Ok.
    tonvane_test::drain_messages();
    if (!selector.get_grid().isShowing())
        return;
    p.click(*selector.get_grid().get_cell(next));
}

/** The synth's patches in the sub panel's browser: a click on the next slot's cell. */
void pick_next_slot_in_browser(Program& p)
{
    auto& browser = *p.window().browser;
    // The test takes this path twice. After the cancelled round the browser is still open, and the
    // button is clicked only when it is not.
    if (!browser.isShowing())
        p.click(p.window().sub_panel.browse_button);
    // Showing is not enough: the cells must have been filled before a click on one can load its
    // slot.
    ASSERT_TRUE(p.wait_until([&] { return browser.isShowing() && browser.is_populated(); }));
    p.click(*browser.m_left.grid.get_cell(panel(p).current_index.load() + 1));
}

constexpr const char* favourite_name = "Kept Favourite";
// favourite_loaded goes by this value alone, so it works only while the cutoff that edit_knob
// reaches is some other number.
constexpr int favourite_cutoff = 100;

/** A favourite from an earlier session, with its own cutoff and name. */
void keep_a_favourite(Program& p)
{
    auto* knob = p.parameter(knob_param);
    const int before = knob->get_current_val();
    knob->set_val(favourite_cutoff, true);
    auto* favourite = p.app().get_favourites()->get(0, false, true, true);
    // Takes over what the editor holds at this moment, so the knob has to be at favourite_cutoff
    // first. The name is given afterwards.
    favourite->save_gui(0, false, false);
    favourite->set_name(favourite_name, false);
    p.app().save_favourites();
    knob->set_val(before, true);
    // The knob is back at its old value and the favourite is on disk by now. The restart makes the
    // new session read it from the file and begin without an unsaved edit.
    p.restart();
}

void pick_favourite(Program& p)
{
    auto& window = p.window();
    // The favourites component may not exist until it is first shown, so the pointer is tested
    // before isShowing is asked.
    if (window.sub_favourites == nullptr || !window.sub_favourites->isShowing())
        p.click(window.sub_panel.favourites_button);
    tonvane_test::require(window.sub_favourites != nullptr && window.sub_favourites->isShowing(),
                          "the favourites show");
    p.click(window.sub_favourites->slot(0, false)->name_button);
}

bool favourite_loaded(Program& p, int)
{
    return p.parameter(knob_param)->get_current_val() == favourite_cutoff;
}
} // namespace

// The empty second entry means there is nothing to prepare. The first entry becomes part of the
// gtest name, so it may hold letters and digits but no spaces.
const Change_Path change_paths[] = {
    { "PlusButton", {}, press_plus, next_slot_loaded },
    { "PatchSelector", {}, pick_next_slot_in_selector, next_slot_loaded },
    { "Browser", {}, pick_next_slot_in_browser, next_slot_loaded },
    { "Favourite", keep_a_favourite, pick_favourite, favourite_loaded },
};

/** One path per test: each starts the program on its own. */
class PatchChangeGuard : public testing::TestWithParam<Change_Path>
{
};

TEST_P(PatchChangeGuard, AnEditStaysUntilTheUserAgreesToDiscardIt)
{
    const auto& path = GetParam();
    Program program;
    // Calling an empty std::function throws, and three of the four paths have none here.
    if (path.prepare)
        path.prepare(program);
    auto& p = panel(program);
    const int slot = p.current_index.load();
    const int edited = edit_knob(program);
    ASSERT_TRUE(program.wait_until([&] { return store_marked(program); }));

    // Cancel: the edit and the patch stay.
    program.dialogs().push_button(nep_gui::Presets_UI::discard_cancel);
    path.go(program);
    program.settle();
    // Exactly one: the change must ask, and must not ask again while it is being cancelled.
    EXPECT_EQ(questions_titled(program, discard_title), 1);
    EXPECT_EQ(p.current_index.load(), slot);
    EXPECT_EQ(program.parameter(knob_param)->get_current_val(), edited);
    EXPECT_TRUE(store_marked(program));

    // Ok: the other patch comes (a slot with the Store button's normal colour).
    program.dialogs().push_button(nep_gui::Presets_UI::discard_ok);
    path.go(program);
    program.settle();
    // The second attempt has to ask anew, so a Cancel must not count as an answer for later
    // changes.
    EXPECT_EQ(questions_titled(program, discard_title), 2);
    ASSERT_TRUE(program.wait_until([&] { return path.left(program, slot); }));
}

INSTANTIATE_TEST_SUITE_P(PatchSafety, PatchChangeGuard, testing::ValuesIn(change_paths),
                         [](const testing::TestParamInfo<Change_Path>& info) {
                             return std::string(info.param.name);
                         });

namespace
{
constexpr const char* semi_param = "/osc1/semi";

nep_gui::XYPad& first_pad(Program& p)
{
    return p.window().xy_panel->pads[0]->pad;
}

bool semi_on_first_pad(Program& p)
{
    // Compares the parameter objects themselves, not their names. axis(false) is the pad's X, the
    // axis map_knob_to_xy uses.
    return first_pad(p).axis(false).param == p.parameter(semi_param);
}

/** "Map to XY" on the semitone knob, onto pad 1's X: an edit of the patch's own mapping. */
void map_knob_to_xy(Program& p)
{
    p.click(p.window().sub_panel.xy_button);
    ASSERT_TRUE(p.wait_until([&] { return first_pad(p).isShowing(); }));
    auto* knob = p.control_of(semi_param);
    ASSERT_NE(knob, nullptr);
    p.right_click(*knob);
    ASSERT_TRUE(p.choose("Map to XY"));
    // The entry's text includes what the axis holds now, so this choice also checks that pad 1's X
    // was free before the mapping.
    ASSERT_TRUE(p.choose("Map to XY 1-X: <Empty>"));
    ASSERT_TRUE(semi_on_first_pad(p));
}
} // namespace

TEST(PatchSafety, AnUnstoredXYMappingIsAnEditUntilItIsStored)
{
    Program program;
    auto& p = panel(program);
    const int slot = p.current_index.load();
    map_knob_to_xy(program);
    ASSERT_TRUE(program.wait_until([&] { return store_marked(program); }, 2000));

    // "+" asks; Cancel keeps the mapping and the patch.
    program.dialogs().push_button(nep_gui::Presets_UI::discard_cancel);
    press_plus(program);
    program.settle();
    EXPECT_EQ(questions_titled(program, discard_title), 1);
    EXPECT_EQ(p.current_index.load(), slot);
    EXPECT_TRUE(semi_on_first_pad(program));
    EXPECT_TRUE(store_marked(program));

    // A randomise undone and Send each send the patch again: the mapping is still not stored.
    program.click(program.window().sub_panel.rand_morph_button);
    auto& rand = *program.window().rand_controls;
    ASSERT_TRUE(program.wait_until([&] { return rand.isShowing(); }));
    program.click(rand.rand_button);
    // Read after the randomise and right before Undo. One upload more then shows that the patch
    // was really sent again, without which the check of the mark would prove nothing.
    int uploads = program.synth().stats().uploads;
    program.click(rand.undo_button);
    EXPECT_TRUE(program.wait_until([&] { return program.synth().stats().uploads == uploads + 1; }));
    program.settle();
    EXPECT_TRUE(store_marked(program)) << "after Undo";
    uploads = program.synth().stats().uploads;
    program.click(p.send_button);
    EXPECT_TRUE(program.wait_until([&] { return program.synth().stats().uploads == uploads + 1; }));
    program.settle();
    // An upload brings the synth up to date, not the slot. The mark tells whether the slot holds
    // the edit, so it has to stay.
    EXPECT_TRUE(store_marked(program)) << "after Send";
    program.dialogs().push_button(nep_gui::Presets_UI::discard_cancel);
    press_plus(program);
    program.settle();
    EXPECT_EQ(questions_titled(program, discard_title), 2);
    EXPECT_EQ(p.current_index.load(), slot);
    EXPECT_TRUE(semi_on_first_pad(program));

    // Stored: the slot holds the mapping, nothing is marked, and "+" goes on without a question.
    program.dialogs().push_texts(0, { "Mapped" });
    // The new name is queued before this click, ready for the prompt that "Rename" opens.
    program.click(store_button(program));
    ASSERT_TRUE(program.choose("Rename"));
    program.settle();
    EXPECT_TRUE(program.wait_until([&] { return store_normal(program); }, 2000));
    const auto* stored = program.app().get_presets()->get(slot, false, true, true);
    // The slot keeps the mapped parameter as a number, its position in the XY panel's list of
    // names, so the expected value is looked up there. Entry 0 is the one that "1-X" fills.
    EXPECT_EQ(stored->get_data().xy[0].id, program.window().xy_panel->names.indexOf(semi_param));
    press_plus(program);
    EXPECT_TRUE(program.wait_until([&] { return p.current_index.load() == slot + 1; }, 2000));
    // Still two: the last "+" went through without asking, since nothing was unsaved any more.
    EXPECT_EQ(questions_titled(program, discard_title), 2);
}

TEST(PatchSafety, EscapeOnTheDiscardQuestionKeepsTheEditAndTheNextChangeAsksAgain)
{
    Program::Options o;
    // Escape has to reach a real alert window; a scripted answer would go round the key handling
    // that is tested here.
    o.real_dialogs = true;
    Program program(o);
    auto& p = panel(program);
    const int slot = p.current_index.load();
    const int edited = edit_knob(program);
    ASSERT_TRUE(program.wait_until([&] { return store_marked(program); }, 2000));

    // Presses "+" and waits for the box it should bring up. Null means that no question came,
    // which is how the second use would show an answer wrongly remembered.
    auto question = [&]() -> juce::AlertWindow* {
        press_plus(program);
        if (!program.wait_until([&] { return program.find<juce::AlertWindow>() != nullptr; }))
            return nullptr;
        return program.find<juce::AlertWindow>();
    };
    auto* box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), discard_title);

    program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; }));
    program.settle();
    EXPECT_EQ(p.current_index.load(), slot);
    EXPECT_EQ(program.parameter(knob_param)->get_current_val(), edited);
    EXPECT_TRUE(store_marked(program));
    // Closing the question must not count as "Don't show this again". The default of false means
    // that a setting never written passes as well.
    EXPECT_FALSE(program.state().get_setting_bool(nep_gui::Presets_UI::ignore_discard_setting, false));

    // The next change asks again; its Cancel button closes it the same way.
    box = question();
    // This is a new window. The one from the first round has been waited away, so its pointer must
    // not be used again.
    ASSERT_NE(box, nullptr);
    auto* cancel = program.child_with_text(*box, "Cancel");
    ASSERT_NE(cancel, nullptr);
    program.click(*cancel);
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; }));
    EXPECT_EQ(p.current_index.load(), slot);
    EXPECT_FALSE(program.state().get_setting_bool(nep_gui::Presets_UI::ignore_discard_setting, false));
}

namespace
{
juce::File user_folder()
{
    // The folder's name has a space in it, so the paths that are saved and loaded in the test have
    // one too.
    auto folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("my patches");
    folder.createDirectory();
    return folder;
}

/** The cutoff a slot of the store holds. */
int stored_cutoff(Program& p, int slot)
{
    auto* patch = p.app().get_presets()->get(slot, false, true, true);
    // The -1 stands for a patch that has no value for the knob, so a missing value does not pass
    // for a stored cutoff.
    return patch->get_val_with_default(p.parameter(knob_param)->get_name(), -1);
}

juce::String stored_name(Program& p, int slot)
{
    return p.app().get_presets()->get(slot, false, true, true)->get_name(false, true);
}

/** Opens the panel's Load or Save menu and follows `path` through it. */
void file_menu(Program& p, bool save, const juce::String& path)
{
    p.click(save ? panel(p).save_button : panel(p).load_button);
    ASSERT_TRUE(p.choose_path(path)) << path;
    p.settle();
}

const ScriptedDialogs::Request* last_request(Program& p, ScriptedDialogs::Kind kind)
{
    // Goes from the newest request backwards and does not wait, so the action has to be over when
    // this is called. Null means there was no request of that kind since the last clear.
    const auto& all = p.dialogs().requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}

/** Whether the load dialog of the last file request would list `file`. */
bool load_dialog_lists(Program& p, const juce::File& file)
{
    const auto* r = last_request(p, ScriptedDialogs::Kind::choose_files);
    if (r == nullptr)
        return false;
    juce::WildcardFileFilter filter(r->file_request.patterns, "*", "");
    return filter.isFileSuitable(file);
}
} // namespace

TEST(PatchSafety, FilesSavedWithoutAnExtensionGetTheirsAndLoadBackAsTheyWere)
{
    Program::Options options;
    options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    Program program(options);
    auto& dialogs = program.dialogs();
    const auto folder = user_folder();

    // A sound of the user's own in slot A-001, stored under a new name.
    const int cutoff = edit_knob(program);
    dialogs.push_texts(0, { "Bright Lead" });
    program.click(store_button(program));
    ASSERT_TRUE(program.choose("Rename"));
    program.settle();
    ASSERT_EQ(stored_name(program, 0), "Bright Lead");
    // Name and cutoff must both be in the slot before the loop, because the bank files are written
    // from the stored patches and not from the editor.
    ASSERT_EQ(stored_cutoff(program, 0), cutoff);

    const auto& cases = tonvane_test::file_commands;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.save_path);
        // A bank load fills a slot and can leave the halved value from the round before in the
        // editor. Without this line the next patch file would be saved with that sound.
        program.parameter(knob_param)->set_val(cutoff, true); // the sound stored in A-001
        // Forgets the earlier rounds, so last_request can find just what this command asked or
        // said.
        dialogs.clear();
        dialogs.push_files({ folder.getChildFile(c.typed) });
        file_menu(program, true, c.save_path);
        const auto saved = folder.getChildFile(c.file);
        EXPECT_TRUE(saved.existsAsFile());
        // typed is the name without its extension, and file is the same with it. Nothing may be
        // left under the bare name.
        EXPECT_FALSE(folder.getChildFile(c.typed).exists());
        const auto* said = last_request(program, ScriptedDialogs::Kind::message);
        if (c.into_slot != -1)
        {
            ASSERT_NE(said, nullptr);
            EXPECT_EQ(said->message, juce::String("Saved ") + c.file + " successfully");
        }

        // Something else in the editor, then the file back.
        program.parameter(knob_param)->set_val(cutoff / 2, true);
        dialogs.clear();
        dialogs.push_files({ saved });
        if (c.asks)
            dialogs.push_button(0);
        file_menu(program, false, c.load_path);
        EXPECT_TRUE(load_dialog_lists(program, saved));
        // A patch comes back into the editor, where its name and knob are read. A bank comes back
        // into the store, so the slot is read instead and the editor is left out of it.
        if (c.into_slot == -1)
        {
            EXPECT_EQ(panel(program).get_current_name(), "Bright Lead");
            EXPECT_EQ(program.parameter(knob_param)->get_current_val(), cutoff);
        }
        else
        {
            EXPECT_EQ(stored_name(program, c.into_slot), "Bright Lead");
            EXPECT_EQ(stored_cutoff(program, c.into_slot), cutoff);
        }
    }
}

namespace
{
/** The "*" of the section that holds the knob. */
bool section_marked(Program& p)
{
    // Climbs from the knob through its parents to the section around it. A knob outside any
    // section counts as not marked.
    auto* section = p.control_of(knob_param)->findParentComponentOfClass<nep_gui::UIComponent_Section>();
    return section != nullptr && section->m_title_label.getText().startsWith("*");
}

juce::File slot_file(Program& p, int slot)
{
    // Puts the path together from the storage root, the set's folder and the slot number. Slot 3
    // gives Patch_3.xml, the name the message about damaged files uses.
    auto* set = p.app().get_presets();
    return juce::File(p.app().get_storage_root())
        .getChildFile(set->folder_word)
        .getChildFile(set->get_patch_name() + "_" + juce::String(slot) + ".xml");
}

int warnings(Program& p)
{
    // Counts the warnings since the dialogs were last cleared. Questions and plain messages are
    // left out.
    int n = 0;
    for (auto& r : p.dialogs().requests())
        n += r.kind == ScriptedDialogs::Kind::message && r.icon == ScriptedDialogs::Icon::warning ? 1 : 0;
    return n;
}

/** Opens a transfer button's menu and picks its first entry (the current slot). */
void first_entry_of(Program& p, juce::Button& b)
{
    p.click(b);
    const auto texts = p.menu_texts();
    // Has to come before texts.front(), which must not be called on an empty list. When it fails,
    // the helper ends with the menu still open.
    ASSERT_FALSE(texts.empty());
    ASSERT_TRUE(p.choose(texts.front()));
}
} // namespace

TEST(PatchSafety, ATransferTheSynthDoesNotAnswerIsSaidOnceAndChangesNothing)
{
    Program::Options options;
    options.settings = { { "sync_editor_on_upload", true } };
    Program program(options);
    // In place before the first transfer, so neither the upload nor the fetch below ever gets an
    // answer.
    program.synth().add_fault({ tonvane_test::SynthEmulator::Fault::drop, -1, -1, 0, -1 });
    // Nothing will answer: the waits may time out as soon as nothing moves.
    program.clock().set_auto_advance(true, 20);
    const int edited = edit_knob(program);
    ASSERT_TRUE(program.wait_until([&] { return store_marked(program) && section_marked(program); }));
    // The slot's file is kept as raw bytes, so a rewrite with any difference at all would show,
    // even one that leaves name and cutoff alone.
    juce::MemoryBlock file_before;
    ASSERT_TRUE(slot_file(program, 0).loadFileAsData(file_before));
    const auto name_before = stored_name(program, 0);

    struct Case
    {
        const char* what;
        std::function<void(Program&)> go;
    };
    const Case cases[] = {
        { "upload",
          [](Program& p) {
              p.dialogs().push_button(0); // the one-time notice
              p.dialogs().push_button(0); // "Upload"
              first_entry_of(p, panel(p).upload_button);
          } },
        { "fetch",
          [](Program& p) {
              p.dialogs().push_button(nep_gui::Presets_UI::discard_ok); // the fetch would replace the edit
              first_entry_of(p, panel(p).fetch_button);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the warning of the case before, so that the count of one below belongs to this
        // transfer alone.
        program.dialogs().clear();
        c.go(program);
        ASSERT_TRUE(program.wait_until([&] { return warnings(program) > 0; }, 20000));
        // The wait ends at the first warning. Settling before the exact count gives a second one
        // the time to appear and fail the test.
        program.settle();
        EXPECT_EQ(warnings(program), 1);
        EXPECT_TRUE(store_marked(program));
        EXPECT_TRUE(section_marked(program));
        EXPECT_EQ(program.parameter(knob_param)->get_current_val(), edited);
        juce::MemoryBlock file_after;
        ASSERT_TRUE(slot_file(program, 0).loadFileAsData(file_after));
        EXPECT_EQ(file_after, file_before);
        EXPECT_EQ(stored_name(program, 0), name_before);
    }
}

TEST(PatchSafety, TheUploadNoticeAndItsQuestionComeOneAfterTheOtherWithTheMenuGone)
{
    Program program;
    auto& dialogs = program.dialogs();
    bool menu_on_screen = false;
    // Called for each dialog at the moment it is requested. The |= keeps a menu seen at any of
    // them, even if it is gone when the test looks.
    dialogs.on_request = [&](const ScriptedDialogs::Request&) {
        menu_on_screen |= program.menu_window() != nullptr;
    };

    first_entry_of(program, panel(program).upload_button);
    program.settle();
    // No answer was queued, so the notice stays open and is the only one waiting: the question
    // must not come up on top of it.
    ASSERT_EQ(dialogs.pending(), 1);
    EXPECT_EQ(dialogs.last()->title, nep_gui::Presets_UI::upload_notice_title);

    // Answers the notice with nothing filled in. Only after this may the upload question appear,
    // which the second count of one pending dialog checks.
    ASSERT_TRUE(dialogs.answer_pending({}));
    program.settle();
    ASSERT_EQ(dialogs.pending(), 1);
    EXPECT_EQ(dialogs.last()->title, "Upload Patch");
    EXPECT_FALSE(menu_on_screen);
    dialogs.answer_pending({ 2 }); // Cancel
}

namespace
{
using tonvane_test::text_contrast;

int rows_of(juce::ListBox& list)
{
    // A list without a model counts as empty, so the wait for its rows can start before the dialog
    // has set it up.
    return list.getModel() != nullptr ? list.getModel()->getNumRows() : 0;
}

Program::Options real_window_in_skin(int skin)
{
    Program::Options o;
    o.real_dialogs = true;
    o.settings = { { "default_skin_set", true },
                   { "skin", skin },
                   { nep_gui::Presets_UI::ignore_discard_setting, true } };
    return o;
}
} // namespace

/** The prompt and a file dialog in JUCE's own windows, one skin per test. */
class PatchDialogsInSkin : public testing::TestWithParam<int>
{
};

TEST_P(PatchDialogsInSkin, TheStorePromptOffersTheNameSelectedReadablyAndTypingReplacesIt)
{
    Program program(real_window_in_skin(GetParam()));
    edit_knob(program);
    ASSERT_TRUE(program.wait_until([&] { return store_marked(program); }));
    const auto name = panel(program).get_current_name();
    // An empty name would make the selection check below pass with an empty range, so there has to
    // be one.
    ASSERT_TRUE(name.isNotEmpty());

    program.click(store_button(program));
    ASSERT_TRUE(program.choose("Rename"));
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() != nullptr; }));
    auto* prompt = program.find<juce::AlertWindow>();
    auto* field = prompt->getTextEditor(nep_gui::Presets_UI::store_prompt_field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), name);
    EXPECT_TRUE(field->hasKeyboardFocus(true));
    // The whole name is selected, so "Init P1" would give 0 to 7. That selection is what makes the
    // typed name replace the old one instead of being added to it.
    EXPECT_EQ(field->getHighlightedRegion(), juce::Range<int>(0, name.length()));

    // Taken before anything is typed, while the name is still highlighted, so the contrast
    // measured is that of selected text.
    const auto shot = program.snapshot(*prompt);
    // The picture is of the prompt, so the field's bounds are turned into the prompt's coordinates
    // before the area is measured.
    EXPECT_GE(text_contrast(shot, prompt->getLocalArea(field, field->getLocalBounds())), 0.4f);

    program.type("Warm Pad");
    EXPECT_EQ(field->getText(), "Warm Pad");
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    program.settle();
    EXPECT_EQ(stored_name(program, panel(program).current_index.load()), "Warm Pad");
    ASSERT_TRUE(program.wait_until([&] { return store_normal(program); }));
}

TEST_P(PatchDialogsInSkin, AFileDialogListsItsFilesReadably)
{
    Program program(real_window_in_skin(GetParam()));
    // Where patch dialogs start: the program's own documents folder.
    const juce::File start(program.app().get_storage_root());
    for (auto* name : { "Warm Pad.xml", "Deep Bass.xml" })
        start.getChildFile(name).replaceWithText("<Tonvane-DeridPatches/>");

    program.click(panel(program).load_button);
    ASSERT_TRUE(program.choose("Load Patch..."));
    // The list fills itself from a thread of its own: wait for the row looked for.
    juce::FileListComponent* list = nullptr;
    // Stays empty until the file is found, which is what the wait goes by.
    juce::Rectangle<int> row;
    ASSERT_TRUE(program.wait_until([&] {
        // Looked up again at each attempt, since the dialog may not be there yet at the first
        // ones.
        list = program.find<juce::FileListComponent>();
        if (list == nullptr)
            return false;
        for (int i = 0; i < rows_of(*list); ++i)
        {
            // The list tells the file of a selected row, so each row is selected in turn and asked
            // for its name.
            list->selectRow(i);
            if (list->getSelectedFile(0).getFileName() == "Warm Pad.xml")
                row = list->getRowPosition(i, true);
        }
        // Takes the selection away again. Otherwise the picture could show the row in its
        // highlight colours, not in those the user first sees.
        list->deselectAllRows();
        return !row.isEmpty();
    }));
    const auto shot = program.snapshot(*list);
    EXPECT_GE(text_contrast(shot, row), 0.4f);
}

INSTANTIATE_TEST_SUITE_P(PatchSafety, PatchDialogsInSkin, testing::Values(0, 1, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             // gtest puts this name into the test's own, giving Skin0, Skin1 and
                             // Skin4, so a failure tells which skin it was.
                             return "Skin" + std::to_string(info.param);
                         });

namespace
{
std::vector<const ScriptedDialogs::Request*> messages_titled(Program& p, const juce::String& title)
{
    std::vector<const ScriptedDialogs::Request*> found;
    for (auto& r : p.dialogs().requests())
        if (r.kind == ScriptedDialogs::Kind::message && r.title == title)
            found.push_back(&r);
    return found;
}
} // namespace

TEST(PatchSafety, DamagedFilesAtStartAreToldInOneMessageEachNamingWhatWasKeptAndReset)
{
    Program program;
    const auto settings = nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties");
    const juce::File damaged[] = { slot_file(program, 3), slot_file(program, 7), slot_file(program, 9) };
    // The files are damaged inside the restart, so the session that is closing cannot write good
    // ones over them and the next one finds them at its start.
    program.restart([&] {
        ASSERT_TRUE(settings.replaceWithText("<PROPERTIES><VALUE name=\"skin\" val=\"1\"></PROPERTIES"));
        // Seven bytes: the six characters up to the opening quote and the byte 0xff. The length is
        // given because this is raw data, and the zero that ends the literal is not written.
        for (auto& f : damaged)
            ASSERT_TRUE(f.replaceWithData("<a b=\"\xff", 7));
    });
    using Notice = nep_midi::Kept_Aside_Notice;
    // The patches are read by the start's loader, so their message may come late; the long limit
    // allows for that. The settings message is looked up after it.
    ASSERT_TRUE(
        program.wait_until([&] { return !messages_titled(program, Notice::patches_title).empty(); }, 20000));
    program.settle();

    const auto settings_told = messages_titled(program, Notice::settings_title);
    ASSERT_EQ(settings_told.size(), 1u);
    EXPECT_EQ(settings_told[0]->message,
              "The settings file Tonvane-Derid.properties could not be read. It was kept as "
              "Tonvane-Derid.properties.bad and the settings were reset to their defaults.");
    EXPECT_TRUE(settings.getSiblingFile("Tonvane-Derid.properties.bad").existsAsFile());

    const auto patches_told = messages_titled(program, Notice::patches_title);
    // Three damaged files, one message: it names them all in the order of their slots.
    ASSERT_EQ(patches_told.size(), 1u);
    EXPECT_EQ(
        patches_told[0]->message,
        "The patch files Patch_3.xml, Patch_7.xml, Patch_9.xml could not be read. Each was kept under its "
        "name with \".bad\" added, and their slots were reset to the initial patch.");
    // Each slot must have both files, the damaged one under its .bad name and a fresh one in its
    // place.
    for (auto& f : damaged)
    {
        EXPECT_TRUE(f.getSiblingFile(f.getFileName() + ".bad").existsAsFile()) << f.getFileName();
        EXPECT_TRUE(f.existsAsFile()) << f.getFileName(); // the reset slot's new file
    }
}

TEST(PatchSafety, ARatingTheUserGivesAPatchSurvivesARestart)
{
    Program program;
    const int slot = panel(program).current_index.load();
    // Asks the program for its store at each call, so the same lambda works after the restart. -1
    // means the patch has no rating.
    auto rating = [&] { return program.app().get_presets()->get(slot, false, true, true)->get_rating(); };
    ASSERT_EQ(rating(), -1);

    // Ctrl+4 in the window: four stars.
    program.click(panel(program).patch_number_label);
    program.key(juce::KeyPress('4', juce::ModifierKeys::commandModifier, 0));
    program.settle();
    const int given = rating();
    ASSERT_NE(given, -1);
    auto* store = program.app().get_presets();
    // The rating is kept in a file of its own next to the patches, named after the set with the
    // attributes' suffix. Its existence shows that the rating was written before the restart.
    const auto overrides =
        juce::File(program.app().get_storage_root())
            .getChildFile(store->get_set_name() + nep_midi::Preset_CustomAttributes::file_suffix);
    EXPECT_TRUE(overrides.existsAsFile());

    program.restart();
    EXPECT_EQ(rating(), given);
}

TEST(PatchSafety, AStoreThatCannotBeSavedSaysSoAndLeavesTheSlotAndTheMarks)
{
    Program program;
    const int slot = panel(program).current_index.load();
    // Name and cutoff are read before the edit. After the failed store both must be as they are
    // here, since the slot may not take the edit even in memory.
    const auto name_before = stored_name(program, slot);
    const int cutoff_before = stored_cutoff(program, slot);
    edit_knob(program);
    ASSERT_TRUE(program.wait_until([&] { return store_marked(program); }));

    // A plain file where the patches folder belongs: nothing can be written into it. (Once the
    // start's loader, which writes the slot files a fresh home lacks, has finished.)
    ASSERT_TRUE(program.wait_until([&] { return program.window().sub_panel.browse_button.isEnabled(); }, 30000));
    const auto folder = slot_file(program, slot).getParentDirectory();
    ASSERT_TRUE(folder.deleteRecursively());
    // The folder is removed and a file takes its name, so the folder cannot be made again and the
    // write of the slot must fail.
    ASSERT_TRUE(folder.replaceWithText("in the way"));

    program.dialogs().push_texts(0, { "Never Stored" });
    program.click(store_button(program));
    ASSERT_TRUE(program.choose("Rename"));
    program.settle();

    EXPECT_EQ(warnings(program), 1);
    EXPECT_EQ(stored_name(program, slot), name_before);
    EXPECT_EQ(stored_cutoff(program, slot), cutoff_before);
    EXPECT_FALSE(panel(program).preset_selector.getText().contains("Never Stored"));
    // The edit exists in the editor alone, so the button has to go on showing it as unsaved.
    EXPECT_TRUE(store_marked(program));
    // The program must not clear the way by replacing what lies there, even to save the user's
    // patch.
    EXPECT_EQ(folder.loadFileAsString(), "in the way");
}
