// The pane's user-bank files (one XML file per bank in the folder "user" under the storage
// root) and the set-up of its patch file view.
#include "gui/patches/PresetBrowserSelectionComponent.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BrowserRules.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
using namespace browser_rules;

namespace
{
constexpr int delete_ok = 0;
constexpr int bank_grid_rows = 16;

void refuse_bank_name(const juce::String& name)
{
    nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, invalid_bank_title,
                                         invalid_bank_message + name);
}
} // namespace

juce::File PresetBrowserSelectionComponent::user_bank_folder_of(nep_audio_app::AudioApp_Base* app)
{
    if (app == nullptr || app->get_storage_root().isEmpty())
        return {};
    auto folder = juce::File(app->get_storage_root()).getChildFile(user_bank_folder_name);
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::File PresetBrowserSelectionComponent::user_bank_folder()
{
    return user_bank_folder_of(app_base());
}

juce::StringArray PresetBrowserSelectionComponent::user_bank_names(const juce::File& folder)
{
    juce::StringArray names;
    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator(
                 folder, false, juce::String("*") + user_bank_extension, juce::File::findFiles))
            names.add(entry.getFile().getFileNameWithoutExtension());
    return names;
}

bool PresetBrowserSelectionComponent::write_user_bank(nep_audio_app::AudioApp_Base* app, nep_midi::Presets* bank,
                                                      const juce::String& typed, bool show_message)
{
    const auto folder = user_bank_folder_of(app);
    if (bank == nullptr || folder == juce::File())
        return false;
    const auto name = typed.isEmpty() ? juce::String(default_bank_name) : typed;
    // The name is checked before any file is touched: it must name a file in the folder.
    const auto file = user_bank_file(folder, name);
    if (file == juce::File())
    {
        refuse_bank_name(name);
        return false;
    }
    // Another window or plug-in instance may have changed other slots of the bank meanwhile:
    // they stay.
    using nep_midi::FileIO;
    const auto result =
        FileIO::save_shared_set(file, nep_midi::Presets::root_prefix + bank->get_set_name(), *bank);
    bank->bank_file_name = file.getFileNameWithoutExtension();
    const auto title = "Save " + bank->bank_word;
    if (result != FileIO::WriteResult::written)
    {
        FileIO::show_failure(
            FileIO::write_failure_title(result),
            FileIO::write_failure_text(result, file, "the " + bank->bank_word.toLowerCase()));
        return false;
    }
    if (show_message)
        FileIO::show_report(title, "Saved " + file.getFileName() + " successfully");
    return true;
}

juce::String PresetBrowserSelectionComponent::read_first_user_bank(nep_audio_app::AudioApp_Base* app,
                                                                   nep_midi::Presets* bank)
{
    const auto folder = user_bank_folder_of(app);
    const auto names = user_bank_names(folder);
    if (bank == nullptr || names.isEmpty())
        return {};
    const auto file = user_bank_file(folder, names[0]);
    if (file == juce::File())
        return {};
    bool read = false;
    nep_midi::FileIO::load_bank(
        file.getFullPathName(), app, bank, false, false, -1, [&read](bool ok) { read = ok; }, false);
    if (!read)
        return {};
    nep_midi::FileIO::note_shared_base(file, *bank);
    return names[0];
}

juce::String PresetBrowserSelectionComponent::get_user_bank_path()
{
    return user_bank_folder().getFullPathName();
}

bool PresetBrowserSelectionComponent::store_user_bank(bool show_message)
{
    const auto typed = bank_name.getText();
    if (!write_user_bank(app_base(), user_bank, typed, show_message))
        return false;
    // The field shows the name the bank is listed and read back under: its file's, without the
    // characters a file name cannot hold.
    const auto file =
        user_bank_file(user_bank_folder(), typed.isEmpty() ? juce::String(default_bank_name) : typed);
    bank_name.setText(file.getFileNameWithoutExtension(), juce::dontSendNotification);
    return true;
}

void PresetBrowserSelectionComponent::load_user_bank(const juce::String& name)
{
    const auto file = user_bank_file(user_bank_folder(), name);
    if (user_bank == nullptr || file == juce::File())
        return;
    // Only a bank that was read takes the name field and Save: after a failed read the next
    // Save must not write the bank in memory over the file that could not be read.
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    nep_midi::FileIO::load_bank(
        file.getFullPathName(), app_base(), user_bank, false, false, -1,
        [safe, file](bool ok) {
            if (safe == nullptr || !ok)
                return;
            if (safe->user_bank != nullptr)
                nep_midi::FileIO::note_shared_base(file, *safe->user_bank);
            safe->bank_name.setText(safe->user_bank_combo.getText(), juce::dontSendNotification);
            safe->save_button.setEnabled(true);
            if (safe->view_mode == User)
            {
                safe->populate();
                safe->refresh_colours();
            }
        },
        false);
}

void PresetBrowserSelectionComponent::populate_user_banks(bool load_first, bool clear,
                                                          const juce::String& select)
{
    const auto names = user_bank_names(user_bank_folder());

    const auto target = select.isNotEmpty() ? select : clear ? juce::String() : user_bank_combo.getText();
    SelectionComponent::Options o;
    o.item_height = 20;
    host_choice_grid(*this, user_bank_combo);
    user_bank_combo.init(1, juce::jmax(1, juce::jmin(bank_grid_rows, names.size())), names, o);
    delete_button.setEnabled(!names.isEmpty());

    if (target.isNotEmpty())
    {
        // The bank loads once this operation has returned, as a change of the combo loads it.
        user_bank_combo.setText(target, juce::dontSendNotification);
        juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
        juce::MessageManager::callAsync([safe] {
            if (safe != nullptr)
                safe->load_user_bank(safe->user_bank_combo.getText());
        });
        return;
    }
    if (!names.isEmpty())
        user_bank_combo.setSelectedItemIndex(0, juce::dontSendNotification);
    if (load_first && !names.isEmpty())
        load_user_bank(names[0]);
}

void PresetBrowserSelectionComponent::name_held_user_bank(const juce::String& held)
{
    populate_user_banks(false, false, {});
    if (held.isEmpty() || !user_bank_names(user_bank_folder()).contains(held))
        return;
    user_bank_combo.setText(held, juce::dontSendNotification);
    bank_name.setText(held, juce::dontSendNotification);
    save_button.setEnabled(true);
}

void PresetBrowserSelectionComponent::ask_delete_bank()
{
    const auto name = user_bank_combo.getText();
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, delete_bank_title,
                                delete_bank_question + name + "?", { "Ok", "Cancel" },
                                [safe, name](int answer) {
                                    if (safe == nullptr || answer != delete_ok)
                                        return;
                                    const auto file = user_bank_file(safe->user_bank_folder(), name);
                                    if (file != juce::File())
                                        file.deleteFile();
                                    safe->populate_user_banks(true, true, {});
                                });
}

//==============================================================================================
// The file view.

void PresetBrowserSelectionComponent::prepare_file_view()
{
    // Only the left pane offers the Files view. The view is built when first shown: it
    // scans its folders on a thread of its own and polls the process's focus.
    if (right_pane || (file_view == nullptr && view_mode != Files))
        return;
    if (file_view == nullptr)
    {
        file_view = std::make_unique<FileBrowserComponent>();
        addChildComponent(*file_view);
        // ">>" sits on the view's bottom edge.
        transfer_button.toFront(false);
    }
    FileBrowserComponent::Hooks hooks;
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    hooks.send = [safe](nep_midi::Preset& patch, int category) {
        if (safe != nullptr)
            if (auto* window = safe->get_main_gui())
                window->send_patch_image(patch, category, 0);
    };
    hooks.remember_folder = [safe](const juce::String& folder) {
        if (safe != nullptr)
            if (auto* state = safe->get_app_state())
                state->set_setting(audition_path_setting, folder, true);
    };
    hooks.auto_save = [safe](int slot) {
        if (safe != nullptr)
            if (auto* app = safe->app_base())
                app->do_auto_save_new(slot, false, true, false);
    };
    auto* state = get_app_state();
    const auto folder =
        state != nullptr ? state->get_setting(audition_path_setting).toString() : juce::String();
    file_view->prepare(browser_set(), this, std::move(hooks), folder);
}
} // namespace nep_gui
