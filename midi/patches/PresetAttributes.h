#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace nep_midi
{
/** A set's category, genre and rating overrides and custom attributes, keyed by patch name and
    kept in "<set name>_custom.xml" in the storage root. Message thread; no lock. */
class Preset_CustomAttributes
{
public:
    struct Attributes
    {
        juce::int32 cat = 0;     // 0: none
        juce::int32 genre = 0;   // 0: none
        juce::int32 rating = -1; // -1: unrated
        std::map<juce::String, juce::String> custom;

        bool is_default() const { return cat == 0 && genre == 0 && rating == -1 && custom.empty(); }
    };

    static constexpr const char* root_tag = "AttributesDB";
    static constexpr const char* patches_tag = "Patches";
    static constexpr const char* patch_tag = "Patch";
    static constexpr const char* file_suffix = "_custom.xml";
    // Highest values read from the file; -1 stands for none.
    static constexpr int max_category = 127;
    static constexpr int max_genre = 127;
    static constexpr int max_rating = 4;

    bool has_attrib(const juce::String& patch_name, const juce::String& key) const;
    /** The entry of a name, or null. */
    const Attributes* find(const juce::String& patch_name) const;
    /** The entry of a name, created when absent. */
    Attributes& get_or_create(const juce::String& patch_name) { return entries[patch_name]; }

    /** Writes the whole store to `path` through a checked temporary file; false when it could
        not be written (the overrides stay in memory). */
    bool save() const;
    /** The store's XML form, without the entries that equal a new entry. */
    std::unique_ptr<juce::XmlElement> to_xml() const;

    /** Binds the store to the storage root: sets `path` and, the first time, reads the file. */
    void bind(const juce::File& storage_root, const juce::String& set_name);
    /** Reads entries from a document; an unparsable document or another root leaves them. */
    void read_xml_text(const juce::String& text);
    void read_xml(std::unique_ptr<juce::XmlElement> root);

    juce::String path;
    std::map<juce::String, Attributes> entries;
    bool loaded = false;
};
} // namespace nep_midi
