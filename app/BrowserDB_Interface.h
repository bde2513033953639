#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <map>
#include <utility>

namespace juce
{
class PopupMenu;
}

namespace nep_app
{
class Preset_Interface;

/** The patch database as the browser and the randomiser see it: entries for the patches found
    in the folders the user chose, the query behind the browser's list, and the user's
    category, genre, rating and custom fields. */
class BrowserDB_Interface
{
public:
    /** One database row: one patch in one file. */
    struct Entry
    {
        int index = 0;   // position in the paths list of the folder the file was found in
        int type = 0;    // 0: the file holds this patch alone; 1: one of several
        juce::String id; // SHA-256 of the patch image, 64 lower-case hex digits
        juce::String path;
        juce::String name;
        int offset = -1;           // position inside the file when type is 1, else -1
        mutable juce::String pack; // filled by get_pack_name
        int category = -1;
        int genre = -1;
        int custom_category = 0;
        int custom_genre = 0;
        int rating = -1; // -1 unrated, else 0..4
        std::array<int, 16> user_vals{};
        std::array<bool, 16> user_set{};

        /** The pack: the file name without extension for a multi-patch file, else the name of
            the folder that holds the file. */
        const juce::String& get_pack_name() const
        {
            if (pack.isEmpty())
            {
                if (type != 0)
                    pack =
                        path.fromLastOccurrenceOf("/", false, false).upToLastOccurrenceOf(".", false, false);
                else
                    pack =
                        path.upToLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("/", false, false);
            }
            return pack;
        }
    };

    struct CustomParam
    {
        juce::String name;
        int index = 0; // user value 0..15 the parameter reads
        juce::StringArray vals;
    };

    struct CustomField
    {
        juce::String name;
        juce::StringArray vals; // "[All]", then the value names
        int number = 0;
        juce::String desc;
        juce::Array<CustomParam> params;
    };

    /** Which user-settable number of an entry: 0 custom_category, 1 custom_genre, 2 rating. */
    enum CustomAttrib
    {
        custom_category_attrib = 0,
        custom_genre_attrib = 1,
        rating_attrib = 2
    };

    struct FilterOptions
    {
        int bank = 0;
        int category = -1;
        bool custom_category = false;
        int genre = -1;
        bool custom_genre = false;
        int rating = -3; // -3 any, -2 rated, else exactly this (-1 unrated)
        int pack = -1;
        juce::String search;
        std::map<juce::String, int> custom_vals;
    };

    struct FilterResults
    {
        juce::StringArray ids, names, descs;
        juce::Array<int> category_counts, genre_counts, rating_counts;
        juce::Array<juce::Array<int>> custom_counts;
    };

    /** (file, scratch patch, folder index) -> (handled, entries stored). */
    using ScanFn = std::function<std::pair<bool, int>(const juce::File&, Preset_Interface*, int)>;
    /** (entry, scratch patch, entry offset) -> whether the scratch patch now holds the entry. */
    using LoadFn = std::function<bool(const Entry*, Preset_Interface*, int)>;
    using RhmFn = std::function<void(int, juce::String, const Entry*)>;
    using AppendRhmFn = std::function<void(juce::String, int, juce::String, const Entry*, juce::PopupMenu&)>;
    using RhmCallbackFn = std::function<void(int)>;

    virtual ~BrowserDB_Interface() = default;

    virtual juce::String get_name() const = 0;
    virtual void set_custom(bool categories, bool genres) = 0;
    virtual Preset_Interface* load_random_preset() const = 0;
    virtual void scan() = 0;
    virtual bool is_scanning() const = 0;
    virtual void add_path(juce::String path) = 0;
    virtual void remove_path(int i) = 0;
    virtual FilterResults get_filtered_presets(int bank, int category, int genre, int rating, int pack,
                                               juce::String search,
                                               std::map<juce::String, int> custom_vals) const = 0;
    virtual FilterResults get_filtered_presets(const FilterOptions& options) const = 0;
    virtual Entry* get_entry(int pack_selector, juce::String id) = 0;
    virtual const Entry* get_entry(int pack_selector, juce::String id) const = 0;
    virtual juce::StringArray get_packs(bool with_counts) const = 0;
    virtual const juce::StringArray& get_paths() const = 0;
    virtual const juce::Array<int>& get_counts() const = 0;
    virtual juce::String load_file(const Entry* entry, bool apply) const = 0;
    virtual void set_scan_fn(ScanFn fn, juce::String pattern) = 0;
    virtual void set_load_fn(LoadFn fn) = 0;
    virtual void set_rhm_fn(RhmFn fn) = 0;
    virtual void set_append_rhm_fn(AppendRhmFn fn, RhmCallbackFn callback) = 0;
    virtual RhmFn get_rhm_fn() = 0;
    virtual AppendRhmFn get_append_rhm_fn() = 0;
    virtual RhmCallbackFn get_append_rhm_callback_fn() = 0;
    virtual bool store_entry(Preset_Interface* patch, int index, juce::File file, juce::String name,
                             int offset, juce::String id) = 0;
    virtual void write() = 0;
    virtual bool has_custom_category() const = 0;
    virtual bool has_custom_genre() const = 0;
    virtual const juce::StringArray& get_categories() const = 0;
    virtual const juce::StringArray& get_genres() const = 0;
    virtual int get_custom_attribute(CustomAttrib attrib, juce::String id) const = 0;
    virtual void set_custom_attribute(CustomAttrib attrib, juce::String id, int value, bool save) = 0;
    virtual void set_category(juce::String id, int value, bool save) = 0;
    virtual void set_genre(juce::String id, int value, bool save) = 0;
    virtual void set_rating(juce::String id, int value, bool save) = 0;
    virtual int get_category(juce::String id) const = 0;
    virtual int get_genre(juce::String id) const = 0;
    virtual int get_rating(juce::String id) const = 0;
    virtual void add_custom_field(juce::String name, int count, int number, juce::Array<CustomParam> params,
                                  juce::String desc) = 0;
    virtual juce::Array<CustomField>& get_custom_fields() = 0;
    virtual const juce::Array<CustomField>& get_custom_fields() const = 0;
    virtual void update_custom_field(int i, CustomField field) = 0;
    virtual void set_custom_field_vals(int i, juce::StringArray vals) = 0;
    virtual void set_sources(juce::StringArray sources, juce::String current) = 0;
    virtual const juce::StringArray& get_sources() const = 0;
    virtual void set_current_source(juce::String source) = 0;
    virtual const juce::String& get_current_source() const = 0;
    virtual int size() const = 0;
    virtual void add_user_attribs(Entry& entry, const Preset_Interface* patch) = 0;
    virtual juce::String get_custom_desc(const Entry* entry) const = 0;
};
} // namespace nep_app
