#include "app/SettingsFile.h"

namespace nep_app
{
namespace
{
// JUCE's names, so that either writer's file reads with the other's reader.
constexpr const char* file_tag = "PROPERTIES";
constexpr const char* value_tag = "VALUE";
constexpr const char* name_attribute = "name";
constexpr const char* value_attribute = "val";
} // namespace

Settings_File::Settings_File(const Options& o) : juce::PropertiesFile(o), delay_ms(o.millisecondsBeforeSaving), do_not_save(o.doNotSave)
{
}

Settings_File::Settings_File(const juce::File& f, const Options& o)
    : juce::PropertiesFile(f, o), delay_ms(o.millisecondsBeforeSaving), do_not_save(o.doNotSave)
{
}

Settings_File::~Settings_File()
{
    delay.stopTimer();
    if (held)
        setNeedsToBeSaved(false); // JUCE's destructor would write them
    else
        save_if_needed();
}

bool Settings_File::save_if_needed()
{
    const juce::ScopedLock lock(getLock());
    return !needsToBeSaved() || save_now();
}

bool Settings_File::save_now()
{
    delay.stopTimer();
    const juce::ScopedLock lock(getLock());
    if (held)
        return true;
    const auto& f = getFile();
    if (do_not_save || f == juce::File() || f.isDirectory() || !f.getParentDirectory().createDirectory())
        return false;
    juce::XmlElement doc(file_tag);
    const auto& all = getAllProperties();
    for (int i = 0; i < all.size(); ++i)
    {
        auto* e = doc.createNewChildElement(value_tag);
        e->setAttribute(name_attribute, all.getAllKeys()[i]);
        e->setAttribute(value_attribute, all.getAllValues()[i]);
    }
    if (!doc.writeTo(f, {}))
        return false;
    setNeedsToBeSaved(false);
    return true;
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
