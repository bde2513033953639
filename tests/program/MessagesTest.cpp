// What the program says when something goes wrong or is done, as a user meets it: failures in
// a warning box that names the likely cause where the program knows it (no synth port, no
// control surface), and a folder save that says what it wrote.
#include "gui/panels/LabeledControl.h"
#include "gui/patches/Presets_UI.h"
#include "support/Contrast.h"
#include "support/ProgramViews.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using tonvane_test::Program;
using tonvane_test::ScriptedDialogs;
using tonvane_test::patch_panel;

namespace
{
const ScriptedDialogs::Request* last_message_of(Program& p)
{
    const auto& all = p.dialogs().requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->kind == ScriptedDialogs::Kind::message)
            return &*it;
    return nullptr;
}

juce::Component& knob_face_of(juce::Component& control)
{
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(&control))
        return *labelled->get_control();
    return control;
}

/** Opens a transfer button's menu and picks the entry `text` (empty: the first). */
void pick_transfer(Program& p, juce::Button& b, const juce::String& text)
{
    p.click(b);
    const auto texts = p.menu_texts();
    ASSERT_FALSE(texts.empty());
    ASSERT_TRUE(p.choose(text.isEmpty() ? texts.front() : text));
}
} // namespace

TEST(Messages, ATransferThatFailsIsAWarningThatNamesAMissingSynthPort)
{
    struct Case
    {
        const char* what;
        std::function<void(Program&)> go;
    };
    const Case cases[] = {
        { "fetch", [](Program& p) { pick_transfer(p, patch_panel(p).fetch_button, {}); } },
        { "fetch all",
          [](Program& p) {
              p.dialogs().push_button(0); // "Continue"
              pick_transfer(p, patch_panel(p).fetch_button, "All");
          } },
        { "upload",
          [](Program& p) {
              p.dialogs().push_button(0); // the one-time notice
              p.dialogs().push_button(0); // "Upload"
              pick_transfer(p, patch_panel(p).upload_button, {});
          } },
    };
    for (const bool connected : { false, true })
    {
        Program::Options options;
        options.synth_connected = connected;
        options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
        Program program(options);
        // Nothing answers: with the synth there, it drops every request.
        program.synth().add_fault({ tonvane_test::SynthEmulator::Fault::drop, -1, -1, 0, -1 });
        program.clock().set_auto_advance(true, 20);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.what) + (connected ? ", synth port open" : ", no synth port"));
            program.dialogs().clear();
            c.go(program);
            ASSERT_TRUE(program.wait_until(
                [&] {
                    auto* m = last_message_of(program);
                    return m != nullptr && m->message.startsWith("Failed");
                },
                20000));
            const auto* said = last_message_of(program);
            EXPECT_EQ(said->icon, ScriptedDialogs::Icon::warning);
            EXPECT_EQ(
                said->message.contains("No MIDI port is open for the synth: choose it under \"Synth MIDI\""),
                !connected)
                << said->message;
            program.settle();
        }
    }
}

TEST(Messages, MidiLearnWithoutAControlSurfaceWarnsThatNothingCanArrive)
{
    for (const bool surface : { false, true })
    {
        SCOPED_TRACE(surface ? "surface chosen" : "no surface");
        Program::Options options;
        if (surface)
        {
            options.extra_devices = { "SURFACE" };
            options.settings = { { "midi_port_2", "SURFACE" }, { "midi_in", 1 } };
        }
        Program program(options);
        program.right_click(knob_face_of(*program.control_of("/filter1/cutoff")));
        ASSERT_TRUE(program.choose("MIDI Learn"));
        program.settle();
        const auto* said = last_message_of(program);
        if (!surface)
        {
            ASSERT_NE(said, nullptr);
            EXPECT_EQ(said->icon, ScriptedDialogs::Icon::warning);
            EXPECT_EQ(said->title, "MIDI Learn");
            EXPECT_TRUE(said->message.startsWith("No control surface is open, so no controller can arrive"));
            EXPECT_TRUE(said->message.contains("\"Control Surface MIDI\""));
        }
        else
            EXPECT_EQ(said, nullptr);
    }
}

TEST(Messages, AFileThatCannotBeReadIsAWarningAndAFolderSaveSaysWhatItWrote)
{
    Program::Options options;
    options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    Program program(options);
    auto& dialogs = program.dialogs();
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);

    const auto broken = home.getChildFile("broken.xml");
    ASSERT_TRUE(broken.replaceWithText("<Tonvane-Derid-Patch name=\"x\""));
    dialogs.push_files({ broken });
    program.click(patch_panel(program).load_button);
    ASSERT_TRUE(program.choose("Load Patch..."));
    ASSERT_TRUE(program.wait_until([&] { return last_message_of(program) != nullptr; }));
    EXPECT_EQ(last_message_of(program)->title, "Not a Patch File");
    EXPECT_EQ(last_message_of(program)->message,
              "broken.xml is not a complete patch file: it ends before its last element.");
    EXPECT_EQ(last_message_of(program)->icon, ScriptedDialogs::Icon::warning);

    // "Save Folder..." asks for a folder to write into (its button says so), then reports.
    dialogs.clear();
    const auto folder = home.getChildFile("Bank A files");
    ASSERT_TRUE(folder.createDirectory());
    dialogs.push_files({ folder });
    program.click(patch_panel(program).save_button);
    ASSERT_TRUE(program.choose_path("Save Folder.../Bank A"));
    ASSERT_TRUE(program.wait_until([&] { return last_message_of(program) != nullptr; }));
    const auto& asked = dialogs.requests().front();
    EXPECT_EQ(asked.kind, ScriptedDialogs::Kind::choose_files);
    EXPECT_EQ(asked.file_request.mode, nep_app::Dialogs::FileRequest::Mode::choose_folder_to_save);
    const int written = folder.getNumberOfChildFiles(juce::File::findFiles, "*.xml");
    EXPECT_EQ(written, patch_panel(program).presets_per_bank);
    EXPECT_EQ(last_message_of(program)->icon, ScriptedDialogs::Icon::info);
    EXPECT_EQ(last_message_of(program)->message,
              "Saved " + juce::String(written) + " files in " + folder.getFullPathName());
}

TEST(Messages, StorageThatCannotBeWrittenIsAWarningThatNamesTheFolder)
{
    Program program;
    const juce::File storage(program.app().get_storage_root());
    program.restart([&] {
        // A plain file where the data folder belongs: nothing can be written there.
        ASSERT_TRUE(storage.deleteRecursively());
        ASSERT_TRUE(storage.replaceWithText("in the way"));
    });
    ASSERT_TRUE(program.wait_until([&] {
        auto* m = last_message_of(program);
        return m != nullptr && m->title == "Cannot open for writing";
    }));
    const auto* said = last_message_of(program);
    EXPECT_EQ(said->icon, ScriptedDialogs::Icon::warning);
    EXPECT_TRUE(said->message.startsWith(storage.getFullPathName() + "\n\n")) << said->message;
    EXPECT_TRUE(said->message.contains("cannot be saved in this session")) << said->message;
}

TEST(Messages, AFetchOrUploadWithoutASynthPortFailsAtOnceWithoutAProgressWindow)
{
    struct Case
    {
        const char* what;
        std::function<void(Program&)> go;
        const char* said; // the start of the failure's message
    };
    const Case cases[] = {
        { "fetch", [](Program& p) { pick_transfer(p, patch_panel(p).fetch_button, {}); },
          "Failed to fetch " },
        { "fetch all", [](Program& p) { pick_transfer(p, patch_panel(p).fetch_button, "All"); },
          "Failed to fetch all Patches" },
        { "fetch a bank", [](Program& p) { pick_transfer(p, patch_panel(p).fetch_button, "Bank B"); },
          "Failed to fetch all Patches" },
        { "upload", [](Program& p) { pick_transfer(p, patch_panel(p).upload_button, {}); },
          "Failed to upload the edited sound to " },
        { "upload all", [](Program& p) { pick_transfer(p, patch_panel(p).upload_button, "All"); },
          "Failed to upload all Patches" },
    };
    Program::Options options;
    options.synth_connected = false;
    options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    Program program(options);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        program.dialogs().clear();
        c.go(program);
        ASSERT_TRUE(program.wait_until([&] { return last_message_of(program) != nullptr; }));
        const auto* said = last_message_of(program);
        EXPECT_EQ(said->icon, ScriptedDialogs::Icon::warning);
        EXPECT_TRUE(said->message.startsWith(c.said)) << said->message;
        EXPECT_TRUE(said->message.endsWith(nep_gui::Presets_UI::no_synth_port_text)) << said->message;
        // Nothing was asked and no transfer ran behind a window: the failure is all there was.
        EXPECT_EQ(program.dialogs().requests().size(), 1u);
        EXPECT_EQ(program.dialogs().count(ScriptedDialogs::Kind::progress), 0);
        EXPECT_TRUE(program.device().sent().empty());
    }
}

namespace
{
/** Where an alert window's icon is drawn: the box of its coloured pixels (its texts, buttons and
    ground are grey). Empty when there are none. */
juce::Rectangle<int> icon_of(const juce::Image& shot)
{
    juce::Rectangle<int> found;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
        {
            const auto c = shot.getPixelAt(x, y);
            const auto spread = std::max({ c.getRed(), c.getGreen(), c.getBlue() }) -
                                std::min({ c.getRed(), c.getGreen(), c.getBlue() });
            if (spread >= 80)
                found = found.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                        : found.getUnion(juce::Rectangle<int>(x, y, 1, 1));
        }
    return found;
}

/** The showing alert window whose title is `title`, once it is there. */
juce::AlertWindow* alert_titled(Program& p, const juce::String& title)
{
    juce::AlertWindow* alert = nullptr;
    (void) p.wait_until([&] {
        alert = p.find<juce::AlertWindow>([&](juce::AlertWindow& a) { return a.getName() == title; });
        return alert != nullptr;
    });
    return alert;
}

/** The alert draws the icon of its kind whole, inside the box and in the column its layout
    leaves left of the text, at a size that column gives it. */
void expect_icon_inside(Program& p, juce::AlertWindow& alert, juce::MessageBoxIconType kind)
{
    SCOPED_TRACE(alert.getName().toStdString());
    EXPECT_EQ(alert.getAlertType(), kind);
    const auto icon = icon_of(p.snapshot(alert));
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_TRUE(alert.getLocalBounds().reduced(4).contains(icon)) << icon.toString();
    EXPECT_GE(icon.getWidth(), 24);
    EXPECT_GE(icon.getHeight(), 24);
    // Left of the text: the layout starts the text 80 pixels into its area, which is 10 in.
    EXPECT_LE(icon.getRight(), 10 + 80) << icon.toString();
    // The text beside it is not cut at the right: the edge there stays free of its light pixels
    // (the outline is the outermost row and column).
    const auto shot = p.snapshot(alert);
    int cut = 0;
    for (int y = 1; y < shot.getHeight() - 1; ++y)
        for (int x = shot.getWidth() - 8; x < shot.getWidth() - 1; ++x)
            if (tonvane_test::luminance(shot.getPixelAt(x, y)) > 0.5f)
                ++cut;
    EXPECT_EQ(cut, 0);
}
} // namespace

TEST(Messages, ANoticeAFailureAndAQuestionDrawTheirOwnIconInsideTheirBox)
{
    // A first start of this process's home: what earlier tests wrote goes.
    tonvane_test::TestHome::current()->reset();
    Program::Options options;
    options.real_dialogs = true;
    options.first_start = true;
    options.synth_connected = false;
    Program program(options);

    // The first start's notice about the edit buffer keeps the question icon it has always had.
    auto* notice = alert_titled(program, nep_tv::Derid::MainGUI::edit_buffer_title);
    ASSERT_NE(notice, nullptr);
    expect_icon_inside(program, *notice, juce::MessageBoxIconType::QuestionIcon);
    program.click(*program.child_with_text(*notice, "OK"));
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; }));

    // A fetch with no synth port: a failure, so the warning icon; it comes without a progress
    // window before it.
    pick_transfer(program, patch_panel(program).fetch_button, {});
    auto* failure = alert_titled(program, "Fetch Patch");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(program.find_all<juce::AlertWindow>().size(), 1u);
    expect_icon_inside(program, *failure, juce::MessageBoxIconType::WarningIcon);
    program.click(*program.child_with_text(*failure, "OK"));
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; }));

    // Initialising every slot asks first: the question icon. Escape is its Cancel.
    pick_transfer(program, patch_panel(program).init_button, "All");
    auto* question = alert_titled(program, "Initialise All Patches");
    ASSERT_NE(question, nullptr);
    expect_icon_inside(program, *question, juce::MessageBoxIconType::QuestionIcon);
    program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; }));
}
