// The patch panel's Store prompt with a name typed into it and the Load Patch file dialog
// listing files, each as the program opens it over its window (JUCE's own windows, not scripted).
#include "Gallery.h"

#include "gui/patches/Presets_UI.h"
#include "support/ProgramRig.h"

namespace
{

void render_patch_dialogs(tonvane_gallery::Gallery& gallery)
{
    tonvane_test::Program::Options options;
    options.real_dialogs = true;
    options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    tonvane_test::Program program(options);
    auto& panel = *program.window().get_presets_ui();

    program.click(panel.store_button);
    if (program.choose("Rename") &&
        program.wait_until([&] { return program.find<juce::AlertWindow>() != nullptr; }))
    {
        program.type("Warm Pad");
        gallery.save("patch_store_prompt",
                     tonvane_gallery::window_with(program, *program.find<juce::AlertWindow>()));
        program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    }

    // Three patch files in the folder the dialog opens on.
    program.click(panel.load_button);
    juce::FileBrowserComponent* browser = nullptr;
    if (!program.choose("Load Patch...") ||
        !program.wait_until([&] { return (browser = program.find<juce::FileBrowserComponent>()) != nullptr; }))
        return;
    for (auto* name : { "Warm Pad.xml", "Deep Bass.xml", "Glass Bells.xml" })
        browser->getRoot().getChildFile(name).replaceWithText("<Tonvane-DeridPatches/>");
    browser->refresh();
    juce::FileListComponent* list = nullptr;
    auto listed = [&] {
        list = program.find<juce::FileListComponent>();
        auto* box = static_cast<juce::ListBox*>(list);
        return box != nullptr && box->getModel() != nullptr && box->getModel()->getNumRows() >= 3;
    };
    if (program.wait_until(listed))
        gallery.save("patch_load_file_dialog", tonvane_gallery::window_with(program, *list));
}

tonvane_gallery::Gallery_Case patch_dialogs_case{ "patch_dialogs", render_patch_dialogs };
} // namespace
