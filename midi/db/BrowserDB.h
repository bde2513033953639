#pragma once

#include "app/BrowserDB_Interface.h"
#include "app/Prompts.h"
#include "midi/db/BrowserDBReader.h"
#include "midi/params/CodePointLess.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace nep_midi
{
class Preset;
}

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_audio_app
{

/** The patch database: entries for every patch found in the folders of its paths list, kept
    in the index file "<name>.xml" in the storage root; the folders are kept in the setting
    "<key base>_paths".

    Message thread, except the scan's file reading, which runs on the progress window's thread
    and fills a separate set of entries (guarded by `scan_lock`) that replaces the database's
    own on the message thread when the scan ends. One pool of threads, made once per scan (one
    per further core, up to seven), reads and decodes the files of each chunk, each into a
    patch of the scan's own (never the scratch patch, which stays the message thread's), with
    their image conversions side by side; meanwhile the scan's thread stores the chunk before,
    in file order. The edition's scan function runs there too,
    with the scan's first patch as its scratch patch; its `store_entry` calls land in the
    scan's entries. */
class BrowserDB : public nep_app::BrowserDB_Interface
{
public:
    static constexpr const char* index_root_tag = "BrowserDB";
    static constexpr const char* index_list_tag = "Patches";
    static constexpr const char* index_entry_tag = "Entry";
    static constexpr const char* paths_tag = "Paths";
    static constexpr const char* all_packs = "[All]";
    static constexpr const char* duplicate_mark = "[DUPL] ";
    static constexpr const char* scan_title = "Scan";
    static constexpr const char* scan_rejected_text =
        "It has not been possible to scan all patches due to some not being for this synth:";
    static constexpr const char* cannot_open_title = "Cannot open for reading";

    /** `scratch` (not owned) is the patch entries are loaded into, and the model for the
        scan's own patches. Reads nothing: the creator calls `load` next. */
    BrowserDB(nep_app::AudioApp_Interface& app, nep_app::Preset_Interface* scratch, juce::String name,
              juce::String key_base);
    ~BrowserDB() override;

    /** Makes a patch of the edition's own kind for a scan to decode into, off the message
        thread; called on the message thread when a scan starts. The database gives it the
        scratch patch's set as owner when it has none. Without a factory a scan decodes into a
        plain patch with the scratch patch's engine, set and image description. */
    using PatchFactory = std::function<std::unique_ptr<nep_midi::Preset>()>;
    void set_patch_factory(PatchFactory factory) { patch_factory = std::move(factory); }
    /** The patch entries are loaded into (not owned). */
    nep_app::Preset_Interface* get_scratch() const { return scratch; }

    void save() const;
    void load();
    juce::String get_db_file() const;

    /** Starts a scan behind a progress window; `done` runs on the message thread when the
        entries have been replaced (false: cancelled, nothing changed). */
    void scan(std::function<void(bool)> done);

    Entry* get_entry(juce::String pack, juce::String id);
    const Entry* get_entry(juce::String pack, juce::String id) const;

    // nep_app::BrowserDB_Interface
    juce::String get_name() const override { return name; }
    void set_custom(bool categories, bool genres) override;
    nep_app::Preset_Interface* load_random_preset() const override;
    void scan() override { scan(std::function<void(bool)>{}); }
    bool is_scanning() const override { return scanning.load(); }
    void add_path(juce::String path) override;
    void remove_path(int i) override;
    FilterResults get_filtered_presets(int bank, int category, int genre, int rating, int pack,
                                       juce::String search,
                                       std::map<juce::String, int> custom_vals) const override;
    FilterResults get_filtered_presets(const FilterOptions& options) const override;
    Entry* get_entry(int pack_selector, juce::String id) override;
    const Entry* get_entry(int pack_selector, juce::String id) const override;
    juce::StringArray get_packs(bool with_counts) const override;
    const juce::StringArray& get_paths() const override { return paths; }
    const juce::Array<int>& get_counts() const override { return counts; }
    juce::String load_file(const Entry* entry, bool apply) const override;
    void set_scan_fn(ScanFn fn, juce::String pattern) override;
    void set_load_fn(LoadFn fn) override { load_fn = std::move(fn); }
    void set_rhm_fn(RhmFn fn) override { rhm_fn = std::move(fn); }
    void set_append_rhm_fn(AppendRhmFn fn, RhmCallbackFn callback) override;
    RhmFn get_rhm_fn() override { return rhm_fn; }
    AppendRhmFn get_append_rhm_fn() override { return append_rhm_fn; }
    RhmCallbackFn get_append_rhm_callback_fn() override { return append_rhm_callback; }
    bool store_entry(nep_app::Preset_Interface* patch, int index, juce::File file, juce::String name,
                     int offset, juce::String id) override;
    void write() override { save(); }
    bool has_custom_category() const override { return custom_category_flag; }
    bool has_custom_genre() const override { return custom_genre_flag; }
    const juce::StringArray& get_categories() const override { return categories; }
    const juce::StringArray& get_genres() const override { return genres; }
    int get_custom_attribute(CustomAttrib attrib, juce::String id) const override;
    void set_custom_attribute(CustomAttrib attrib, juce::String id, int value, bool save) override;
    void set_category(juce::String id, int value, bool save) override;
    void set_genre(juce::String id, int value, bool save) override;
    void set_rating(juce::String id, int value, bool save) override;
    int get_category(juce::String id) const override;
    int get_genre(juce::String id) const override;
    int get_rating(juce::String id) const override;
    void add_custom_field(juce::String name, int count, int number, juce::Array<CustomParam> params,
                          juce::String desc) override;
    juce::Array<CustomField>& get_custom_fields() override { return custom_fields; }
    const juce::Array<CustomField>& get_custom_fields() const override { return custom_fields; }
    void update_custom_field(int i, CustomField field) override;
    void set_custom_field_vals(int i, juce::StringArray vals) override;
    void set_sources(juce::StringArray sources, juce::String current) override;
    const juce::StringArray& get_sources() const override { return sources; }
    void set_current_source(juce::String source) override { current_source = std::move(source); }
    const juce::String& get_current_source() const override { return current_source; }
    int size() const override { return (int) entries.size(); }
    void add_user_attribs(Entry&, const nep_app::Preset_Interface*) override {}
    juce::String get_custom_desc(const Entry*) const override { return {}; }

private:
    using CodePointLess = nep_midi::Code_Point_Less;

    using PackEntries = std::map<juce::String, Entry, CodePointLess>;    // by id
    using EntryMap = std::map<juce::String, PackEntries, CodePointLess>; // by pack name

    using NameIndex =
        std::map<juce::String, std::set<juce::String, CodePointLess>, CodePointLess>; // names taken, by pack

    /** What a scan builds before it replaces the database's entries. */
    struct ScanResult
    {
        EntryMap entries;
        juce::StringArray packs;
        NameIndex names;
        juce::Array<int> counts;
        juce::StringArray rejected;
    };

    /** What a scan works from, copied when it starts. */
    struct ScanJob
    {
        ScanJob();
        ~ScanJob();
        juce::StringArray folders, patterns, own_patterns;
        ScanFn scan_fn;
        // The scan's own, one per decoding thread; the first is the scan function's. None:
        // nothing can be decoded.
        std::vector<std::unique_ptr<nep_midi::Preset>> patches;
    };

    /** The patch a scan decodes into (message thread). */
    std::unique_ptr<nep_midi::Preset> make_scan_patch() const;

    /** The scan's work: lists and reads every folder of the job. Any thread. */
    void run_scan(const ScanJob& job, nep_app::Prompts::Progress& progress);
    void finish_scan(bool cancelled, const std::function<void(bool)>& done);
    bool matches_custom(const Entry& e, const std::map<juce::String, int>& custom_vals) const;
    static Entry make_entry(int index, const juce::File& file, const juce::String& name, int offset,
                            const juce::String& id, int category, int genre);
    /** Stores an entry unless its pack holds its id; renames it within the pack first. */
    bool store_into(EntryMap& map, juce::StringArray& pack_list, NameIndex* names, Entry entry);
    juce::StringArray scan_patterns() const;

    /** Decodes an entry's patch into the scratch patch; false when it cannot be read (the
        alerts are shown). `from_xml` tells which kind of file it came from. */
    bool read_entry(const Entry& entry, nep_midi::Preset& patch, bool& from_xml) const;
    bool load_entry(const Entry* entry, bool apply, juce::String& loaded_name) const;
    /** Applies the scratch patch to the panels and sends it to the synth. */
    void make_current(nep_midi::Preset& patch, bool from_xml) const;

    nep_app::AudioApp_Interface& application;
    juce::String name;
    juce::StringArray paths;
    juce::StringArray packs;
    juce::Array<int> counts;
    EntryMap entries;
    bool custom_category_flag = false;
    bool custom_genre_flag = false;
    juce::StringArray categories;
    juce::StringArray genres;
    ScanFn scan_fn;
    LoadFn load_fn;
    RhmFn rhm_fn;
    AppendRhmFn append_rhm_fn;
    RhmCallbackFn append_rhm_callback;
    juce::String extra_scan_pattern;
    std::atomic<bool> scanning{ false };
    juce::String index_file_name;
    juce::String paths_key;
    juce::Array<CustomField> custom_fields;
    juce::StringArray sources{ "Internal", "Storage" };
    juce::String current_source{ "Internal" };
    nep_app::Preset_Interface* scratch;

    PatchFactory patch_factory;
    std::mutex scan_lock;
    std::unique_ptr<ScanResult> pending; // the running scan's entries, under scan_lock
    std::shared_ptr<bool> alive;         // lets a scan's completion know the database is gone
    // The destructor stops a running scan's work and waits for it to return.
    std::atomic<bool> abandon{ false };
    std::mutex worker_lock;
    std::condition_variable worker_idle;
    bool worker_active = false; // under worker_lock
};
} // namespace nep_audio_app
