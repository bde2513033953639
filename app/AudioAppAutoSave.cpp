// Auto-save: every change that needs it is written at once, one slot file per changed patch, the
// settings to the ".properties" file, or the whole state to "auto_save.xml".
#include "app/AudioApp_Base.h"

#include "app/AppState.h"
#include "app/MainGUI_Interface.h"
#include "app/SafeFile.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_audio_app
{
namespace
{
/** The file of slot `i` of `set` in `folder`. */
juce::File slot_file(const juce::File& folder, const nep_midi::Presets& set, int i)
{
    return folder.getChildFile(set.get_patch_name() + "_" + juce::String(i) + ".xml");
}
} // namespace

void AudioApp_Base::write_failed(const juce::File& file, nep_app::Write_Result why, const juce::String& what)
{
    using nep_midi::FileIO;
    if (failed_reason.isEmpty())
        failed_reason = why == FileIO::WriteResult::disk_full
                            ? "the disk is full (" + file.getFullPathName() + ")"
                            : file.getFullPathName() + " cannot be written";
    if (auto* engine = get_midi_processor())
        engine->add_monitor_message(FileIO::write_failure_title(why) + ": " + file.getFullPathName(), false,
                                    true);
    // Once the user was told at start that nothing can be saved, failures are only logged.
    if (!storage_read_only && !save_reports_held)
        FileIO::show_write_failure(why, file, what);
}

bool AudioApp_Base::make_folder(const juce::File& folder)
{
    if (folder.isDirectory() || (folder.createDirectory().wasOk() && folder.isDirectory()))
        return true;
    write_failed(folder);
    return false;
}

bool AudioApp_Base::save_slot(int slot, bool whole, juce::String& failed)
{
    const juce::ScopedValueSetter<bool> quiet(save_reports_held, true);
    failed_reason = {};
    // A save that does not run (a start not complete, the performance form) failed nothing.
    do_auto_save_new(slot, whole, true, false);
    failed = failed_reason;
    failed_reason = {};
    return failed.isEmpty();
}

void AudioApp_Base::write_slot_files(nep_midi::Presets& set, const juce::File& folder, int first, int last)
{
    // A slot still waiting to be read from its file has not changed: writing it would put its
    // placeholder over the user's patch.
    const bool lazy = set.get_slot_folder().isNotEmpty() && juce::File(set.get_slot_folder()) == folder;
    // One slot is forced to the disk on its own; a batch is synced once, after its last file.
    const bool batch = last > first;
    bool wrote = false;
    for (int i = std::max(0, first); i <= last && i < set.size(); ++i)
    {
        auto* patch = set.get(i, false, false, false);
        if (patch == nullptr)
            continue;
        const auto file = slot_file(folder, set, i);
        if (lazy && !patch->is_loaded() && file.existsAsFile())
            continue;
        auto why = nep_app::Write_Result::written;
        if (set.write_slot_file(file, *patch, !batch, &why))
            wrote = true;
        else
            write_failed(file, why, "the " + set.get_patch_name().toLowerCase());
    }
    if (batch && wrote)
        nep_midi::FileIO::sync_to_disk(folder);
}

void AudioApp_Base::write_initial_slot_files(nep_midi::Presets& set)
{
    if (storage_root.isEmpty() || set.size() == 0)
        return;
    const auto folder = juce::File(storage_root).getChildFile(set.folder_word);
    // A writer of an earlier set of init patches ends first: its placeholders are all alike.
    initial_slot_files.reset();
    if (!make_folder(folder))
        return;
    nep_app::Safe_File::remove_stale_temporary_files(folder);

    std::vector<int> all((size_t) set.size());
    for (int i = 0; i < set.size(); ++i)
        all[(size_t) i] = i;
    write_placeholders(set, folder, all);
}

void AudioApp_Base::write_placeholders(nep_midi::Presets& set, const juce::File& folder,
                                       const std::vector<int>& indices)
{
    // Init patches differ in their index and name alone: one document serves every slot.
    std::unique_ptr<juce::XmlElement> initial;
    std::vector<nep_midi::SlotFileWriter::Slot> slots;
    slots.reserve(indices.size());
    for (int i : indices)
    {
        auto* patch = set.get(i, false, false, false);
        if (patch == nullptr)
            continue;
        if (initial == nullptr)
            initial = set.to_single_xml(*patch);
        patch->set_loaded(true);
        slots.push_back({ slot_file(folder, set, i), patch->get_index(),
                          patch->get_name(false, true) });
    }
    if (initial == nullptr)
        return;

    std::weak_ptr<bool> token = alive;
    initial_slot_files = std::make_unique<nep_midi::SlotFileWriter>(
        *initial, std::move(slots),
        [this, token, what = "the " + set.get_patch_name().toLowerCase()](const juce::File& file,
                                                                          nep_app::Write_Result why) {
            juce::MessageManager::callAsync([this, token, file, why, what] {
                if (!token.expired())
                    write_failed(file, why, what);
            });
        });
    initial_slot_files->before_each = before_each_slot_file;
    initial_slot_files->start();
}

void AudioApp_Base::wait_for_slot_files()
{
    if (initial_slot_files != nullptr)
        initial_slot_files->wait();
}

void AudioApp_Base::write_first_start_files(nep_midi::Presets& set)
{
    if (set.slot_files)
        write_initial_slot_files(set);
    else
        save_presets(&set);
}

void AudioApp_Base::create_missing_slot_files(nep_midi::Presets& set)
{
    if (storage_root.isEmpty())
        return;
    if (home_writes_held)
    {
        slot_files_pending = true;
        return;
    }
    const auto folder = juce::File(storage_root).getChildFile(set.folder_word);
    // The first start's writer is still at work there: every slot it covers is read from memory.
    if (initial_slot_files != nullptr && !initial_slot_files->is_done() &&
        initial_slot_files->get_folder() == folder)
        return;
    if (!make_folder(folder))
        return;
    nep_app::Safe_File::remove_stale_temporary_files(folder);

    std::vector<int> missing;
    for (int i = 0; i < set.size(); ++i)
        if (!slot_file(folder, set, i).exists())
            missing.push_back(i);
    if (missing.empty())
        return;
    // The slots without a file still hold their init patch: they are written behind the window
    // as at a first start, and read from memory meanwhile.
    wait_for_slot_files();
    write_placeholders(set, folder, missing);
}

void AudioApp_Base::save_presets(nep_midi::Presets* set, int, int)
{
    if (set == nullptr || storage_root.isEmpty())
        return;
    release_home_writes();
    const auto folder = juce::File(storage_root).getChildFile(set->folder_word);
    if (make_folder(folder))
        write_slot_files(*set, folder, 0, set->size() - 1);
}

bool AudioApp_Base::do_auto_save_new(int slot, bool settings_only, bool whole_file_allowed,
                                     bool slot_files_forced)
{
    // Storing a patch or a setting is a use of the plug-in.
    release_home_writes();
    if (settings_only)
        return do_auto_save(true, whole_file_allowed, slot_files_forced);
    if (!get_switch("new_auto_save"))
        return do_auto_save(false, whole_file_allowed, slot_files_forced);

    if (midi_proc == nullptr || !midi_proc->is_startup_complete())
        return false;
    if (app_state->get_setting_bool("tablet_perform", false) && get_switch("has_performance_mode"))
        return false;
    if (whole_file_allowed && !slot_files_forced && !separate_patch_files)
        return do_auto_save(false, whole_file_allowed, slot_files_forced);

    auto* set = multis != nullptr && multi_set_in_use ? multis.get() : presets.get();
    if (set == nullptr || storage_root.isEmpty())
        return true;
    if (slot != -1 && !juce::isPositiveAndBelow(slot, set->size()))
        return false;

    const auto folder = juce::File(storage_root).getChildFile(set->folder_word);
    // A new folder gets every slot, so that it is never left partial.
    const bool all = slot == -1 || !folder.isDirectory();
    if (!make_folder(folder))
        return true;
    if (all)
        write_slot_files(*set, folder, 0, set->size() - 1);
    else
        write_slot_files(*set, folder, slot, slot);
    return true;
}

bool AudioApp_Base::do_auto_save(bool settings_only, bool, bool)
{
    release_home_writes();
    auto* engine = get_midi_processor();
    if (midi_proc == nullptr || !midi_proc->is_startup_complete())
        return false;

    if (settings_only)
    {
        auto* props = get_main_properties();
        if (props == nullptr || main_properties.getStorageParameters().applicationName.isEmpty())
            return true;
        if (engine != nullptr)
            engine->store(*props);
        if (main_gui != nullptr)
            main_gui->store_props(*props);
        // A full disk was reported by the file itself, whichever save found it.
        if (!nep_app::Settings_File::save_if_needed(*props))
            if (const auto why = nep_app::Settings_File::last_result_of(*props, false);
                why != nep_app::Write_Result::disk_full)
                write_failed(props->getFile(), why, settings_what);
        return true;
    }

    if (app_state->get_setting_bool("tablet_perform", false) && get_switch("has_performance_mode"))
        return false;
    if (storage_root.isEmpty())
        return true;
    const auto root = juce::File(storage_root);
    if (!make_folder(root))
        return true;
    // The settings stay out of the auto-save file; a failed write is reported by the writer.
    nep_midi::FileIO::save_all(root.getChildFile(auto_save_file).getFullPathName(), this, false, false, false,
                               [](bool) {});
    return true;
}

bool AudioApp_Base::do_seq_auto_save(bool only_with_patch_files)
{
    release_home_writes();
    if (midi_proc == nullptr || !midi_proc->is_startup_complete())
        return false;
    if (only_with_patch_files && !separate_patch_files)
        return false;

    auto* seq = get_seq();
    auto* pseq = get_pseq();
    if ((seq == nullptr && pseq == nullptr) || storage_root.isEmpty())
        return true;
    const auto root = juce::File(storage_root);
    if (!make_folder(root))
        return true;
    nep_midi::FileIO::choose_file_to_save(
        "Save Seq", root.getChildFile(nep_midi::FileIO::seq_auto_save_name).getFullPathName(), false, {}, {},
        [seq, pseq](const juce::File& file) { return nep_midi::FileIO::write_seq(file, seq, pseq); });
    return true;
}
} // namespace nep_audio_app
