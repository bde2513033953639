// Set files that several instances of the program write: the favourites and the user banks.
#include "midi/files/FileIO.h"

#include "app/SharedFileLock.h"
#include "midi/patches/Presets.h"

#include <map>

namespace nep_midi
{
namespace
{
/** The element that holds a set document's "Patch" elements: the root, or its child named after
    the set (as `Presets::store` and `Presets::restore` have it). */
juce::XmlElement& slot_list(juce::XmlElement& root, const Presets& set)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(set.get_set_name()))
            return *child;
    return root;
}

int index_of(const juce::XmlElement& element)
{
    return element.getStringAttribute("index").getIntValue();
}

juce::String text_of(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** Each slot's element text as the set would write it now. */
std::vector<juce::String> slot_texts(juce::XmlElement& document, const Presets& set)
{
    std::vector<juce::String> texts((size_t) set.size());
    for (auto* element : slot_list(document, set).getChildIterator())
        if (const int i = index_of(*element); juce::isPositiveAndBelow(i, set.size()))
            texts[(size_t) i] = text_of(*element);
    return texts;
}
} // namespace

void FileIO::note_shared_base(const juce::File& file, Presets& set)
{
    juce::XmlElement document(set.get_set_name());
    set.store(document);
    set.shared_base = { file, slot_texts(document, set) };
}

FileIO::WriteResult FileIO::save_shared_set(const juce::File& file, const juce::String& root_name,
                                            Presets& set)
{
    if (!file.getParentDirectory().isDirectory())
        return WriteResult::cannot_open;
    const nep_app::Shared_File_Lock shared(file);

    juce::XmlElement document(root_name);
    set.store(document);
    auto& ours = slot_list(document, set);

    // The file's slots, as another instance may have written them since.
    std::map<int, const juce::XmlElement*> theirs;
    const auto on_disk = file.existsAsFile() ? xml_input::parse_root(file) : nullptr;
    if (on_disk != nullptr && on_disk->getTagName().equalsIgnoreCase(root_name))
        for (auto* element : slot_list(*on_disk, set).getChildIterator())
            theirs.emplace(index_of(*element), element);

    const auto& base = set.shared_base;
    const bool same_file = base.file == file;
    std::vector<std::pair<juce::XmlElement*, const juce::XmlElement*>> kept;
    for (auto* element : ours.getChildIterator())
    {
        const int i = index_of(*element);
        const bool changed = !same_file || !juce::isPositiveAndBelow(i, (int) base.slots.size()) ||
                             base.slots[(size_t) i] != text_of(*element);
        if (const auto found = theirs.find(i); !changed && found != theirs.end())
            kept.push_back({ element, found->second });
    }
    std::vector<std::pair<int, const juce::XmlElement*>> taken;
    for (auto& [mine, other] : kept)
    {
        if (text_of(*mine) != text_of(*other))
            taken.push_back({ index_of(*mine), other });
        ours.replaceChildElement(mine, new juce::XmlElement(*other));
    }

    const auto result = write_xml(file, document);
    if (result != WriteResult::written)
        return result;
    for (auto& [i, element] : taken)
        set.restore_slot(i, *element);
    note_shared_base(file, set);
    return result;
}
} // namespace nep_midi
