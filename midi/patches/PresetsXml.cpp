// The set's XML form and its per-slot files.
#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Prompts.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/files/KeptAsideNotice.h"
#include "midi/files/XmlInput.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
namespace
{
// False as soon as a link on the way to the switch is missing, which makes `store` use a container
// element.
bool new_auto_save(const Preset* any)
{
    const auto* params = any != nullptr ? any->get_parameters() : nullptr;
    const auto* state = params != nullptr ? params->get_app_state() : nullptr;
    return state != nullptr && state->get_switch("new_auto_save");
}

void log_line(const Preset& p, const juce::String& text)
{
    if (auto* midi = p.get_midi_processor())
        midi->add_monitor_message(text, false, true);
    else
        DBG(text);
}

void show_read_alert(const juce::String& message)
{
    // The message is captured by value because the call may run later, after the caller has
    // returned, when a file is read on the loader thread.
    auto show = [message] {
        nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, "Cannot read patch file",
                                             message);
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
        show();
    else
        juce::MessageManager::callAsync(show);
}
} // namespace

void Presets::store(juce::XmlElement& e)
{
    store(e, 0, size());
}

void Presets::store(juce::XmlElement& e, int first, int count)
{
    if (slots.empty())
        return;
    const std::lock_guard<std::recursive_mutex> hold(slot_lock);
    // With the switch on, patches go directly under `e`, otherwise under a child named after the
    // set. `restore` accepts both forms.
    auto* container = new_auto_save(slots.front().get()) ? &e : e.createNewChildElement(set_name);
    // The range is cut to the slots there are: first 126 and count 4 in a set of 128 write 126 and
    // 127.
    for (int index = std::max(0, first); index < std::min(size(), first + count); ++index)
    {
        auto& slot = *slots[(size_t) index];
        auto* patch = container->createNewChildElement(patch_tag);
        // A slot not yet read is filled from its file first; otherwise its in-memory state would
        // be stored in place of the saved patch. If the read fails, the slot is stored as it
        // stands.
        if (!slot.is_loaded() && slot_folder.isNotEmpty())
            read_slot_file(get_slot_file(slot.get_index()), slot, true);
        patch->setAttribute("index", slot.get_index());
        patch->setAttribute("name", slot.get_name(false, true));
        patch->setAttribute("version", version);
        slot.store(*patch);
    }
}

void Presets::restore(const juce::XmlElement& e)
{
    if (slots.empty())
        return;
    const juce::XmlElement* container = &e;
    for (auto* child : e.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(set_name))
        {
            container = child;
            break;
        }

    const int per_bank = get_per_bank_size();
    for (auto* child : container->getChildIterator())
    {
        int index = child->getStringAttribute("index").getIntValue();
        // Keeps the position within a bank but moves it to `restore_bank`: with 64 per bank and
        // bank 2, index 70 becomes 128 + 6 = 134. The second remainder keeps negative indices in
        // range, so -1 becomes 191.
        if (restore_bank != -1 && per_bank > 0)
            index = restore_bank * per_bank + ((index % per_bank) + per_bank) % per_bank;
        if (!juce::isPositiveAndBelow(index, size()))
            continue;

        restore_slot(index, *child);
        if (restore_auto_save)
            if (auto* midi = slots[(size_t) index]->get_midi_processor())
                if (auto* app = midi->get_app())
                    app->do_auto_save_new(index, false, true, false);
    }
}

void Presets::restore_slot(int index, const juce::XmlElement& element)
{
    if (!juce::isPositiveAndBelow(index, size()))
        return;
    auto name = element.getStringAttribute("name");
    if (name.isEmpty())
        name = Preset::empty_name;
    auto& slot = *slots[(size_t) index];
    slot.set_name(name, true);
    // When the hook reports a conversion, the slot takes its data from temporary patch 0;
    // otherwise the element is read directly. The name set above applies in both cases.
    if (perform_conversion(element))
    {
        if (const auto* t = temp[0].get())
            slot.get_data() = t->get_data();
    }
    else
        slot.restore(element);
}

juce::File Presets::get_slot_file(int index) const
{
    // The index counts from 0 over the whole set, so with the patch word "Patch" slot 5 is
    // "Patch_5.xml".
    return juce::File(slot_folder).getChildFile(patch_word + "_" + juce::String(index) + ".xml");
}

// The root tag must stay one that `read_slot_file` accepts, or written files would be put aside as
// unreadable on the next load.
std::unique_ptr<juce::XmlElement> Presets::to_single_xml(Preset& p) const
{
    auto root = std::make_unique<juce::XmlElement>(root_prefix + set_name);
    auto* patch = root->createNewChildElement(patch_tag);
    patch->setAttribute("index", p.get_index());
    patch->setAttribute("name", p.get_name(false, true));
    patch->setAttribute("version", version);
    p.store(*patch);
    return root;
}

bool Presets::write_slot_file(const juce::File& file, Preset& p, bool durable,
                              nep_app::Write_Result* why) const
{
    // This stays the result when the parent folder neither exists nor can be created.
    auto result = FileIO::WriteResult::cannot_open;
    if (file.getParentDirectory().isDirectory() || file.getParentDirectory().createDirectory())
    {
        // `text` has to outlive the write, since `utf8` points into its storage. The size counts
        // the closing zero, which is left out of the file.
        const auto text = to_single_xml(p)->toString();
        const auto utf8 = text.toUTF8();
        result = FileIO::write_file_safely(file, utf8.getAddress(), utf8.sizeInBytes() - 1, durable);
    }
    if (why != nullptr)
        *why = result;
    return result == FileIO::WriteResult::written;
}

bool Presets::read_slot_file(const juce::File& file, Preset& p, bool alert) const
{
    // A missing file is no error: no alert and no log line, and `load_slot` then creates it.
    if (!file.existsAsFile())
        return false;

    const auto root = xml_input::parse_root(file, { xml_input::slot_file_max_bytes });
    const auto root_name = root_prefix + set_name;
    const juce::XmlElement* patch = nullptr;
    // Tags are compared without regard to case, with or without the patch word at the end. A wrong
    // root or one without children leaves `patch` null.
    if (root != nullptr && (root->getTagName().equalsIgnoreCase(root_name) ||
                            root->getTagName().equalsIgnoreCase(root_name + "-" + patch_word)))
        patch = root->getFirstChildElement();

    if (patch == nullptr)
    {
        // Whatever is there is kept aside, never overwritten.
        const auto bad = file.getSiblingFile(file.getFileName() + bad_suffix);
        // One copy is kept per slot file, so an earlier one makes way.
        bad.deleteFile();
        // A successful move frees the file name, and `load_slot` then writes a new file from the
        // slot in memory.
        const bool kept = file.moveFileTo(bad);
        log_line(p, "Cannot read patch file " + file.getFullPathName() +
                        (kept ? ", kept as " + bad.getFileName() : ", left in place"));
        if (alert && kept)
            Kept_Aside_Notice::note(Kept_Aside_Notice::Kind::patches, file.getFileName());
        else if (alert)
            show_read_alert(file.getFullPathName());
        return false;
    }

    auto name = patch->getStringAttribute("name");
    p.set_name(name.isEmpty() ? juce::String(Preset::empty_name) : name, true);
    p.restore(*patch);
    return true;
}

// Reads the slot's file on first use and returns the slot even when that fails; null means just an
// index out of range. The lock covers check, read and creation, so two threads cannot fill the
// same slot at once.
Preset* Presets::load_slot(int index, bool alert) const
{
    if (!juce::isPositiveAndBelow(index, size()))
        return nullptr;
    const std::lock_guard<std::recursive_mutex> hold(slot_lock);
    auto* slot = slots[(size_t) index].get();
    if (slot->is_loaded() || slot_folder.isEmpty())
        return slot;
    const auto file = get_slot_file(index);
    if (!read_slot_file(file, *slot, alert))
    {
        // A file that is still there (it could not be moved aside) is left alone.
        if (!file.exists())
        {
            // Marked as loaded only after a successful write, so that a failed one is tried again
            // on a later load.
            if (write_slot_file(file, *slot))
                slot->set_loaded(true);
            else
                log_line(*slot, "Cannot write patch file " + file.getFullPathName());
        }
    }
    return slot;
}
} // namespace nep_midi
