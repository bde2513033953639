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
        bool operator==(const Attributes& o) const
        {
            return cat == o.cat && genre == o.genre && rating == o.rating && custom == o.custom;
        }
        bool operator!=(const Attributes& o) const { return !(*this == o); }
    };
    using Entries = std::map<juce::String, Attributes>;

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

    /** Writes the store to `path` through a checked temporary file, as other instances of the
        program may have written the file meanwhile: under the file's lock, the entries this
        store changed since it last read or wrote the file replace theirs in the file as it is
        on disk, and the store takes the file's other entries. False when it could not be
        written (the overrides stay in memory; a full disk is told to the user). */
    bool save();
    /** The store's XML form, without the entries that equal a new entry. */
    std::unique_ptr<juce::XmlElement> to_xml() const { return to_xml(entries); }
    static std::unique_ptr<juce::XmlElement> to_xml(const Entries& entries);

    /** Binds the store to the storage root: sets `path` and, the first time, reads the file. */
    void bind(const juce::File& storage_root, const juce::String& set_name);
    /** Reads entries from a document; an unparsable document or another root leaves them. */
    void read_xml_text(const juce::String& text);
    void read_xml(std::unique_ptr<juce::XmlElement> root);
    /** Reads a document's entries into `into`; false for no document or another root. */
    static bool read_entries(const juce::XmlElement* root, Entries& into);

    juce::String path;
    Entries entries;
    bool loaded = false;

private:
    // The entries as the file held them when the store last read or wrote it: what differs from
    // them is this instance's change.
    Entries synced;
};
} // namespace nep_midi
