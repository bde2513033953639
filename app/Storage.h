#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace nep_app
{
/** Store and restore to and from an XML element: the common persistence seam of the
    application, patches, parameters, the MIDI engine and panels. */
class Storage_Interface
{
public:
    virtual ~Storage_Interface() = default;
    virtual void restore(const juce::XmlElement& xml) = 0;
    virtual void store(juce::XmlElement& xml) = 0;
};

/** Shared base of the storage implementers; holds the name they are stored under. */
class Storage_Base : public virtual Storage_Interface
{
public:
    explicit Storage_Base(juce::String name) : storage_name(std::move(name)) {}

    const juce::String& get_storage_name() const { return storage_name; }

protected:
    juce::String storage_name;
};

/** Store and restore against the settings. */
class Properties_Storage_Interface
{
public:
    virtual ~Properties_Storage_Interface() = default;
    virtual void restore() = 0;
    virtual void store() const = 0;
};
} // namespace nep_app
