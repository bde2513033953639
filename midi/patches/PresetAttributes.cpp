#include "midi/patches/PresetAttributes.h"

#include "app/SharedFileLock.h"
#include "midi/files/FileIO.h"
#include "midi/files/XmlInput.h"

namespace nep_midi
{
namespace
{
/** The file is outside input: the number that starts the value (0 when none), kept only when it
    lies in `min` .. `max`; otherwise `out` keeps its default. */
void read_number(const juce::String& value, int min, int max, juce::int32& out)
{
    // The trimmed text is held while its characters are read.
    const auto trimmed = value.trimStart();
    auto t = trimmed.getCharPointer();
    const bool negative = *t == '-';
    if (negative || *t == '+')
        ++t;
    int n = 0;
    for (; t.isDigit(); ++t)
        if ((n = n * 10 + (int) (*t - '0')) > max + 1)
            return; // far out of range, and no overflow on long digit runs
    n = negative ? -n : n;
    if (n >= min && n <= max)
        out = n;
}

/** A custom attribute's key as the file spells it. */
juce::String attribute_name(const juce::String& key)
{
    return key.replaceCharacter('/', '_');
}
} // namespace

bool Preset_CustomAttributes::has_attrib(const juce::String& patch_name, const juce::String& key) const
{
    const auto* a = find(patch_name);
    return a != nullptr && a->custom.count(key) != 0;
}

const Preset_CustomAttributes::Attributes* Preset_CustomAttributes::find(const juce::String& patch_name) const
{
    const auto it = entries.find(patch_name);
    return it == entries.end() ? nullptr : &it->second;
}

std::unique_ptr<juce::XmlElement> Preset_CustomAttributes::to_xml(const Entries& entries)
{
    auto root = std::make_unique<juce::XmlElement>(root_tag);
    auto* patches = root->createNewChildElement(patches_tag);
    for (const auto& [name, a] : entries)
    {
        if (a.is_default())
            continue;
        auto* e = patches->createNewChildElement(patch_tag);
        e->setAttribute("name", name);
        if (a.cat != 0)
            e->setAttribute("cat", a.cat);
        if (a.genre != 0)
            e->setAttribute("genre", a.genre);
        if (a.rating != -1)
            e->setAttribute("rating", a.rating);
        for (const auto& [key, value] : a.custom)
            if (const auto attr = attribute_name(key); juce::XmlElement::isValidXmlName(attr))
                e->setAttribute(attr, value);
    }
    return root;
}

bool Preset_CustomAttributes::save()
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    if (!file.getParentDirectory().isDirectory())
        return false;

    const nep_app::Shared_File_Lock shared(file);
    Entries merged;
    const auto on_disk = file.existsAsFile() ? xml_input::parse_root(file) : nullptr;
    // No file (or none that reads): what this store knew of it.
    if (!read_entries(on_disk.get(), merged))
        merged = synced;
    for (const auto& [name, a] : entries)
    {
        const auto known = synced.find(name);
        if (known == synced.end() ? !a.is_default() : known->second != a)
            merged[name] = a;
    }

    const auto text = to_xml(merged)->toString();
    const auto utf8 = text.toUTF8();
    const auto result = FileIO::write_file_safely(file, utf8.getAddress(), utf8.sizeInBytes() - 1);
    if (result == FileIO::WriteResult::disk_full)
        FileIO::show_write_failure(result, file, "the ratings, categories and genres");
    if (result != FileIO::WriteResult::written)
        return false;
    // Entries of this store that equal a new entry stay, as they were.
    for (auto& [name, a] : entries)
        merged.emplace(name, a);
    entries = merged;
    synced = std::move(merged);
    return true;
}

void Preset_CustomAttributes::read_xml_text(const juce::String& text)
{
    read_xml(xml_input::parse_root(text));
}

void Preset_CustomAttributes::read_xml(std::unique_ptr<juce::XmlElement> root)
{
    read_entries(root.get(), entries);
}

bool Preset_CustomAttributes::read_entries(const juce::XmlElement* root, Entries& into)
{
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(root_tag))
        return false;
    const auto* list = root->getFirstChildElement();
    if (list == nullptr)
        return true;
    for (auto* e : list->getChildIterator())
    {
        juce::String name;
        Attributes a;
        for (int i = 0; i < e->getNumAttributes(); ++i)
        {
            const auto key = e->getAttributeName(i);
            const auto value = e->getAttributeValue(i);
            if (key == "name")
                name = value;
            else if (key == "cat")
                read_number(value, 0, max_category, a.cat);
            else if (key == "genre")
                read_number(value, 0, max_genre, a.genre);
            else if (key == "rating")
                read_number(value, -1, max_rating, a.rating);
            else if (juce::XmlElement::isValidXmlName(key))
                a.custom[key.replaceCharacter('_', '/')] = value;
            // A name the parser took but that is no XML name could not be written back: it is
            // left out here too, so that what is read is what the next write keeps.
        }
        into[name] = std::move(a);
    }
    return true;
}

void Preset_CustomAttributes::bind(const juce::File& storage_root, const juce::String& set_name)
{
    const auto file = storage_root.getChildFile(set_name + file_suffix);
    path = file.getFullPathName();
    if (loaded)
        return;
    if (file.existsAsFile())
        read_xml(xml_input::parse_root(file));
    synced = entries;
    loaded = true;
}
} // namespace nep_midi
