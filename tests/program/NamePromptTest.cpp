// Name prompts with the program's real windows: the styled name-entry alert, a little above the
// middle of the main display, its name field focused and selected, answered by keys.
#include "app/AudioAppState.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/patches/Presets_UI.h"
#include "gui/widgets/TonvaneDynamicAlertWindow.h"
#include "support/Contrast.h"
#include "support/ProgramPatches.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::Program;
using Prompt = nep_app::TonvaneDynamicAlertWindow;

namespace
{
// Used by each test here, so prompts open as real windows and are answered with typed keys;
// nothing is queued on a scripted dialog beforehand.
Program::Options with_real_dialogs()
{
    Program::Options o;
    o.real_dialogs = true;
    return o;
}

// Polls until a prompt window exists, since it may open some time after the click that asks for
// it. Each poll stores its result in `prompt`, so on a timeout the pointer is still null and the
// caller's ASSERT_NE ends the test there.
Prompt* open_prompt(Program& program)
{
    Prompt* prompt = nullptr;
    // A null result stops the caller's test.
    (void) program.wait_until([&] { return (prompt = program.find<Prompt>()) != nullptr; });
    return prompt;
}

/** The prompt stands where the placement rule puts a window of its size on the main display,
    with its first field focused and its text selected. */
void expect_styled_and_placed(Prompt& prompt, const juce::String& field, const juce::String& initial)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The expected position comes from the window class's own placement function, fed with the
    // prompt's actual size. This checks that the rule was applied to the window, not that the
    // rule's numbers are right.
    const auto where = Prompt::placement(area, { prompt.getWidth(), prompt.getHeight() }, false);
    EXPECT_EQ(prompt.getScreenPosition(), where);
    auto* editor = prompt.getTextEditor(field);
    // A fatal assertion in a helper leaves only the helper: the calling test is marked failed but
    // carries on with its next line.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(prompt.focus_editor, editor);
    EXPECT_EQ(editor->getText(), initial);
    // Equal to the whole initial text means that all of it is selected, so the first typed key
    // replaces it. With an empty initial name, both sides are simply empty.
    EXPECT_EQ(editor->getHighlightedText(), initial);
    EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId), juce::Colours::black);
}
} // namespace

TEST(NamePrompt, SavingASectionAsksForTheNameInTheStyledPrompt)
{
    Program program(with_real_dialogs());
    auto* filter = program.find<nep_gui::UIComponent_Section>(
        [](nep_gui::UIComponent_Section& s) { return s.getName() == "Filter 1"; });
    ASSERT_NE(filter, nullptr);
    program.click(filter->m_opt_button);
    ASSERT_TRUE(program.choose("Save"));
    // The slot popup must be on screen before one of its cells can be clicked.
    ASSERT_TRUE(program.wait_until([&] { return filter->m_values_popup.isShowing(); }));
    // Cell 0 is the slot whose name is read back from the store at the end.
    program.click(*filter->m_values_popup.get_cell(0));

    auto* prompt = open_prompt(program);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getName(), nep_gui::UIComponent_Section::save_section_title);
    expect_styled_and_placed(*prompt, nep_gui::UIComponent_Section::save_section_field, {});

    program.type("Warm");
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    // Return closes the prompt; waiting until it is gone keeps the store from being read too
    // early.
    ASSERT_TRUE(program.wait_until([&] { return program.find<Prompt>() == nullptr; }));
    auto* store = dynamic_cast<nep_audio_app::AppState*>(&program.state());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_slot_name(filter->m_values_index, 0), "Warm");
}

TEST(NamePrompt, RenamingThePatchAsksWithTheCurrentNameInTheStyledPrompt)
{
    Program program(with_real_dialogs());
    auto* panel = program.window().get_patch_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->store_button.isShowing());
    // Taken before the prompt opens, as this is the text its field must start with.
    const auto name = panel->get_current_name();
    program.click(panel->store_button);
    ASSERT_TRUE(program.choose("Rename"));

    auto* prompt = open_prompt(program);
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->getName().startsWith("Store "));
    expect_styled_and_placed(*prompt, nep_gui::Presets_UI::store_prompt_field, name);

    program.type("Glass Pad"); // replaces the selected name
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(program.wait_until([&] { return program.find<Prompt>() == nullptr; }));
    EXPECT_EQ(panel->get_current_name(), "Glass Pad");
}

TEST(NamePrompt, TheSaveDialogsNameFieldAndItsNewFolderPromptTakeTheKeys)
{
    Program program(with_real_dialogs());
    auto* box = tonvane_test::open_save_patch_dialog(program);
    ASSERT_NE(box, nullptr);
    auto* browser = program.find<juce::FileBrowserComponent>();
    ASSERT_NE(browser, nullptr);
    // The name field is found through the keyboard focus, not by a click, which proves that the
    // dialog takes keys as soon as it opens. The parent check below ties the field to the file
    // browser.
    auto* name = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getParentComponent(), browser);
    program.type("x");
    // An exact match also shows that no earlier text was left beside the typed letter.
    EXPECT_EQ(name->getText(), "x");

    auto* new_folder =
        program.find<juce::TextButton>([](juce::TextButton& b) { return b.getButtonText() == "New Folder"; });
    ASSERT_NE(new_folder, nullptr);
    program.click(*new_folder);
    auto* prompt = open_prompt(program);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getName(), "New Folder");
    ASSERT_NE(prompt->focus_editor, nullptr);
    // Passing false counts only focus on the editor itself, not on a child of it.
    EXPECT_TRUE(prompt->focus_editor->hasKeyboardFocus(false));
    program.type("Banks");
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    // Not fatal, so that a failure here still reaches the lines below that close the save dialog.
    EXPECT_TRUE(program.wait_until([&] { return program.find<Prompt>() == nullptr; }));
    EXPECT_TRUE(browser->getRoot().getChildFile("Banks").isDirectory());

    // Ends the modal dialog with 0, JUCE's usual result for a cancelled dialog, so no patch is
    // saved. `box` is not used after this.
    box->exitModalState(0);
    EXPECT_TRUE(program.wait_until([&] { return program.find<juce::FileChooserDialogBox>() == nullptr; }));
}

TEST(NamePrompt, TheStorePromptTakesOnlyWhatTheSynthsNameFieldHoldsAndSaysSo)
{
    Program program(with_real_dialogs());
    auto* panel = program.window().get_patch_panel();
    ASSERT_NE(panel, nullptr);
    program.click(panel->store_button);
    ASSERT_TRUE(program.choose("Rename"));
    auto* prompt = open_prompt(program);
    ASSERT_NE(prompt, nullptr);
    auto* editor = prompt->getTextEditor(nep_gui::Presets_UI::store_prompt_field);
    ASSERT_NE(editor, nullptr);

    // The limit is written over the field, whole.
    const auto shot = program.snapshot(*prompt);
    // The strip of 14 pixels directly above the field, as wide as the field, where the limit text
    // is looked for in the snapshot.
    const juce::Rectangle<int> caption(editor->getX(), editor->getY() - 14, editor->getWidth(), 14);
    EXPECT_GE(tonvane_test::text_contrast(shot, caption), 0.4f);
    const juce::String limit = "Up to 17 characters: A-Z, a-z, 0-9, blanks and punctuation";
    // Measured in the alert's own font, the text must be no wider than the field, or it would not
    // be readable whole.
    EXPECT_LE(prompt->getLookAndFeel().getAlertWindowFont().getStringWidthFloat(limit),
              (float) editor->getWidth());

    // A character the synth cannot show is refused as it is typed, and so is any beyond the
    // seventeenth.
    program.type(juce::CharPointer_UTF8("Glass \xe9\x9f\xb3"
                                        "Bells \xc3\x89volving Pad"));
    // The two refused characters take up no room: "Glass " and "Bells " make 12, and "volvi"
    // brings it to 17, so "ng Pad" is dropped.
    EXPECT_EQ(editor->getText(), "Glass Bells volvi");
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(program.wait_until([&] { return program.find<Prompt>() == nullptr; }));
    // What the field showed is the name the slot keeps and the status bar shows.
    EXPECT_EQ(panel->get_current_name(), "Glass Bells volvi");
    const int slot = panel->current_index.load();
    // Reads the name from the stored patch itself, so a label that merely repeats the typed text
    // is not enough to pass.
    EXPECT_EQ(panel->get_presets()->get(slot, false, true, true)->get_name(false, true), "Glass Bells volvi");
    EXPECT_EQ(program.window().get_status_bar()->get_name_label().getText(), "Glass Bells volvi");
}
