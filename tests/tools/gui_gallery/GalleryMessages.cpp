// The program's message boxes over its window: failures (a file that cannot be read, transfers
// with no synth port, "MIDI Learn" with no control surface, a folder that cannot be read) and
// reports (a folder save), each as the program asked for it, drawn as its alert window draws it;
// and the database view with no database. A first start's "Edit Buffer" notice, a failure and a
// question as the program's own windows show them on the screen.
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/Presets_UI.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"

namespace
{
using tonvane_test::Program;
using tonvane_test::ScriptedDialogs;

/** The last message the program asked for, as its alert window shows it, centred over the
    program's window. */
void save_last_message_box(tonvane_gallery::Gallery& gallery, Program& program, const juce::String& name)
{
    // Searches from the newest request backwards and passes over other kinds, such as a file
    // request made after the message. With no message at all it returns without a picture, and the
    // gallery counts no failure.
    const auto& all = program.dialogs().requests();
    const ScriptedDialogs::Request* said = nullptr;
    for (auto it = all.rbegin(); it != all.rend() && said == nullptr; ++it)
        if (it->kind == ScriptedDialogs::Kind::message)
            said = &*it;
    if (said == nullptr)
        return;
    // The scripted dialogs only record what was asked, so an alert window is built here from the
    // recorded title, text and icon. It is never put on the screen, just snapped and drawn onto
    // the program's picture.
    juce::AlertWindow alert(said->title, said->message, ScriptedDialogs::icon_type(said->icon));
    alert.addButton("OK", 1);
    alert.setSize(alert.getWidth(), alert.getHeight()); // laid out by its look-and-feel
    auto image = program.snapshot();
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black.withAlpha(0.3f));
    const auto alert_image = alert.createComponentSnapshot(alert.getLocalBounds());
    // Centred by halving the space left over: a box 400 wide in a picture 1000 wide starts at x =
    // 300.
    g.drawImageAt(alert_image, (image.getWidth() - alert_image.getWidth()) / 2,
                  (image.getHeight() - alert_image.getHeight()) / 2);
    gallery.save(name, image);
}

// Dereferences without a test, so the window must already have its patch panel.
nep_gui::Presets_UI& messages_patch_panel(Program& p)
{
    return *p.window().get_presets_ui();
}

Program::Options messages_without_discard_question()
{
    Program::Options o;
    o.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    return o;
}

void render_file_messages(tonvane_gallery::Gallery& gallery)
{
    Program program(messages_without_discard_question());
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto broken = home.getChildFile("broken.xml");
    // The text stops inside the opening tag, so it cannot be parsed as XML.
    broken.replaceWithText("<Tonvane-Derid-Patch name=\"x\"");
    // The answer is queued before the click, because it has to be waiting when the program asks
    // for a file. The folder save below follows the same order.
    program.dialogs().push_files({ broken });
    program.click(messages_patch_panel(program).load_button);
    if (program.choose("Load Patch..."))
    {
        program.settle();
        save_last_message_box(gallery, program, "message_patch_file_cut_off");
    }

    const auto folder = home.getChildFile("Bank A files");
    folder.createDirectory();
    program.dialogs().push_files({ folder });
    program.click(messages_patch_panel(program).save_button);
    if (program.choose_path("Save Folder.../Bank A"))
    {
        program.settle();
        save_last_message_box(gallery, program, "message_save_folder_report");
    }
}

void render_transfer_messages(tonvane_gallery::Gallery& gallery)
{
    auto options = messages_without_discard_question();
    options.synth_connected = false;
    Program program(options);
    program.clock().set_auto_advance(true, 20);
    // Looks at the latest request only, and a question does not count, so waiting on this goes on
    // until a message is the last thing the program asked for.
    auto failed = [&] {
        auto* m = program.dialogs().last();
        return m != nullptr && m->kind == ScriptedDialogs::Kind::message;
    };
    program.click(messages_patch_panel(program).fetch_button);
    const auto texts = program.menu_texts();
    // The first menu entry is chosen by its own text, whatever it says. The test for an empty list
    // must come first, since front() on an empty vector is undefined.
    if (!texts.empty() && program.choose(texts.front()) && program.wait_until(failed, 20000))
        save_last_message_box(gallery, program, "message_fetch_without_synth_port");

    // Forgets the fetch failure. If it stayed the latest request, the wait after the upload could
    // end at once on the old message and save that under the upload's name.
    program.dialogs().clear();
    program.dialogs().push_button(0); // the one-time notice
    program.dialogs().push_button(0); // "Upload"
    program.click(messages_patch_panel(program).upload_button);
    const auto upload_texts = program.menu_texts();
    if (!upload_texts.empty() && program.choose(upload_texts.front()) && program.wait_until(failed, 20000))
        save_last_message_box(gallery, program, "message_upload_without_synth_port");
}

void render_learn_message(tonvane_gallery::Gallery& gallery)
{
    Program program;
    auto* control = program.control_of("/filter1/cutoff");
    // A labelled control wraps the widget that takes the mouse, so the right click goes to the
    // inner one. A null control passes through the cast unharmed and is caught by the test below.
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(control))
        control = labelled->get_control();
    if (control == nullptr)
        return;
    program.right_click(*control);
    if (program.choose("MIDI Learn"))
    {
        program.settle();
        save_last_message_box(gallery, program, "message_midi_learn_without_control_surface");
    }
}

void render_storage_messages(tonvane_gallery::Gallery& gallery)
{
    Program program;
    auto& window = program.window();
    program.click(window.sub_panel.browse_button);
    auto& b = *window.browser;
    // The mode grid is used only once the browser is showing and filled; if that does not happen
    // in time, the case ends without pictures.
    if (!program.wait_until([&] { return b.isShowing() && b.is_populated(); }))
        return;
    if (!program.choose_in_grid(b.m_mode, "Storage"))
        return;
    // Saved before the database button is clicked, so that it shows the view as it first opens.
    gallery.save("browser_storage_without_database", program.window());

    program.click(b.m_db);
    // "Unplugged" is not created here, so the folder handed to the add button does not exist and
    // cannot be read.
    program.dialogs().push_files(
        { juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Unplugged") });
    program.click(b.m_path_list.add_button);
    program.settle();
    save_last_message_box(gallery, program, "message_unreadable_folder");
}

// With real dialogs the boxes are live windows, so they are looked up on the screen by title
// instead of being read from recorded requests. Each one is saved together with the main window
// through window_with, then closed before the next step.
void render_real_message_windows(tonvane_gallery::Gallery& gallery)
{
    Program::Options o;
    o.real_dialogs = true;
    o.first_start = true;
    o.synth_connected = false;
    Program program(o);
    // Waits for an alert window with this title, which JUCE also uses as the component's name. It
    // returns nullptr when none turns up, and the caller then skips that picture.
    auto shown = [&](const juce::String& title) {
        juce::AlertWindow* alert = nullptr;
        (void) program.wait_until([&] {
            alert =
                program.find<juce::AlertWindow>([&](juce::AlertWindow& a) { return a.getName() == title; });
            return alert != nullptr;
        });
        return alert;
    };
    // Waits until no alert window is left, so that the next click does not meet a box that is
    // still open.
    auto close = [&](const juce::KeyPress& key) {
        program.key(key);
        (void) program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; });
    };
    // The first start's notice opens by itself, so it is dealt with before anything on the patch
    // panel is clicked.
    if (auto* notice = shown("Edit Buffer"))
    {
        gallery.save("message_window_edit_buffer_notice", tonvane_gallery::window_with(program, *notice));
        close(juce::KeyPress(juce::KeyPress::returnKey));
    }
    program.click(messages_patch_panel(program).fetch_button);
    const auto texts = program.menu_texts();
    if (!texts.empty() && program.choose(texts.front()))
        if (auto* failure = shown("Fetch Patch"))
        {
            gallery.save("message_window_fetch_failure", tonvane_gallery::window_with(program, *failure));
            close(juce::KeyPress(juce::KeyPress::returnKey));
        }
    program.click(messages_patch_panel(program).init_button);
    if (program.choose("All"))
        if (auto* question = shown("Initialise All Patches"))
        {
            gallery.save("message_window_question", tonvane_gallery::window_with(program, *question));
            // The question is left with Escape, where the two notices before it are confirmed with
            // Return.
            close(juce::KeyPress(juce::KeyPress::escapeKey));
        }
}

// The map sorts these, so they run as files, learn, real windows, storage and transfers. The
// filter "messages" runs all five.
tonvane_gallery::Gallery_Case real_messages_case{ "messages_real_windows", render_real_message_windows };
tonvane_gallery::Gallery_Case file_messages_case{ "messages_files", render_file_messages };
tonvane_gallery::Gallery_Case transfer_messages_case{ "messages_transfers", render_transfer_messages };
tonvane_gallery::Gallery_Case learn_message_case{ "messages_learn", render_learn_message };
tonvane_gallery::Gallery_Case storage_messages_case{ "messages_storage", render_storage_messages };
} // namespace
