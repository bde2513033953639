/*
 * Auditions the highlighted patch file and copies the auditioned patch into a slot on request. A
 * highlight goes through audition, which loads XML or a dump into the set's temporary patch,
 * applies it to the editor, sends it through a hook and tells the listener its name. do_transfer
 * later reads that same temporary patch, so it is the state the two operations share. prepare must
 * bind a set first; until then a highlighted file is ignored and a transfer does nothing.
 */
#include "gui/patches/FileBrowserComponent.h"

#include "app/Dialogs.h"
#include "app/UserFolders.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

#include <cstring>

namespace nep_gui
{
namespace
{
constexpr int view_flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                           juce::FileBrowserComponent::useTreeView |
                           juce::FileBrowserComponent::filenameBoxIsReadOnly;
// The position of "Ok" in the button list given to the question in do_transfer; the two must
// change together.
constexpr int transfer_ok = 0;
} // namespace

// The filter state is built first: the directory list may test files while the view is still
// being built, and then meets a disabled filter.
FileBrowserComponent::FileBrowserComponent()
    : juce::FileBrowserComponent(view_flags, nep_app::UserFolders::documents(),
                                 static_cast<FileBrowserFilterState*>(this), nullptr)
{
    setColour(currentPathBoxTextColourId, juce::Colours::white);
    setColour(currentPathBoxBackgroundColourId, juce::Colours::black);
    setColour(filenameBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour(filenameBoxTextColourId, juce::Colours::white);
    setFilenameBoxLabel({});
    // The view hands its colours to its boxes when its look changes.
    sendLookAndFeelChange();
}

FileBrowserComponent::~FileBrowserComponent()
{
    // The filter state is the first base and so outlives the browser base with its directory list.
    // Disabling it here makes files tested during the rest of the destruction get a quick refusal
    // instead of being read.
    disable();
}

void FileBrowserComponent::prepare(nep_midi::Presets* s, Listener* l, Hooks h, const juce::String& folder)
{
    set = s;
    listener = l;
    hooks = std::move(h);
    // The temporary patch serves as the sample from which the filter learns the dump layout. A
    // null set, or one without such a patch, leaves the filter disabled, so no file is offered.
    auto* temp = set != nullptr ? set->get_temp_preset(0) : nullptr;
    if (temp != nullptr)
        set_up(rules_for(*set, *temp));
    else
        disable();
    // The rules are in place before either call makes the view list files again, so the new
    // listing is tested against the new set.
    if (folder.isNotEmpty())
        setRoot(juce::File(folder));
    else
        refresh();
}

void FileBrowserComponent::selectionChanged()
{
    juce::FileBrowserComponent::selectionChanged();
    audition(getHighlightedFile());
}

void FileBrowserComponent::audition(const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return;
    // A folder, or a path that does not exist, is only remembered; the temporary patch keeps its
    // last audition.
    if (!file.exists() || file.isDirectory())
    {
        if (hooks.remember_folder)
            hooks.remember_folder(path);
        return;
    }
    auto* temp = set != nullptr ? set->get_temp_preset(0) : nullptr;
    if (temp == nullptr)
        return;

    juce::String name;
    const bool xml = file.getFileExtension() == xml_extension;
    // A failed load ends here, before the editor, the synth or the listener hears of the file.
    if (!(xml ? load_xml(file, *temp, name) : load_dump(file, *temp, name)))
        return;
    nep_midi::Preset::LoadGUIOptions o;
    o.reset_preset_val = true;
    temp->load_gui(o, false);
    if (hooks.send)
        hooks.send(*temp, set->get_sysex_cat());
    if (listener != nullptr)
        listener->afbl_patch_loaded(name);
}

bool FileBrowserComponent::load_xml(const juce::File& file, nep_midi::Preset& temp, juce::String& name)
{
    // The loader reports its own failures.
    if (!nep_midi::FileIO::load_single(file, &temp, true))
        return false;
    // The XML fills the patch's values, so the SysEx image has to be rebuilt from them before the
    // send hook passes that image on. load_dump works the other way: it fills the image and then
    // decodes the values from it.
    temp.to_sysex(false, false);
    name = temp.get_name(false, true);
    return true;
}

bool FileBrowserComponent::load_dump(const juce::File& file, nep_midi::Preset& temp, juce::String& name)
{
    const auto layout = nep_midi::FileIO::get_image_layout(temp);
    auto dump =
        nep_midi::FileIO::load_single_sysex(file, layout.file_size(), layout.pattern, false, layout.decoder);
    // The size test guards the copy below: with a header of 7 bytes and a length of 100, the dump
    // must hold at least 107 bytes. A refusal here leaves the image as it was.
    auto& image = temp.get_sysex_buf();
    // Only a payload that lies wholly inside the dump is taken.
    if (dump == nullptr || image.get_data() == nullptr || layout.length <= 0 ||
        (size_t) (layout.header + layout.length) > dump->getSize())
        return false;
    std::memcpy(image.get_data(), static_cast<const juce::uint8*>(dump->getData()) + layout.header,
                (size_t) layout.length);
    dump.reset();
    temp.clear_for_read();
    temp.from_sysex(true, false, -1);
    name = image.get_name();
    return true;
}

void FileBrowserComponent::do_transfer(int slot)
{
    auto* target = set != nullptr ? set->get(slot, false, true, true) : nullptr;
    auto* temp = set != nullptr ? set->get_temp_preset(0) : nullptr;
    if (target == nullptr || temp == nullptr)
        return;
    const auto question = "Replace the contents of: " + target->get_name(true, true) + " with " +
                          temp->get_name(false, true) + "?";
    // The answer may arrive after this view is gone, so the callback holds a safe pointer and the
    // slot number instead of the patches found above.
    juce::Component::SafePointer<FileBrowserComponent> safe(this);
    nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, transfer_title, question,
                                { "Ok", "Cancel" }, [safe, slot](int answer) {
                                    if (safe == nullptr || answer != transfer_ok || safe->set == nullptr)
                                        return;
                                    // Both patches are looked up again because prepare may have
                                    // bound another set while the question was open.
                                    auto* to = safe->set->get(slot, false, true, true);
                                    auto* from = safe->set->get_temp_preset(0);
                                    if (to == nullptr || from == nullptr)
                                        return;
                                    // The order matters: the slot takes the patch, its image is
                                    // rebuilt to match, and only then is it saved and the listener
                                    // told.
                                    to->set(*from, true);
                                    to->to_sysex(false, false);
                                    if (safe->hooks.auto_save)
                                        safe->hooks.auto_save(slot);
                                    if (safe->listener != nullptr)
                                        safe->listener->afbl_transfer_completed();
                                });
}
} // namespace nep_gui
