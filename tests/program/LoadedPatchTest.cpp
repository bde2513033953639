// A patch read from a file, wherever the user opens it (the audition, the organiser's Files view,
// "Load Patch..."): it is exactly what the file holds, never what was read before it, and until it
// is stored it is an unstored sound under its own name and attributes.
#include "app/AppState.h"
#include "gui/patches/Audition.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/RandControls.h"
#include "gui/perform/XYPanel.h"
#include "midi/files/XmlInput.h"
#include "midi/params/Parameter.h"
#include "midi/patches/Presets.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramPatches.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

using tonvane_test::Patch_Library;
using tonvane_test::Program;
using tonvane_test::synth_set;

namespace
{
constexpr const char* blank_file = "Blank.xml";
constexpr const char* mapped_knob = "/osc1/semi";
constexpr const char* discard_question = "Discard Changes - Patch";

bool store_lit(Program& p)
{
    auto& b = tonvane_test::patch_panel(p).store_button;
    return (bool) b.getProperties()["alert"] && b.findColour(juce::TextButton::buttonColourId) == juce::Colours::darkred;
}

int discard_questions(Program& p)
{
    int n = 0;
    for (auto& r : p.dialogs().requests())
        n += r.title == discard_question ? 1 : 0;
    return n;
}

/** The folder the file views open in, beside the program's data. */
juce::File loaded_patch_folder(Program& p)
{
    return juce::File(p.app().get_storage_root()).getSiblingFile("Loaded");
}

/** A patch file as the program writes it for `patch`. */
void write_patch_file(Program& p, nep_midi::Preset& patch, const juce::String& file_name)
{
    loaded_patch_folder(p).createDirectory();
    ASSERT_TRUE(synth_set(p).write_slot_file(loaded_patch_folder(p).getChildFile(file_name), patch));
}

/** A patch file that holds no values: what the program writes for a slot never edited. */
void write_blank_file(Program& p)
{
    std::unique_ptr<nep_midi::Preset> blank(p.app().create_new_preset(7, "Init P8", false));
    write_patch_file(p, *blank, blank_file);
}

/** The user maps a knob to the first XY pad, randomises and sends the sound: the editor, and
    the working patch that Send fills, hold values and a mapping that no file holds. */
void edit_and_send(Program& p)
{
    p.click(p.window().sub_panel.xy_button);
    auto& pad = p.window().xy_panel->pads[0]->pad;
    ASSERT_TRUE(p.wait_until([&] { return pad.isShowing(); }));
    p.right_click(*p.control_of(mapped_knob));
    ASSERT_TRUE(p.choose("Map to XY"));
    ASSERT_TRUE(p.choose("Map to XY 1-X: <Empty>"));
    p.click(p.window().sub_panel.rand_morph_button);
    auto& rand = *p.window().rand_controls;
    ASSERT_TRUE(p.wait_until([&] { return rand.isShowing(); }));
    p.click(rand.rand_button);
    p.flush_midi();
    const int uploads = tonvane_test::uploads(p);
    p.click(tonvane_test::patch_panel(p).send_button);
    ASSERT_TRUE(p.wait_until([&] { return tonvane_test::uploads(p) > uploads; }));
    p.settle();
}

/** Every value of the patch's own (not the application's) that differs from its default, in the
    editor (`patch` null) or in `patch`. */
juce::StringArray not_default(Program& p, const nep_midi::Preset* patch)
{
    juce::StringArray out;
    for (auto& q : p.app().get_params()->get_params())
    {
        if (q == nullptr || !q->patch_value || q->part != 1 || q->instance != 0 ||
            (q->not_in_patch && !q->load_with_patch) || q->value_type == nep_midi::Value_Type::patch_name ||
            q->value_type == nep_midi::Value_Type::text)
            continue;
        const int value = patch != nullptr ? patch->loaded_value(*q) : q->get_current_val();
        if (value != q->get_default())
            out.add(q->name + " " + juce::String(value));
    }
    return out;
}

/** The values, XY mapping and macro names the slot's file on disk holds. */
juce::String held_on_disk(Program& p, int slot)
{
    const auto root = nep_midi::xml_input::parse_root(synth_set(p).get_slot_file(slot));
    const auto* patch = root != nullptr ? root->getFirstChildElement() : nullptr;
    if (patch == nullptr)
        return "(no file)";
    juce::StringArray held;
    for (const auto* tag : { "Parameters", "XY", "VMacros" })
        if (const auto* e = patch->getChildByName(tag))
            for (int i = 0; i < e->getNumAttributes(); ++i)
                held.add(e->getAttributeName(i) + "=" + e->getAttributeValue(i));
    return held.joinIntoString(" ");
}

struct Opening_Place
{
    const char* name;
    const char* id; // the test's name
    /** Opens the blank file there and puts it into the slot the editor holds afterwards. */
    std::function<void(Program&)> open_and_keep;
};

void PrintTo(const Opening_Place& place, std::ostream* out)
{
    *out << place.name;
}

void open_in_audition(Program& p)
{
    p.dialogs().push_button(nep_gui::Presets_UI::discard_ok); // the edits go
    auto* audition = tonvane_test::open_audition(p);
    ASSERT_NE(audition, nullptr);
    p.click(*audition->get_cell(5));
    p.settle();
    auto& tree = Patch_Library::tree_of(*audition->get_browser());
    ASSERT_TRUE(p.wait_until([&] { return tree.getNumRowsInTree() >= 1; }));
    ASSERT_TRUE(Patch_Library::click_file(p, *audition->get_browser(), blank_file));
    ASSERT_TRUE(p.wait_until([&] { return audition->transfer_button.isEnabled(); }));
    p.settle();
    p.click(audition->transfer_button);
    p.settle();
    p.click(audition->close_button);
    p.settle();
}

void open_in_files_view(Program& p)
{
    auto& organiser = tonvane_test::open_organiser(p);
    auto& left = organiser.m_left;
    auto& right = organiser.m_right;
    ASSERT_TRUE(p.choose_in_grid(left.mode_combo, "Files"));
    ASSERT_NE(left.file_view, nullptr);
    // The target slot, picked in the other pane (its load lets the edits go).
    p.dialogs().push_button(nep_gui::Presets_UI::discard_ok);
    p.click(*right.grid.get_cell(5));
    p.settle();
    ASSERT_EQ(left.selected_slot, 5);
    auto& tree = Patch_Library::tree_of(*left.file_view);
    ASSERT_TRUE(p.wait_until([&] { return tree.getNumRowsInTree() >= 1; }));
    ASSERT_TRUE(Patch_Library::click_file(p, *left.file_view, blank_file));
    p.settle();
    EXPECT_TRUE(store_lit(p)) << "the file's sound is in no slot";
    p.dialogs().push_button(0); // "Transfer": Ok
    p.click(left.transfer_button);
    ASSERT_TRUE(p.wait_until([&] { return synth_set(p).get(5, false, true, true)->get_name(false, true) == "Init P8"; }));
    p.settle();
    // The slot it went into, loaded as any slot is: leaving the file's sound asks first.
    const int asked = discard_questions(p);
    p.dialogs().push_button(nep_gui::Presets_UI::discard_ok);
    p.click(*right.grid.get_cell(6));
    p.settle();
    EXPECT_EQ(discard_questions(p), asked + 1);
    p.click(*right.grid.get_cell(5));
    p.settle();
}

void open_with_load_patch(Program& p)
{
    auto& panel = tonvane_test::patch_panel(p);
    p.dialogs().push_button(nep_gui::Presets_UI::discard_ok); // the edits go
    p.dialogs().push_files({ loaded_patch_folder(p).getChildFile(blank_file) });
    p.click(panel.load_button);
    ASSERT_TRUE(p.choose("Load Patch..."));
    p.settle();
    ASSERT_TRUE(p.wait_until([&] { return panel.get_current_name() == "Init P8"; }));
    // Kept where the editor's slot is.
    p.click(panel.store_button);
    ASSERT_TRUE(p.choose(tonvane_test::item_starting(p, "Store: ")));
    p.settle();
}

class FileWithoutValues : public testing::TestWithParam<Opening_Place>
{
};

const Opening_Place opening_places[] = {
    { "the audition's \">>\"", "Audition", open_in_audition },
    { "the Files view's \">>\"", "FilesView", open_in_files_view },
    { "\"Load Patch...\" and Store", "LoadPatch", open_with_load_patch },
};
} // namespace

TEST_P(FileWithoutValues, LoadsAsTheDefaultsWithoutTheMappingOfTheSoundBefore)
{
    Program p;
    write_blank_file(p);
    p.state().set_setting(nep_gui::Audition::path_setting, loaded_patch_folder(p).getFullPathName(), true);
    p.restart(); // the Files view opens in the folder the setting held at start
    edit_and_send(p);
    ASSERT_FALSE(not_default(p, nullptr).isEmpty()) << "the randomise changed the sound";

    GetParam().open_and_keep(p);
    if (HasFatalFailure())
        return;

    // Every control shows its default (the screen check holds the controls to the model), and
    // no pad follows the knob that was mapped before.
    EXPECT_EQ(not_default(p, nullptr), juce::StringArray());
    for (auto& slot : p.window().xy_panel->patch_slots)
        EXPECT_EQ(slot.id, -1);
    EXPECT_EQ(p.window().xy_panel->pads[0]->pad.axis(false).param, nullptr);
    EXPECT_EQ(tonvane_test::status_bar(p).name_label.getText(), "Init P8");
    EXPECT_FALSE(store_lit(p));

    // The slot written holds the defaults, in memory and on disk.
    const int slot = tonvane_test::patch_panel(p).current_index.load();
    const auto* kept = synth_set(p).get(slot, false, true, true);
    EXPECT_EQ(kept->get_name(false, true), "Init P8");
    EXPECT_EQ(not_default(p, kept), juce::StringArray());
    for (auto& axis : kept->get_data().xy)
        EXPECT_EQ(axis.id, -1);
    EXPECT_EQ(held_on_disk(p, slot), "");
}

INSTANTIATE_TEST_SUITE_P(LoadedPatch, FileWithoutValues, testing::ValuesIn(opening_places),
                         [](const testing::TestParamInfo<Opening_Place>& info) { return std::string(info.param.id); });

TEST(LoadedPatch, PerformanceValuesAFileLeavesAtZeroReadZero)
{
    Program p;
    // Read from a file that holds them: the Perform panel's custom values, the pads' positions
    // and the morph position (rows of no image part).
    std::unique_ptr<nep_midi::Preset> performed(p.app().create_new_preset(0, "Performed", true));
    juce::StringArray rows;
    for (auto& q : p.app().get_params()->get_params())
        if (q != nullptr && q->patch_value && q->part == -1)
        {
            performed->set_val(q->name, juce::jmin(q->max, 64), true);
            rows.add(q->name);
        }
    ASSERT_EQ(rows.size(), 25) << rows.joinIntoString(" ");
    write_patch_file(p, *performed, "Performed.xml");
    write_blank_file(p);
    p.state().set_setting(nep_gui::Audition::path_setting, loaded_patch_folder(p).getFullPathName(), true);
    p.restart();

    // The audition: the file that holds them, then one that holds none, into slot 5.
    auto* audition = tonvane_test::open_audition(p);
    ASSERT_NE(audition, nullptr);
    p.click(*audition->get_cell(5));
    auto& tree = Patch_Library::tree_of(*audition->get_browser());
    ASSERT_TRUE(p.wait_until([&] { return tree.getNumRowsInTree() >= 2; }));
    for (const auto* file : { "Performed.xml", blank_file })
    {
        ASSERT_TRUE(Patch_Library::click_file(p, *audition->get_browser(), file)) << file;
        p.settle();
    }
    p.click(audition->transfer_button);
    p.settle();
    p.click(audition->close_button);
    p.settle();
    const auto* slot = synth_set(p).get(5, false, true, true);
    for (auto& name : rows)
        EXPECT_EQ(slot->loaded_value(*p.parameter(name)), 0) << name;
    EXPECT_EQ(held_on_disk(p, 5), "");

    // "Load Patch..." of each, then "Save Patch...": the file saved holds none of them either.
    auto& panel = tonvane_test::patch_panel(p);
    for (const auto* file : { "Performed.xml", blank_file })
    {
        if (store_lit(p))
            p.dialogs().push_button(nep_gui::Presets_UI::discard_ok); // the file read before goes
        p.dialogs().push_files({ loaded_patch_folder(p).getChildFile(file) });
        p.click(panel.load_button);
        ASSERT_TRUE(p.choose("Load Patch..."));
        p.settle();
    }
    const auto saved = loaded_patch_folder(p).getChildFile("Saved.xml");
    p.dialogs().push_files({ saved });
    p.click(panel.save_button);
    ASSERT_TRUE(p.choose("Save Patch..."));
    ASSERT_TRUE(p.wait_until([&] { return saved.existsAsFile(); }));
    p.settle();
    const auto root = nep_midi::xml_input::parse_root(saved);
    ASSERT_NE(root, nullptr);
    const auto* values = root->getFirstChildElement()->getChildByName("Parameters");
    for (auto& name : rows)
        EXPECT_FALSE(values != nullptr && values->hasAttribute(p.parameter(name)->key_name)) << name;
}

TEST(LoadedPatch, LoadPatchIsAnUnstoredSoundUnderTheFilesNameAndAttributes)
{
    Program p;
    auto& panel = tonvane_test::patch_panel(p);
    auto& bar = tonvane_test::status_bar(p);

    // A patch of its own name, category, genre and rating, saved to a file.
    ASSERT_TRUE(p.pick(panel.preset_selector, 3));
    p.settle();
    tonvane_test::store_as(p, "File Pad");
    p.settle();
    ASSERT_TRUE(p.pick(bar.category, 4));
    ASSERT_TRUE(p.pick(bar.genre, 2));
    ASSERT_TRUE(p.pick(bar.rating, 2)); // "***"
    tonvane_test::store_as(p, "File Pad");
    p.settle();
    const auto file = loaded_patch_folder(p).getChildFile("File Pad.xml");
    loaded_patch_folder(p).createDirectory();
    p.dialogs().push_files({ file });
    p.click(panel.save_button);
    ASSERT_TRUE(p.choose("Save Patch..."));
    ASSERT_TRUE(p.wait_until([&] { return file.existsAsFile(); }));
    p.settle();

    // Another slot, plain, then the file.
    ASSERT_TRUE(p.pick(panel.preset_selector, 6));
    p.settle();
    ASSERT_EQ(bar.rating.getText(), "None");
    ASSERT_FALSE(store_lit(p));
    p.dialogs().push_files({ file });
    p.click(panel.load_button);
    ASSERT_TRUE(p.choose("Load Patch..."));
    p.settle();
    EXPECT_TRUE(p.wait_until([&] { return store_lit(p); }));
    EXPECT_EQ(bar.name_label.getText(), "File Pad");
    EXPECT_EQ(bar.category.getSelectedItemIndex(), 4);
    EXPECT_EQ(bar.genre.getSelectedItemIndex(), 2);
    EXPECT_EQ(bar.rating.getText(), "***");
    // The selector names the slot the sound goes to when stored, as after any edit.
    EXPECT_EQ(panel.preset_selector.getText(), "A007: Init P7");

    // A rating given now is the file patch's, not the slot's.
    ASSERT_TRUE(p.pick(bar.rating, 4)); // "*"
    EXPECT_EQ(synth_set(p).get_temp_preset(0)->get_rating(), 0);
    EXPECT_EQ(synth_set(p).get(6, false, true, true)->get_rating(), -1);

    // The next slot change asks; Cancel keeps the file's sound.
    const int asked = discard_questions(p);
    p.dialogs().push_button(nep_gui::Presets_UI::discard_cancel);
    p.click(panel.next_button);
    p.settle();
    EXPECT_EQ(discard_questions(p), asked + 1);
    EXPECT_EQ(panel.current_index.load(), 6);
    EXPECT_EQ(bar.name_label.getText(), "File Pad");
    EXPECT_TRUE(store_lit(p));
    p.dialogs().push_button(nep_gui::Presets_UI::discard_ok);
    ASSERT_TRUE(p.pick(panel.preset_selector, 8));
    p.settle();
    EXPECT_EQ(discard_questions(p), asked + 2);
    EXPECT_EQ(panel.current_index.load(), 8);
    EXPECT_EQ(bar.name_label.getText(), "Init P9");
    EXPECT_FALSE(store_lit(p));
}

TEST(LoadedPatch, ASlotPickedInTheSelectorIsTheStoredSoundAndLoadPatchAsksNothing)
{
    Program::Options o;
    // The synth's controllers reach the editor and mark no edit.
    o.settings = { { "midi_in", 1 }, { "midi_sets_dirty", 0 } };
    Program p(o);
    auto& panel = tonvane_test::patch_panel(p);
    std::unique_ptr<nep_midi::Preset> plain(p.app().create_new_preset(0, "Plain", false));
    write_patch_file(p, *plain, "Plain.xml");

    // A slot that holds a sound of its own and an XY mapping, stored; then another slot.
    ASSERT_TRUE(p.pick(panel.preset_selector, 3));
    p.settle();
    edit_and_send(p);
    tonvane_test::store_as(p, "Wide Lead");
    p.settle();
    ASSERT_FALSE(store_lit(p));
    ASSERT_TRUE(p.pick(panel.preset_selector, 6));
    p.settle();

    for (const int slot : { 3, 6 })
    {
        SCOPED_TRACE("slot " + juce::String(slot + 1));
        if (store_lit(p))
            p.dialogs().push_button(nep_gui::Presets_UI::discard_ok); // the file's sound goes
        ASSERT_TRUE(p.pick(panel.preset_selector, slot));
        p.settle();
        // The synth answers with its own semitones, which the editor takes as the patch's.
        auto* semi = p.parameter(mapped_knob);
        const int theirs = semi->get_current_val() == semi->max ? semi->min : semi->max;
        for (auto& m : tonvane_test::nrpn_messages(semi->nrpn, semi->nrpn_ext, semi->get_midi_val(theirs, false, false)))
            p.synth().send_stray(m);
        ASSERT_TRUE(p.wait_until([&] { return semi->get_current_val() == theirs; }));
        p.settle(); // the screen check holds the Store mark to the editor's changed state
        EXPECT_FALSE(store_lit(p));
        EXPECT_FALSE(p.app().get_params()->is_dirty());

        // Nothing is unstored: "Load Patch..." asks no question and loads.
        const int asked = discard_questions(p);
        p.dialogs().push_files({ loaded_patch_folder(p).getChildFile("Plain.xml") });
        p.click(panel.load_button);
        ASSERT_TRUE(p.choose("Load Patch..."));
        p.settle();
        EXPECT_EQ(discard_questions(p), asked);
        EXPECT_TRUE(p.wait_until([&] { return panel.get_current_name() == "Plain"; }));
    }
}
