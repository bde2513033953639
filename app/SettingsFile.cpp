#include "app/SettingsFile.h"

#include "app/SharedFileLock.h"
#include "midi/files/XmlInput.h"

namespace nep_app
{
namespace
{
// JUCE's names, so that either writer's file reads with the other's reader.
constexpr const char* file_tag = "PROPERTIES";
constexpr const char* value_tag = "VALUE";
constexpr const char* name_attribute = "name";
constexpr const char* value_attribute = "val";

/** The values of the settings file on disk, read as JUCE's reader reads them (a value held as an
    element is its one-line text); false when there is no file or it cannot be read. */
bool read_values(const juce::File& file, juce::StringPairArray& values)
{
    if (!file.existsAsFile())
        return false;
    const auto parsed = nep_midi::xml_input::parse(file);
    if (parsed.root == nullptr || !parsed.root->hasTagName(file_tag))
        return false;
    for (auto* e : parsed.root->getChildWithTagNameIterator(value_tag))
    {
        const auto name = e->getStringAttribute(name_attribute);
        if (name.isEmpty())
            continue;
        if (auto* inner = e->getFirstChildElement())
            values.set(name, inner->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            values.set(name, e->getStringAttribute(value_attribute));
    }
    return true;
}

juce::String document_of(const juce::StringPairArray& values)
{
    juce::XmlElement doc(file_tag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement(value_tag);
        e->setAttribute(name_attribute, values.getAllKeys()[i]);
        e->setAttribute(value_attribute, values.getAllValues()[i]);
    }
    return doc.toString();
}
} // namespace

Settings_File::Settings_File(const Options& o)
    : juce::PropertiesFile(o), delay_ms(o.millisecondsBeforeSaving), do_not_save(o.doNotSave),
      synced(getAllProperties())
{
}

Settings_File::Settings_File(const juce::File& f, const Options& o)
    : juce::PropertiesFile(f, o), delay_ms(o.millisecondsBeforeSaving), do_not_save(o.doNotSave),
      synced(getAllProperties())
{
}

Settings_File::~Settings_File()
{
    delay.stopTimer();
    // Held changes go with the object: the home of an instance nobody used is left as it was.
    if (!held)
        save_if_needed();
    // A write that failed was reported; JUCE's own writer must not try again as the base goes.
    setNeedsToBeSaved(false);
}

bool Settings_File::save_if_needed()
{
    {
        const juce::ScopedLock lock(getLock());
        if (!needsToBeSaved())
            return true;
    }
    return save_now();
}

bool Settings_File::save_now()
{
    delay.stopTimer();
    {
        const juce::ScopedLock lock(getLock());
        if (held)
            return true;
    }
    const auto f = getFile();
    if (do_not_save || f == juce::File() || f.isDirectory() || !f.getParentDirectory().createDirectory())
    {
        last = Write_Result::cannot_open;
        return false;
    }
    {
        // The file's lock first, then the values': a thread setting a value never waits for
        // another instance's write.
        const Shared_File_Lock shared(f);
        const juce::ScopedLock lock(getLock());
        auto& mine = getAllProperties();
        juce::StringPairArray merged(mine.getIgnoresCase());
        // No file (or none that reads): what this instance knew of it.
        if (!read_values(f, merged))
            merged = synced;
        for (int i = 0; i < mine.size(); ++i)
        {
            const auto& key = mine.getAllKeys()[i];
            const auto& value = mine.getAllValues()[i];
            if (!synced.containsKey(key) || synced[key] != value)
                merged.set(key, value);
        }
        for (const auto& key : synced.getAllKeys())
            if (!mine.containsKey(key))
                merged.remove(juce::StringRef(key));

        const auto text = document_of(merged);
        const auto utf8 = text.toUTF8();
        last = Safe_File::write(f, utf8.getAddress(), utf8.sizeInBytes() - 1);
        if (last == Write_Result::written)
        {
            mine = merged;
            synced = merged;
            setNeedsToBeSaved(false);
            return true;
        }
    }
    // Told with no lock held: the one told may show a message or set a value.
    if (on_failure)
        on_failure(f, last);
    return false;
}

void Settings_File::hold_writes(bool h)
{
    {
        const juce::ScopedLock lock(getLock());
        held = h;
    }
    if (!h)
        save_if_needed();
}

bool Settings_File::save_if_needed(juce::PropertiesFile& file)
{
    if (auto* own = dynamic_cast<Settings_File*>(&file))
        return own->save_if_needed();
    return file.saveIfNeeded();
}

Write_Result Settings_File::last_result_of(juce::PropertiesFile& file, bool saved)
{
    if (auto* own = dynamic_cast<Settings_File*>(&file))
        return own->last_result();
    return saved ? Write_Result::written : Write_Result::failed;
}

void Settings_File::propertyChanged()
{
    sendChangeMessage();
    setNeedsToBeSaved(true);
    if (delay_ms > 0)
        delay.startTimer(delay_ms);
    else if (delay_ms == 0)
        save_if_needed();
}

void Settings_File::Delay::timerCallback()
{
    file.save_if_needed();
}

void Settings_Files::setStorageParameters(const juce::PropertiesFile::Options& o)
{
    options = o;
    file.reset();
}

Settings_File* Settings_Files::getUserSettings()
{
    if (file == nullptr)
    {
        file = std::make_unique<Settings_File>(options);
        file->on_failure = on_failure;
        if (held)
            file->hold_writes(true);
    }
    return file.get();
}

void Settings_Files::hold_writes(bool h)
{
    held = h;
    if (file != nullptr)
        file->hold_writes(h);
}
} // namespace nep_app
