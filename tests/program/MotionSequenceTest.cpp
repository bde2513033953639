// The motion page and the step sequencer in the running program of an edition whose options give
// them lanes (support/EditionFixture.h): reached from the selector's "Motion" button, edited
// with the mouse, copied and pasted, saved to and loaded from their files through the chooser,
// carried by a stored patch file, and sent by re-sending the patch.
#include "gui/patches/Presets_UI.h"
#include "gui/perform/MotionLanes.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::Program;

namespace
{
Program::Options lanes_program()
{
    Program::Options o;
    o.edition = tonvane_test::lanes_edition();
    return o;
}

/** The folder of the test's files, in the test's own HOME. */
juce::File test_folder()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("lane files");
    folder.createDirectory();
    return folder;
}

nep_gui::Motion& open_motion(Program& program)
{
    auto* button = program.find_text("Motion");
    EXPECT_NE(button, nullptr);
    if (button != nullptr)
        program.click(*button);
    auto* page = program.find<nep_gui::Motion>();
    EXPECT_NE(page, nullptr);
    return *page;
}

nep_gui::SynthSeq& open_sequencer(Program& program)
{
    open_motion(program);
    // The button offers its next page with each click: the sequencer after the motion page.
    if (auto* button = program.find_text("Motion"))
        program.click(*button);
    auto* page = program.find<nep_gui::SynthSeq>();
    EXPECT_NE(page, nullptr);
    return *page;
}

/** The point at the middle of bar `bar` of a bar panel, `fraction` of the way up. */
juce::Point<int> bar_point(const nep_gui::MultiSliderPanel& panel, int bar, float fraction)
{
    const auto column = panel.column_of(bar);
    return { column.getCentreX(), (int) ((1.0f - fraction) * (float) (panel.getHeight() - 1)) };
}

/** Send is dark red, and lit so that a skin shows its colour. */
bool send_is_unsent(const nep_gui::Page_Buttons& buttons)
{
    return buttons.send.findColour(juce::TextButton::buttonColourId) == juce::Colours::darkred &&
           buttons.send.getToggleState();
}

bool send_is_sent(const nep_gui::Page_Buttons& buttons)
{
    return buttons.send.findColour(juce::TextButton::buttonColourId) == juce::Colours::darkgrey &&
           !buttons.send.getToggleState();
}

/** A patch image went out (the patch is re-sent whole). */
bool sent_sysex(Program& program)
{
    for (auto& m : program.device().sent_bytes())
        if (!m.empty() && m[0] == 0xF0)
            return true;
    return false;
}

bool is_dirty(Program& program)
{
    return program.app().get_params()->is_dirty();
}

/** The newest file chooser the program opened. */
const tonvane_test::ScriptedDialogs::Request* last_chooser(Program& program)
{
    const auto& all = program.dialogs().requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->kind == tonvane_test::ScriptedDialogs::Kind::choose_files)
            return &*it;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> read(const juce::File& file)
{
    return juce::XmlDocument::parse(file);
}

/** Saves the patch to a file through the patch manager's "Save" menu. */
void save_patch_file(Program& program, const juce::File& file)
{
    auto* manager = program.find<nep_gui::Presets_UI>();
    if (manager == nullptr)
        if (auto* patches = program.find_text("Patches"))
        {
            program.click(*patches);
            manager = program.find<nep_gui::Presets_UI>();
        }
    ASSERT_NE(manager, nullptr);
    auto* save = program.find<juce::Button>(
        [manager](juce::Button& b) { return b.getButtonText() == "Save" && manager->isParentOf(&b); });
    ASSERT_NE(save, nullptr);
    program.click(*save);
    program.dialogs().push_files({ file });
    ASSERT_TRUE(program.choose("Save Patch..."));
    ASSERT_TRUE(program.wait_until([&file] { return file.existsAsFile(); }));
}
} // namespace

TEST(MotionPage, SlotsTakeTheirTargetsRangeAndEditsWaitForSend)
{
    Program program(lanes_program());
    auto& motion = open_motion(program);
    ASSERT_TRUE(motion.isShowing());
    auto& bank = motion.bank;
    auto& panel = bank.sliders.panel;
    ASSERT_EQ(bank.data.size(), 2u);
    EXPECT_TRUE(send_is_sent(motion.buttons));
    EXPECT_FALSE(is_dirty(program));

    // Slot 1 aims at the bipolar target: Shift-click opens the targets, a click chooses.
    program.click(*bank.banks.get_cell(1), juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE(bank.params.isShowing());
    ASSERT_NE(bank.params.get_cell(3), nullptr);
    program.click(*bank.params.get_cell(3));
    EXPECT_FALSE(bank.params.isVisible());
    EXPECT_EQ(bank.data[1].parameter, 3);
    auto* curve = program.parameter(tonvane_test::motion_targets[2]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(bank.banks.get_cell(1)->getText(), curve->display_name);
    EXPECT_EQ(panel.minimum, -64);
    EXPECT_EQ(panel.maximum, 64);
    EXPECT_EQ(panel.value_range, 128);
    EXPECT_EQ(panel.bipolar_centre, 0);
    // The zeros of 0..127 are the bottom of the new range: -64, reported 0.
    for (int v : bank.data[1].values)
        ASSERT_EQ(v, 0);
    EXPECT_TRUE(send_is_unsent(motion.buttons));
    EXPECT_TRUE(is_dirty(program)) << "a motion edit counts as an edit of the patch";

    // Slot 0 keeps "None", 0..127 from the bottom.
    program.click(*bank.banks.get_cell(0));
    EXPECT_FALSE(bank.params.isVisible());
    EXPECT_EQ(panel.minimum, 0);
    EXPECT_EQ(panel.maximum, 127);
    EXPECT_EQ(panel.bipolar_centre, -1);

    // Drawing: a click at the top of bar 2 sets step 2 (its first sub-step, the slot is smooth).
    program.click(panel, {}, bar_point(panel, 2, 1.0f));
    EXPECT_EQ(bank.data[0].values[2 * 4], 127);
    EXPECT_EQ(bank.data[0].values[2 * 4 + 1], 0);

    // Re-aimed at the 0..1 switch: 127 becomes 1, the zeros stay 0, every step is on.
    program.click(*bank.banks.get_cell(0), juce::ModifierKeys::shiftModifier);
    program.click(*bank.params.get_cell(2));
    EXPECT_EQ(bank.data[0].values[2 * 4], 1);
    EXPECT_EQ(bank.data[0].values[0], 0);
    EXPECT_EQ(bank.data[0].flags, std::vector<bool>(8, true));
    EXPECT_EQ(panel.maximum, 1);

    // Choosing the target the slot already has changes nothing.
    const auto before = bank.data[0].values;
    program.click(*bank.banks.get_cell(0), juce::ModifierKeys::shiftModifier);
    program.click(*bank.params.get_cell(2));
    EXPECT_EQ(bank.data[0].values, before);

    // Switching a slot off; Send re-sends the patch and turns dark grey.
    program.click(*bank.enable_banks.get_cell(1));
    EXPECT_FALSE(bank.data[1].on);
    program.device().clear_sent();
    program.click(motion.buttons.send);
    EXPECT_TRUE(send_is_sent(motion.buttons));
    ASSERT_TRUE(program.wait_until([&] { return sent_sysex(program); }));
}

TEST(MotionPage, SmoothingAndCopyPaste)
{
    Program program(lanes_program());
    auto& motion = open_motion(program);
    auto& bank = motion.bank;
    auto& panel = bank.sliders.panel;
    ASSERT_TRUE(bank.smooth.isShowing());
    EXPECT_EQ(panel.bar_count, 8);
    program.click(panel, {}, bar_point(panel, 1, 1.0f));
    program.click(panel, {}, bar_point(panel, 5, 0.5f));
    const int half = bank.data[0].values[5 * 4];
    EXPECT_GT(half, 0);

    // Smooth off: each step's first value goes to its other sub-steps; a bar per sub-step.
    program.click(bank.smooth);
    EXPECT_FALSE(bank.data[0].smooth);
    EXPECT_EQ(panel.bar_count, 32);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(bank.data[0].values[(size_t) (4 + k)], 127) << k;
        EXPECT_EQ(bank.data[0].values[(size_t) (20 + k)], half) << k;
    }
    // Stepped: a bar is one sub-step.
    program.click(panel, {}, bar_point(panel, 6, 0.0f));
    EXPECT_EQ(bank.data[0].values[6], 0);
    EXPECT_EQ(bank.data[0].values[4], 127);
    // Smooth on again: the values stay, one bar per step.
    program.click(bank.smooth);
    EXPECT_TRUE(bank.data[0].smooth);
    EXPECT_EQ(panel.bar_count, 8);
    EXPECT_EQ(bank.data[0].values[6], 0);

    // Step switches of the slot, and the global set through "Global".
    program.click(*bank.sliders.enable_row.get_cell(3));
    ASSERT_EQ(bank.data[0].flags.size(), 8u);
    EXPECT_FALSE(bank.data[0].flags[3]);
    program.click(bank.global);
    program.click(*bank.sliders.enable_row.get_cell(6));
    EXPECT_FALSE(motion.shared_step_flags[6]);
    EXPECT_TRUE(bank.data[0].flags[6]);

    // Copy, change every slot, Paste: all back, targets and flags included.
    const auto copied = bank.data;
    EXPECT_FALSE(motion.buttons.paste.isEnabled());
    program.click(motion.buttons.copy);
    EXPECT_TRUE(motion.buttons.paste.isEnabled());
    program.click(*bank.enable_banks.get_cell(0));
    program.click(*bank.banks.get_cell(1), juce::ModifierKeys::shiftModifier);
    program.click(*bank.params.get_cell(1));
    program.click(panel, {}, bar_point(panel, 0, 1.0f));
    program.click(motion.buttons.send);
    program.click(motion.buttons.paste);
    ASSERT_EQ(bank.data.size(), copied.size());
    for (size_t i = 0; i < copied.size(); ++i)
    {
        EXPECT_EQ(bank.data[i].parameter, copied[i].parameter) << i;
        EXPECT_EQ(bank.data[i].on, copied[i].on) << i;
        EXPECT_EQ(bank.data[i].smooth, copied[i].smooth) << i;
        EXPECT_EQ(bank.data[i].values, copied[i].values) << i;
        EXPECT_EQ(bank.data[i].flags, copied[i].flags) << i;
    }
    EXPECT_EQ(bank.banks.get_cell(1)->getText(), "None");
    EXPECT_TRUE(send_is_unsent(motion.buttons));
}

TEST(MotionPage, MotionFilesAndTheStoredPatchCarryTheSlots)
{
    Program program(lanes_program());
    auto& motion = open_motion(program);
    auto& bank = motion.bank;
    auto& panel = bank.sliders.panel;
    program.click(*bank.banks.get_cell(1), juce::ModifierKeys::shiftModifier);
    program.click(*bank.params.get_cell(1));
    program.click(panel, {}, bar_point(panel, 4, 1.0f));
    program.click(*bank.enable_banks.get_cell(0));
    const auto saved = bank.data;

    // Save: the chooser proposes the current patch's number and name.
    const auto file = test_folder().getChildFile("lanes.xml");
    program.dialogs().push_files({ file });
    program.click(motion.buttons.save);
    ASSERT_TRUE(program.wait_until([&file] { return file.existsAsFile(); }));
    auto* request = last_chooser(program);
    ASSERT_NE(request, nullptr);
    auto* store = program.app().get_presets_in_use();
    const auto* current =
        static_cast<const nep_midi::Presets*>(store)->get(program.app().get_current_preset(), false);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(request->file_request.initial.getFileName(),
              juce::File::createLegalFileName(juce::String(program.app().get_current_preset() + 1) + "-" +
                                              current->get_name(false, true) + "_motion") +
                  ".xml"); // the save dialog proposes the name with the extension its load looks for
    auto xml = read(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("Tonvane-DeridPatches-Motion"));
    ASSERT_NE(xml->getChildByName("Motion"), nullptr);
    // Slot 0 aims at the list's first entry ("None"), slot 1 at the second: both are written.
    auto* slot = xml->getChildByName("Motion")->getChildByName("Slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getIntAttribute("index"), 0);
    EXPECT_EQ(slot->getIntAttribute("param"), 0);
    slot = slot->getNextElementWithTagName("Slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getIntAttribute("index"), 1);
    EXPECT_EQ(slot->getIntAttribute("param"), 1);

    // Changed, then loaded back: slot 1 as saved.
    program.click(*bank.banks.get_cell(1));
    program.click(panel, {}, bar_point(panel, 4, 0.0f));
    program.click(motion.buttons.send);
    program.dialogs().push_files({ file });
    program.click(motion.buttons.load);
    ASSERT_TRUE(program.wait_until([&] { return bank.data[1].values == saved[1].values; }));
    EXPECT_EQ(bank.data[1].parameter, saved[1].parameter);
    EXPECT_TRUE(send_is_sent(motion.buttons));
    EXPECT_TRUE(is_dirty(program));

    // The patch saved to a file holds the motion element, and the sequence.
    const auto patch_file = test_folder().getChildFile("patch.xml");
    save_patch_file(program, patch_file);
    auto patch_xml = read(patch_file);
    ASSERT_NE(patch_xml, nullptr);
    auto* element =
        patch_xml->getChildByName("Patch") != nullptr ? patch_xml->getChildByName("Patch") : patch_xml.get();
    auto* motion_xml = element->getChildByName("Motion");
    ASSERT_NE(motion_xml, nullptr) << patch_xml->toString();
    EXPECT_NE(motion_xml->getChildByName("Slot"), nullptr);
    EXPECT_NE(element->getChildByName("Seq"), nullptr);
}

namespace
{
/** Records the sequence editor's calls. */
struct Seq_Recorder : nep_gui::MultiStepBank::Listener
{
    void step_updated(int step, nep_gui::LaneData field, int value) override
    {
        steps.push_back({ step, (int) field, value });
    }
    void param_updated(nep_gui::MultiStepBank::ParamType which, int value) override
    {
        params.push_back({ (int) which, value });
    }
    void global_enable_updated(int step, bool on) override { enables.push_back({ step, on ? 1 : 0 }); }
    void global_activate_updated(int step, bool on) override { activations.push_back({ step, on ? 1 : 0 }); }

    std::vector<std::array<int, 3>> steps;
    std::vector<std::array<int, 2>> params, enables, activations;
};

/** Drags a horizontal slider from its left end to `fraction` of its width. */
void slide(Program& program, juce::Slider& slider, float fraction)
{
    const auto track = slider.getLocalBounds().withTrimmedRight(nep_gui::Captioned_Slider::box_width + 4);
    const int y = track.getCentreY();
    program.drag(slider, { track.getX() + 2, y },
                 { track.getX() + (int) (fraction * (float) track.getWidth()), y });
}
} // namespace

TEST(StepSequencer, LanesWriteTheirFieldsAndTheControlsTheSequence)
{
    Program program(lanes_program());
    auto& page = open_sequencer(program);
    ASSERT_TRUE(page.isShowing());
    auto& bank = page.bank;
    auto& editor = bank.track_editor;
    ASSERT_EQ(editor.lane_controls.size(), 4);
    Seq_Recorder recorder;
    bank.listeners.add(&recorder);
    EXPECT_TRUE(send_is_sent(page.buttons));

    // Track 2, then each lane.
    program.click(*bank.banks.get_cell(1));
    auto& track = page.seq.tracks[1];
    auto& trig = dynamic_cast<nep_gui::SelectionComponent&>(*editor.lane_controls[0]);
    program.click(*trig.get_cell(3));
    EXPECT_TRUE(track.steps[3].trigger);
    program.click(*trig.get_cell(3));
    EXPECT_FALSE(track.steps[3].trigger);

    auto& notes = *editor.lane_controls[1];
    auto* note = dynamic_cast<juce::Slider*>(notes.getChildComponent(2));
    ASSERT_NE(note, nullptr);
    juce::Button* up = nullptr;
    for (auto* child : note->getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == "+")
            up = b;
    ASSERT_NE(up, nullptr);
    program.click(*up);
    EXPECT_EQ(track.steps[2].note, (int) note->getValue());
    EXPECT_NE(track.steps[2].note, 0);

    auto& velocity = dynamic_cast<nep_gui::MultiSlider&>(*editor.lane_controls[2]);
    program.click(velocity.panel, {}, bar_point(velocity.panel, 5, 1.0f));
    EXPECT_EQ(track.steps[5].velocity, 127);

    // The gate lane's hook caps a gate above 100, and the bar shows what was kept.
    auto& gate = dynamic_cast<nep_gui::MultiSlider&>(*editor.lane_controls[3]);
    program.click(gate.panel, {}, bar_point(gate.panel, 7, 1.0f));
    EXPECT_EQ(track.steps[7].gate, 100);
    EXPECT_EQ(gate.panel.values[7], 100);
    program.click(gate.panel, {}, bar_point(gate.panel, 8, 0.5f));
    EXPECT_GT(track.steps[8].gate, 0);
    EXPECT_LE(track.steps[8].gate, 100);
    EXPECT_EQ(track.steps[8].gate, gate.panel.values[8]) << "a gate under the cap stays as drawn";
    EXPECT_EQ(page.seq.tracks[0].steps[5].velocity, 0) << "track 1 is untouched";

    const std::vector<int> fields{ 4, 4, 0, 1, 2, 2 };
    ASSERT_EQ(recorder.steps.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(recorder.steps[i][1], fields[i]) << i;
    EXPECT_TRUE(send_is_unsent(page.buttons));
    EXPECT_TRUE(is_dirty(program));
    program.click(page.buttons.send);
    EXPECT_TRUE(send_is_sent(page.buttons));

    // The sequence-wide controls, each with its kind.
    slide(program, bank.len.slider, 0.5f);
    slide(program, bank.gate.slider, 0.8f);
    slide(program, bank.bpm.slider, 1.0f);
    slide(program, bank.swing.slider, 0.9f);
    program.click(bank.res);
    auto& res_grid = bank.res.get_grid();
    ASSERT_TRUE(res_grid.isShowing());
    program.click(*res_grid.get_cell(2));
    std::vector<int> kinds;
    for (auto& p : recorder.params)
        if (kinds.empty() || kinds.back() != p[0])
            kinds.push_back(p[0]);
    EXPECT_EQ(kinds, (std::vector<int>{ 0, 1, 2, 3, 4 }));
    EXPECT_EQ(page.seq.length, (int) bank.len.slider.getValue());
    EXPECT_EQ(page.seq.gate, (int) bank.gate.slider.getValue());
    EXPECT_EQ(page.seq.tempo, (float) (int) bank.bpm.slider.getValue());
    EXPECT_EQ(page.seq.swing, (int) bank.swing.slider.getValue());
    EXPECT_EQ(page.seq.resolution, 2);
    EXPECT_GT(page.seq.length, 0);
    EXPECT_TRUE(send_is_unsent(page.buttons));

    // The step grids.
    program.click(*bank.enable_steps.get_cell(4));
    EXPECT_FALSE(page.seq.step_enables[4]);
    program.click(*bank.activate_steps.get_cell(9));
    EXPECT_FALSE(page.seq.step_activations[9]);
    EXPECT_EQ(recorder.enables, (std::vector<std::array<int, 2>>{ { 4, 0 } }));
    EXPECT_EQ(recorder.activations, (std::vector<std::array<int, 2>>{ { 9, 0 } }));

    // The track switches: "On" and "Smth" of each track in turn.
    ASSERT_EQ(bank.enable_banks.get_items(), (juce::StringArray{ "On", "Smth", "On", "Smth" }));
    program.click(*bank.enable_banks.get_cell(2));
    EXPECT_FALSE(bank.tracks[1].on);
    program.click(*bank.enable_banks.get_cell(1));
    EXPECT_TRUE(bank.tracks[0].smooth);
    EXPECT_TRUE(bank.tracks[0].on);
    EXPECT_FALSE(bank.tracks[1].smooth);
    bank.listeners.remove(&recorder);
}

TEST(StepSequencer, CopyPasteAndSequenceFiles)
{
    Program program(lanes_program());
    auto& page = open_sequencer(program);
    auto& bank = page.bank;
    auto& editor = bank.track_editor;
    auto& velocity = dynamic_cast<nep_gui::MultiSlider&>(*editor.lane_controls[2]);
    auto& trig = dynamic_cast<nep_gui::SelectionComponent&>(*editor.lane_controls[0]);
    program.click(velocity.panel, {}, bar_point(velocity.panel, 1, 1.0f));
    program.click(*trig.get_cell(0));
    program.click(*bank.enable_steps.get_cell(2));
    slide(program, bank.len.slider, 0.5f);
    const auto copied = page.seq;

    program.click(page.buttons.copy);
    program.click(velocity.panel, {}, bar_point(velocity.panel, 1, 0.0f));
    program.click(*trig.get_cell(0));
    program.click(*bank.enable_steps.get_cell(2));
    slide(program, bank.len.slider, 1.0f);
    program.click(page.buttons.send);
    program.click(page.buttons.paste);
    EXPECT_EQ(page.seq.tracks[0].steps[1].velocity, 127);
    EXPECT_TRUE(page.seq.tracks[0].steps[0].trigger);
    EXPECT_EQ(page.seq.step_enables, copied.step_enables);
    EXPECT_EQ(page.seq.length, copied.length);
    EXPECT_EQ(velocity.panel.values[1], 127) << "the editor shows what was pasted";
    EXPECT_TRUE(send_is_unsent(page.buttons));

    // Saved and loaded back through the chooser.
    const auto file = test_folder().getChildFile("sequence.xml");
    program.dialogs().push_files({ file });
    program.click(page.buttons.save);
    ASSERT_TRUE(program.wait_until([&file] { return file.existsAsFile(); }));
    auto xml = read(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("Tonvane-DeridPatches-Seq"));
    EXPECT_NE(xml->getChildByName("Seq"), nullptr);
    EXPECT_TRUE(last_chooser(program)->file_request.initial.getFileName().endsWith("_seq.xml"));

    program.click(velocity.panel, {}, bar_point(velocity.panel, 1, 0.0f));
    program.click(*trig.get_cell(0));
    program.click(page.buttons.send);
    program.dialogs().push_files({ file });
    program.click(page.buttons.load);
    ASSERT_TRUE(program.wait_until([&] { return page.seq.tracks[0].steps[1].velocity == 127; }));
    EXPECT_TRUE(page.seq.tracks[0].steps[0].trigger);
    EXPECT_EQ(page.seq.step_enables, copied.step_enables);
    EXPECT_EQ(velocity.panel.values[1], 127);
    EXPECT_TRUE(send_is_sent(page.buttons));
    EXPECT_TRUE(is_dirty(program));
}
